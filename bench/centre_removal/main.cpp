// centre_removal MUSIC_DIR... --cli NAME=PATH [--cli NAME=PATH ...] [--rates 44100,48000]
//                [--pitches 0,2] [--strengths 0.5,1] [--excerpt START,LENGTH] [--cache DIR] [--verbose]
// What the vocal remover does to the lead and to the accompaniment of music with stems, measured
// the way a listener meets it: for every piece with stems (MUSIC_DIR/labels.csv with stems=1,
// MUSIC_DIR/wav/ID_lead.wav and ID_backing.wav) the mix (lead + backing) goes whole through
// `cadora-cli process` at each Pitch and Mute Strength, and the output is split per frequency bin
// by least squares into the lead's part, the accompaniment's part and a residual (stemsplit.h).
// The references are the stems themselves at Pitch 0 and the stems transposed alone (Mute
// Strength 0, by the last --cli) otherwise. Prints, per program, rate, pitch and strength, the
// lead's and the accompaniment's change in dB, their difference and the residual relative to the
// mix, averaged over the pieces and for the worst piece; with --verbose every piece too.
// Other rates than 44.1 kHz, and excerpts (--excerpt 5,25: 25 s from 5 s on), are made with sox.
// Rendered files are kept under --cache.
#include "tools/cli/stemsplit.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using cadora::cli::SplitEnergies;
using cadora::cli::Stereo;

// The name goes into output file names and row keys; the path is the command-line program that is
// run. The last --cli given also renders the transposed reference stems.
struct Program
{
	std::string name, path;
};

struct Options
{
	std::vector<std::string> dirs;
	std::vector<Program> programs;
	std::vector<int> rates {44100, 48000};
	std::vector<int> pitches {0, 2};
	std::vector<double> strengths {0.5, 1.0};
	std::string cache = "centre-removal-cache";
	// Set by --excerpt with its comma turned into a space, so "5,25" becomes "5 25"; the default
	// trims nothing from the start and keeps the rest.
	std::string excerpt = "0"; // sox trim arguments: start [length], in seconds
	bool verbose = false;
};

// Values in dB. difference is accompaniment change minus lead change, e.g. lead -20 and
// accompaniment -1 give 19; a larger value means more lead was removed for the same loss of
// accompaniment.
struct Row
{
	double lead, backing, residual;
	double difference () const { return backing - lead; }
};

// Frames are interleaved. A mono file puts channel 0 on both sides, and channels after the second
// are ignored. The result is sized to the frames actually read, and reading zero frames counts as
// failure.
bool readStereo (const std::string& path, Stereo& out)
{
	SF_INFO info {};
	SNDFILE* file = sf_open (path.c_str (), SFM_READ, &info);
	if (file == nullptr || info.channels < 1)
		return false;
	std::vector<float> frames (static_cast<std::size_t> (info.frames * info.channels));
	const sf_count_t got = sf_readf_float (file, frames.data (), info.frames);
	sf_close (file);
	const auto n = static_cast<std::size_t> (got);
	const auto ch = static_cast<std::size_t> (info.channels);
	out.left.resize (n);
	out.right.resize (n);
	for (std::size_t i = 0; i < n; ++i)
	{
		out.left[i] = frames[i * ch];
		out.right[i] = frames[i * ch + (ch > 1 ? 1 : 0)];
	}
	return n > 0;
}

// Writes 32-bit float stereo WAV and succeeds only if every frame was written.
bool writeStereo (const std::string& path, const Stereo& s, int rate)
{
	SF_INFO info {};
	info.samplerate = rate;
	info.channels = 2;
	info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
	SNDFILE* file = sf_open (path.c_str (), SFM_WRITE, &info);
	if (file == nullptr)
		return false;
	std::vector<float> frames (2 * s.frames ());
	for (std::size_t i = 0; i < s.frames (); ++i)
	{
		frames[2 * i] = s.left[i];
		frames[2 * i + 1] = s.right[i];
	}
	const auto written = sf_writef_float (file, frames.data (), static_cast<sf_count_t> (s.frames ()));
	sf_close (file);
	return written == static_cast<sf_count_t> (s.frames ());
}

std::string quoted (const std::string& s)
{
	return "'" + s + "'";
}

// Output is discarded; success means the shell returned exit status 0.
bool run (const std::string& command)
{
	return std::system ((command + " >/dev/null 2>&1").c_str ()) == 0;
}

