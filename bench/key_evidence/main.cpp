// key_evidence MUSIC_DIR [--every SECONDS] [--recent SECONDS] [--changes] [--jobs N]
// Runs the key estimator over every piece of MUSIC_DIR (labels.csv, wav/ID.wav) the way
// the detector does (its sliding window of the newest 40 s) and, every SECONDS (2.5) and
// at the end of the music, prints what the key model's evidence says for each key:
//   piece,seconds,truth,then for each key index 0..23 each kind of evidence (keyevidence.h)
// and with --recent the same again for the newest SECONDS of the window. With --changes the
// pieces are the songs of MUSIC_DIR/changes.csv (id and key regions start:end:tonic:mode,
// as make_pop909.py and make_lifts.py write them; wav in changes/), and the truth of a row
// is the key of its region.
#include "monowav.h"
#include "scoring.h"

#include "keydetect/keyestimator.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace cadora;

namespace {

constexpr double kWindowSeconds = 40.0; // as the detector's key window
constexpr double kChunkSeconds = 0.5;

struct Options
{
	double every = 2.5;
	double recent = 0.0; // 0: no evidence of the newest seconds
	bool changes = false;
};

struct Region
{
	double start = 0.0;
	double end = 0.0;
	int32_t key = -1;
};

struct Piece
{
	std::string id;
	std::string wav;
	std::vector<Region> regions; // one region for the whole piece without changes
};

int32_t truthAt (const Piece& piece, double seconds)
{
	for (const Region& r : piece.regions)
		if (seconds < r.end)
			return r.key;
	return piece.regions.empty () ? -1 : piece.regions.back ().key;
}

std::vector<Piece> loadPieces (const std::string& dir)
{
	std::vector<Piece> pieces;
	for (const PieceLabel& label : loadLabels (dir + "/labels.csv"))
		pieces.push_back ({label.id, dir + "/wav/" + label.id + ".wav", {{0.0, 1e12, label.key}}});
	return pieces;
}

// changes.csv: "id,regions" and a line per song, its regions "start:end:tonic:mode" apart
// by spaces, the tonic a pitch class counted from C.
std::vector<Piece> loadChanges (const std::string& dir)
{
	std::vector<Piece> pieces;
	std::ifstream in (dir + "/changes.csv");
	std::string line;
	std::getline (in, line);
	while (std::getline (in, line))
	{
		const size_t comma = line.find (',');
		if (comma == std::string::npos)
			continue;
		Piece piece {line.substr (0, comma), dir + "/changes/" + line.substr (0, comma) + ".wav", {}};
		std::istringstream regions (line.substr (comma + 1));
		std::string text;
		while (regions >> text)
		{
			Region r;
			int tonic = 0;
			char mode[16] = {};
			if (std::sscanf (text.c_str (), "%lf:%lf:%d:%15s", &r.start, &r.end, &tonic, mode) == 4)
			{
				r.key = keyIndexFromRoot (tonic, std::strcmp (mode, "minor") == 0);
				piece.regions.push_back (r);
			}
		}
		pieces.push_back (piece);
	}
	return pieces;
}

void printEvidence (std::ostringstream& out, const EvidenceTable& evidence)
{
	for (const KeyEvidence& e : evidence)
		for (const double v : e)
			out << ',' << v;
}

// One row for the estimator's state, or none while it has heard nothing but silence.
void printRow (std::ostringstream& out, const KeyEstimator& estimator, const ChromaWorkspace& workspace,
               const Piece& piece, double seconds, const Options& options)
{
	EvidenceTable window;
	EvidenceTable recent;
	if (!estimator.evidenceOf (workspace, window))
		return;
	if (options.recent > 0.0 && !estimator.evidenceOfNewest (workspace, options.recent, recent))
		recent = window; // the newest seconds were silent: only what came before has a say
	out << piece.id << ',' << seconds << ',' << truthAt (piece, seconds);
	printEvidence (out, window);
	if (options.recent > 0.0)
		printEvidence (out, recent);
	out << '\n';
}

std::string piecesRows (const Piece& piece, const Options& options)
{
	std::vector<double> mono;
	int rate = 0;
	if (!readMono (piece.wav, mono, rate) || rate <= 0)
	{
		std::fprintf (stderr, "cannot read %s\n", piece.wav.c_str ());
		return "";
	}
	const double end = lastSoundSeconds (mono, rate);
	const auto chunk = static_cast<size_t> (std::min (kChunkSeconds, options.every) * rate);
	KeyEstimator estimator;
	ChromaWorkspace workspace;
	std::ostringstream out;
	double nextRow = options.every;
	for (size_t pos = 0; pos < mono.size (); pos += chunk)
	{
		const size_t n = std::min (chunk, mono.size () - pos);
		MonoBuffer audio (static_cast<uint32_t> (rate), n);
		for (size_t i = 0; i < n; ++i)
			audio.setSample (i, mono[pos + i]);
		estimator.appendToChromagram (audio, workspace);
		estimator.keepNewestSeconds (workspace, kWindowSeconds);
		const double t = static_cast<double> (pos + n) / rate;
		const bool last = t >= end;
		if (t >= nextRow || last)
			printRow (out, estimator, workspace, piece, t, options);
		while (nextRow <= t)
			nextRow += options.every;
		if (last)
			break;
	}
	return out.str ();
}

} // namespace

int main (int argc, char** argv)
{
	std::string dir;
	Options options;
	unsigned jobs = 2;
	for (int i = 1; i < argc; ++i)
	{
		if (std::strcmp (argv[i], "--every") == 0 && i + 1 < argc)
			options.every = std::atof (argv[++i]);
		else if (std::strcmp (argv[i], "--recent") == 0 && i + 1 < argc)
			options.recent = std::atof (argv[++i]);
		else if (std::strcmp (argv[i], "--changes") == 0)
			options.changes = true;
		else if (std::strcmp (argv[i], "--jobs") == 0 && i + 1 < argc)
			jobs = static_cast<unsigned> (std::max (1, std::atoi (argv[++i])));
		else
			dir = argv[i];
	}
	const std::vector<Piece> pieces = dir.empty ()      ? std::vector<Piece> {}
	                                  : options.changes ? loadChanges (dir)
	                                                    : loadPieces (dir);
	if (pieces.empty () || !(options.every > 0.0))
	{
		std::fprintf (stderr,
		              "usage: key_evidence MUSIC_DIR [--every SECONDS] [--recent SECONDS] [--changes] "
		              "[--jobs N]\n");
		return 2;
	}
	std::vector<std::string> rows (pieces.size ());
	std::atomic<size_t> next {0};
	std::vector<std::thread> workers;
	for (unsigned j = 0; j < jobs; ++j)
		workers.emplace_back ([&] {
			for (size_t i = next++; i < pieces.size (); i = next++)
				rows[i] = piecesRows (pieces[i], options);
		});
	for (std::thread& w : workers)
		w.join ();
	for (const std::string& r : rows)
		std::fputs (r.c_str (), stdout);
	return 0;
}
