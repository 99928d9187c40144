// key_accuracy [MUSIC_DIR] [--jobs N] [--verbose] [--cli PATH] [--keys CSV]
// Runs `cadora-cli analyze` over the test music (MUSIC_DIR/labels.csv and
// MUSIC_DIR/wav/ID.wav, default ../test-music) and prints key and tempo accuracy at 5, 10,
// 20 s and the end, and the median time of the first published key.
// --keys scores another detector's keys instead, read from CSV lines
// "id,KEY,KEY,KEY,KEY" (5, 10, 20 s, end; a header line is skipped), each KEY ROOT:MODE
// with ROOT 0..11 counted from C and MODE major or minor, or "-" for none; as
// bench/essentia_key writes them (the tempo columns then read 0).
#include "piecedriver.h"
#include "scoring.h"

#include "keydetect/keymodel.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace cadora;

namespace {

struct Options
{
	std::string musicDir = "../test-music";
	int jobs = 1;
	bool verbose = false;
	std::string keysCsv; // another detector's keys, in place of cadora-cli's
};

Options parseOptions (int argc, char** argv)
{
	Options o;
	// By default the cadora-cli built beside this program.
	const std::string self = argv[0];
	if (self.find ('/') != std::string::npos)
		setCliPath (self.substr (0, self.rfind ('/') + 1) + "cadora-cli");
	for (int i = 1; i < argc; ++i)
	{
		if (std::strcmp (argv[i], "--jobs") == 0 && i + 1 < argc)
			o.jobs = std::max (1, std::atoi (argv[++i]));
		else if (std::strcmp (argv[i], "--verbose") == 0)
			o.verbose = true;
		else if (std::strcmp (argv[i], "--cli") == 0 && i + 1 < argc)
			setCliPath (argv[++i]);
		else if (std::strcmp (argv[i], "--keys") == 0 && i + 1 < argc)
			o.keysCsv = argv[++i];
		else
			o.musicDir = argv[i];
	}
	return o;
}

std::vector<PieceResult> analyseAll (const Options& o, const std::vector<PieceLabel>& labels)
{
	std::vector<PieceResult> results (labels.size ());
	std::atomic<size_t> next {0};
	auto work = [&] {
		for (size_t i = next++; i < labels.size (); i = next++)
			results[i] = analysePiece (o.musicDir + "/wav/" + labels[i].id + ".wav");
	};
	std::vector<std::thread> threads;
	for (int j = 1; j < o.jobs; ++j)
		threads.emplace_back (work);
	work ();
	for (auto& t : threads)
		t.join ();
	return results;
}

// "ROOT:MODE" as a key index; -1 for "-" or anything unreadable.
int32_t keyOfText (const std::string& text)
{
	const size_t colon = text.find (':');
	if (colon == std::string::npos)
		return -1;
	const int32_t root = std::atoi (text.substr (0, colon).c_str ());
	const std::string mode = text.substr (colon + 1);
	if (root < 0 || root > 11 || (mode != "major" && mode != "minor"))
		return -1;
	return keyIndexFromRoot (root, mode == "minor");
}

// The keys of the --keys file, in the order of `labels`; a piece the file lacks is not ok.
std::vector<PieceResult> readKeys (const std::string& csvPath, const std::vector<PieceLabel>& labels)
{
	std::map<std::string, PieceResult> byId;
	std::ifstream in (csvPath);
	std::string line;
	while (std::getline (in, line))
	{
		std::istringstream fields (line);
		std::string id, text;
		std::getline (fields, id, ',');
		PieceResult r;
		r.timed = false;
		int c = 0;
		for (; c < kCheckpointCount && std::getline (fields, text, ','); ++c)
			r.key[c] = keyOfText (text);
		r.ok = c == kCheckpointCount;
		if (r.ok)
			byId[id] = r;
	}
	std::vector<PieceResult> results (labels.size ());
	for (size_t i = 0; i < labels.size (); ++i)
	{
		const auto found = byId.find (labels[i].id);
		if (found != byId.end ())
			results[i] = found->second;
		else
			results[i].error = "no keys in " + csvPath;
	}
	return results;
}

const char* nameOf (int32_t k)
{
	const char* name = keyName (k);
	return name ? name : "-";
}

void printPiece (const PieceLabel& label, const PieceResult& r)
{
	std::printf ("%-5s %-10s %6.1f %-3s %-8s |", label.id.c_str (), nameOf (label.key), label.bpm,
	             label.meter.c_str (), label.drums.c_str ());
	for (int c = 0; c < kCheckpointCount; ++c)
		std::printf (" %-10s %3d |", nameOf (r.key[c]), r.tempo[c]);
	std::printf (" first %.2f s, %d late changes\n", r.firstKeySeconds, r.lateKeyChanges);
}

} // namespace

int main (int argc, char** argv)
{
	const Options o = parseOptions (argc, argv);
	const std::vector<PieceLabel> labels = loadLabels (o.musicDir + "/labels.csv");
	if (labels.empty ())
	{
		std::fprintf (stderr, "no labels in %s/labels.csv\n", o.musicDir.c_str ());
		return 1;
	}
	const std::vector<PieceResult> results =
	    o.keysCsv.empty () ? analyseAll (o, labels) : readKeys (o.keysCsv, labels);
	for (size_t i = 0; i < labels.size (); ++i)
	{
		if (!results[i].ok)
		{
			std::fprintf (stderr, "%s: %s\n", labels[i].id.c_str (), results[i].error.c_str ());
			return 1;
		}
		if (o.verbose)
			printPiece (labels[i], results[i]);
	}
	std::printf ("%zu pieces from %s\n", labels.size (), o.musicDir.c_str ());
	printReport (std::cout, labels, results);
	return 0;
}