// `out` made by `command` unless it is already there.
bool made (const std::string& out, const std::string& command)
{
	if (fs::exists (out))
		return true;
	// The command writes to a temporary name that is renamed only after success, so an interrupted
	// run never leaves a file that the exists check above would take as finished.
	const std::string partial = out + ".part.wav";
	std::string cmd = command;
	// Every caller's command contains @OUT@ (5 characters), which is replaced by the quoted
	// temporary path.
	cmd.replace (cmd.find ("@OUT@"), 5, quoted (partial));
	if (!run (cmd))
		return false;
	fs::rename (partial, out);
	return true;
}

std::vector<std::string> splitCsv (const std::string& line)
{
	std::vector<std::string> fields;
	std::stringstream ss (line.substr (0, line.find_last_not_of ("\r\n") + 1)); // CSV written with CRLF too
	std::string field;
	while (std::getline (ss, field, ','))
		fields.push_back (field);
	return fields;
}

std::vector<std::string> stemPieces (const std::string& dir)
{
	std::ifstream labels (dir + "/labels.csv");
	std::string line;
	std::vector<std::string> ids;
	if (!std::getline (labels, line))
		return ids;
	// A column that is missing from the header maps to header.size (), so rows with no more fields
	// than the header fail the size check below.
	const auto header = splitCsv (line);
	const auto column = [&] (const char* name) {
		return static_cast<std::size_t> (std::find (header.begin (), header.end (), name) - header.begin ());
	};
	const std::size_t id = column ("id"), stems = column ("stems");
	while (std::getline (labels, line))
	{
		const auto f = splitCsv (line);
		// Only the lead file is checked here; a missing backing stem is reported later by prepare.
		if (f.size () > std::max (id, stems) && f[stems] == "1" &&
		    fs::exists (dir + "/wav/" + f[id] + "_lead.wav"))
			ids.push_back (f[id]);
	}
	return ids;
}

// Ratio of energies; the tiny offsets keep silence finite, so 0 against 0 gives 0 dB. Example:
// 0.01 after against 1 before gives -20 dB.
double decibels (double after, double before)
{
	return 10.0 * std::log10 ((after + 1e-30) / (before + 1e-30));
}

// Three decimals make strengths like 0.5 and 0.5000001 share one file name and one map key
// ("0.500").
std::string strengthTag (double g)
{
	char tag[32];
	std::snprintf (tag, sizeof tag, "%.3f", g);
	return tag;
}

// rows collects one Row per piece, keyed by rate, pitch, strength tag and program name; it is
// cleared for each directory, so each directory gets its own table.
class Bench
{
public:
	explicit Bench (Options o) : options (std::move (o)) {}

	// Stems and mix of one piece at one rate, in the cache; false when a file is missing.
	bool prepare (const std::string& dir, const std::string& id, int rate, std::string& folder)
	{
		folder = options.cache + "/" + fs::path (dir).filename ().string () + "/" + std::to_string (rate);
		fs::create_directories (folder);
		for (const char* stem : {"_lead", "_backing"})
		{
			const std::string source = dir + "/wav/" + id + stem + ".wav";
			const std::string target = folder + "/" + id + stem + ".wav";
			// Each stem is converted to 32-bit float, resampled to the target rate and trimmed by
			// the excerpt, and the result is cached.
			if (!made (target, "sox -D -V1 " + quoted (source) + " -e floating-point -b 32 @OUT@ rate -v " +
			                       std::to_string (rate) + " trim " + options.excerpt))
				return false;
		}
		const std::string mix = folder + "/" + id + "_mix.wav";
		// An existing mix is reused. Otherwise the mix is the sample-wise sum of the two stems,
		// cut to the shorter one.
		if (fs::exists (mix))
			return true;
		Stereo lead, backing;
		if (!readStereo (folder + "/" + id + "_lead.wav", lead) ||
		    !readStereo (folder + "/" + id + "_backing.wav", backing))
			return false;
		const std::size_t n = std::min (lead.frames (), backing.frames ());
		Stereo sum;
		sum.left.resize (n);
		sum.right.resize (n);
		for (std::size_t i = 0; i < n; ++i)
		{
			sum.left[i] = lead.left[i] + backing.left[i];
			sum.right[i] = lead.right[i] + backing.right[i];
		}
		return writeStereo (mix, sum, rate);
	}

	// The output name records input, program, pitch and strength, e.g. ID_mix.a.p2.g0.500.wav for
	// program a. An existing file is reused, and an empty string means the program failed.
	std::string processed (const Program& p, const std::string& folder, const std::string& input, int pitch,
	                       double mute)
	{
		const std::string out = folder + "/" + input + "." + p.name + ".p" + std::to_string (pitch) + ".g" +
		                        strengthTag (mute) + ".wav";
		const std::string in = folder + "/" + input + ".wav";
		char args[64];
		std::snprintf (args, sizeof args, " --pitch %d --mute %.3f", pitch, mute);
		if (!made (out, "nice -n 10 " + quoted (p.path) + " process " + quoted (in) + " @OUT@" + args))
			return "";
		return out;
	}

	// Every setting of one piece at one rate, the references computed once per pitch.
	void measurePiece (const std::string& dir, const std::string& id, int rate)
	{
		std::string folder;
		if (!prepare (dir, id, rate, folder))
		{
			std::fprintf (stderr, "  %s: missing stems at %d Hz\n", id.c_str (), rate);
			return;
		}
		// At strength 0 this program only transposes, so its output on each stem alone is taken as
		// what that stem should sound like at the new pitch.
		const Program& reference = options.programs.back ();
		for (int pitch : options.pitches)
		{
			// At pitch 0 the prepared stems themselves are the references, and nothing is run.
			const std::string leadPath = pitch == 0 ? folder + "/" + id + "_lead.wav"
			                                        : processed (reference, folder, id + "_lead", pitch, 0.0);
			const std::string backingPath = pitch == 0
			                                    ? folder + "/" + id + "_backing.wav"
			                                    : processed (reference, folder, id + "_backing", pitch, 0.0);
			Stereo lead, backing;
			if (leadPath.empty () || backingPath.empty () || !readStereo (leadPath, lead) ||
			    !readStereo (backingPath, backing))
			{
				std::fprintf (stderr, "  %s: could not transpose the stems (%d Hz, pitch %d)\n", id.c_str (),
				              rate, pitch);
				continue;
			}
			// Built once per pitch and reused for every strength and every program.
			const cadora::cli::StemReferences refs (lead, backing);
			for (double mute : strengthsFor (pitch))
				for (const auto& p : options.programs)
				{
					// strengthsFor adds 0 only for non-zero pitches, so this drops only a 0 given
					// by the user at pitch 0.
					if (pitch == 0 && mute == 0.0)
						continue;
					const std::string outPath = processed (p, folder, id + "_mix", pitch, mute);
					Stereo out;
					if (outPath.empty () || !readStereo (outPath, out))
					{
						std::fprintf (stderr, "  %s: %s failed (%d Hz, pitch %d, G %.2f)\n", id.c_str (),
						              p.name.c_str (), rate, pitch, mute);
						continue;
					}
					const SplitEnergies e = refs.split (out);
					// Lead and accompaniment are each compared with their own input energy; the
					// residual is compared with the whole mix's energy.
					const Row row {decibels (e.leadOut, e.leadIn), decibels (e.backingOut, e.backingIn),
					               decibels (e.residual, e.leadIn + e.backingIn)};
					rows[{rate, pitch, strengthTag (mute), p.name}].push_back (row);
					if (options.verbose)
						std::printf ("  %-6s %-8s %6d %+5d %5.2f %+9.2f %+9.2f %9.2f %+9.2f\n", id.c_str (),
						             p.name.c_str (), rate, pitch, mute, row.lead, row.backing,
						             row.difference (), row.residual);
					std::fflush (stdout);
				}
		}
	}

	// Measures every piece at every rate, then prints one table row per rate, pitch, strength and
	// program. It always returns 0; failures are only reported on stderr.
	int runAll ()
	{
		for (const auto& dir : options.dirs)
		{
			rows.clear ();
			const auto ids = stemPieces (dir);
			std::printf ("\n%s: %zu pieces with stems\n", dir.c_str (), ids.size ());
			for (const auto& id : ids)
				for (int rate : options.rates)
					measurePiece (dir, id, rate);
			std::printf ("%-8s %6s %5s %5s %9s %9s %9s %9s   %9s %9s %9s %9s\n", "program", "rate", "pitch",
			             "G", "lead", "accomp", "diff", "residual", "worst:lead", "accomp", "diff",
			             "residual");
			for (int rate : options.rates)
				for (int pitch : options.pitches)
					for (double mute : strengthsFor (pitch))
						for (const auto& p : options.programs)
							report (rate, pitch, mute, p);
		}
		return 0;
	}

private:
	// With the default strengths, pitch 2 gives 0, 0.5 and 1, while pitch 0 gives 0.5 and 1.
	std::vector<double> strengthsFor (int pitch) const
	{
		std::vector<double> s = options.strengths;
		if (pitch != 0)
			s.insert (s.begin (), 0.0); // the transposer's own residual, for scale
		return s;
	}

	// Worst values are taken per column: highest lead change, lowest accompaniment change, highest
	// residual and lowest difference. They may therefore come from different pieces. The sentinels
	// are replaced by the first row.
	void report (int rate, int pitch, double mute, const Program& p)
	{
		const auto it = rows.find ({rate, pitch, strengthTag (mute), p.name});
		if (it == rows.end () || it->second.empty ())
			return;
		Row sum {0, 0, 0};
		Row worst {-1e9, 1e9, -1e9};
		double worstDifference = 1e9;
		for (const Row& row : it->second)
		{
			sum.lead += row.lead;
			sum.backing += row.backing;
			sum.residual += row.residual;
			worst.lead = std::max (worst.lead, row.lead);
			worst.backing = std::min (worst.backing, row.backing);
			worst.residual = std::max (worst.residual, row.residual);
			// Taken per row, not derived from worst.lead and worst.backing, which may belong to
			// different pieces.
			worstDifference = std::min (worstDifference, row.difference ());
		}
		const auto count = static_cast<double> (it->second.size ());
		std::printf ("%-8s %6d %+5d %5.2f %+9.2f %+9.2f %9.2f %+9.2f   %+9.2f %+9.2f %9.2f %+9.2f\n",
		             p.name.c_str (), rate, pitch, mute, sum.lead / count, sum.backing / count,
		             (sum.backing - sum.lead) / count, sum.residual / count, worst.lead, worst.backing,
		             worstDifference, worst.residual);
		std::fflush (stdout);
	}

	std::map<std::tuple<int, int, std::string, std::string>, std::vector<Row>> rows;
	Options options;
};

// Each comma-separated field goes through atof; text that is not a number becomes 0. Example:
// "44100,48000" gives {44100, 48000}.
template <typename T>
std::vector<T> parseList (const char* text)
{
	std::vector<T> values;
	for (const auto& f : splitCsv (text))
		values.push_back (static_cast<T> (std::atof (f.c_str ())));
	return values;
}

} // namespace

int main (int argc, char** argv)
{
	Options o;
	for (int i = 1; i < argc; ++i)
	{
		const std::string a = argv[i];
		const bool hasValue = i + 1 < argc;
		if (a == "--verbose")
			o.verbose = true;
		else if (a == "--cli" && hasValue && std::strchr (argv[i + 1], '='))
		{
			const std::string v = argv[++i];
			o.programs.push_back ({v.substr (0, v.find ('=')), v.substr (v.find ('=') + 1)});
		}
		else if (a == "--rates" && hasValue)
			o.rates = parseList<int> (argv[++i]);
		else if (a == "--pitches" && hasValue)
			o.pitches = parseList<int> (argv[++i]);
		else if (a == "--strengths" && hasValue)
			o.strengths = parseList<double> (argv[++i]);
		else if (a == "--excerpt" && hasValue)
		{
			o.excerpt = argv[++i];
			std::replace (o.excerpt.begin (), o.excerpt.end (), ',', ' ');
		}
		else if (a == "--cache" && hasValue)
			o.cache = argv[++i];
		else if (a[0] != '-')
			o.dirs.push_back (a);
		else
		{
			std::fprintf (
			    stderr,
			    "usage: %s MUSIC_DIR... --cli NAME=PATH [--cli NAME=PATH] [--rates 44100,48000] "
			    "[--pitches 0,2] [--strengths 0.5,1] [--excerpt START,LENGTH] [--cache DIR] [--verbose]\n",
			    argv[0]);
			return 2;
		}
	}
	if (o.dirs.empty () || o.programs.empty ())
	{
		std::fprintf (stderr, "give at least one MUSIC_DIR and one --cli NAME=PATH\n");
		return 2;
	}
	return Bench (std::move (o)).runAll ();
}
