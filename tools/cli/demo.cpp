/*
 * Runs the built-in demo: it synthesises a stereo clip in memory, processes it four times with
 * different Pitch and Mute Strength settings, and prints timing, latency and energy changes for
 * each pass. The && chain stops at the first failing pass. Key and tempo detection runs only when
 * all four passes succeed, and any failure gives exit code 1.
 */
#include "tools/cli/demo.h"

#include "keydetect/keymodel.h"
#include "tools/cli/analyze.h"
#include "tools/cli/processing.h"
#include "tools/cli/stemsplit.h"
#include "tools/host/demomusic.h"

#include <cmath>
#include <cstdio>

namespace cadora::cli {

namespace {

// Mean energy per frame of the mid signal (l+r)/2 or of the side signal (l-r)/2. The data is read
// as two interleaved channels, and the divisor is at least 1, so empty audio gives 0.
double energy (const Audio& audio, bool side)
{
	double sum = 0.0;
	for (size_t i = 0; i < audio.frames (); ++i)
	{
		const double l = audio.interleaved[2 * i];
		const double r = audio.interleaved[2 * i + 1];
		const double v = side ? 0.5 * (l - r) : 0.5 * (l + r);
		sum += v * v;
	}
	return sum / std::max<size_t> (audio.frames (), 1);
}

double decibels (double after, double before)
{
	// The tiny offset avoids log of zero, so two silent signals compare as 0 dB; halving the
	// energy gives about -3.0 dB.
	return 10.0 * std::log10 ((after + 1e-20) / (before + 1e-20));
}

Stereo planar (const std::vector<float>& interleaved)
{
	Stereo s;
	// A trailing odd sample is dropped.
	for (size_t i = 0; i + 1 < interleaved.size (); i += 2)
	{
		s.left.push_back (interleaved[i]);
		s.right.push_back (interleaved[i + 1]);
	}
	return s;
}

// The output split by least squares per frequency bin into the lead's part, the rest of the
// music's part and a residual (stemsplit.h).
void printStemFigures (const DemoClip& clip, const Audio& out)
{
	// The backing is the mix minus the lead, sample by sample, which assumes the lead is as long
	// as the mix.
	std::vector<float> backing = clip.interleaved;
	for (size_t i = 0; i < backing.size (); ++i)
		backing[i] -= clip.lead[i];
	const SplitEnergies e = splitByStems (planar (out.interleaved), planar (clip.lead), planar (backing));
	const double lead = decibels (e.leadOut, e.leadIn);
	const double accompaniment = decibels (e.backingOut, e.backingIn);
	std::printf (
	    "  centred lead %+.1f dB, accompaniment %+.1f dB (%.1f dB apart), residual %+.1f dB of the mix\n",
	    lead, accompaniment, accompaniment - lead, decibels (e.residual, e.leadIn + e.backingIn));
}

bool runPass (const DemoClip& clip, const Audio& audio, const ProcessOptions& options, const char* title)
{
	Audio out;
	ProcessStats stats;
	std::string error;
	if (!processAudio (audio, options, out, stats, error))
	{
		std::fprintf (stderr, "cadora-cli: %s\n", error.c_str ());
		return false;
	}
	std::printf ("%s\n", title);
	std::printf ("  %zu blocks of %d samples, %.1f ms of processing (%.0fx faster than real time)\n",
	             stats.blocks, options.block, stats.cpuSeconds * 1e3, clip.seconds / stats.cpuSeconds);
	std::printf ("  reported latency %u samples (%.1f ms)\n", stats.latency,
	             1e3 * stats.latency / audio.sampleRate);
	std::printf ("  centre energy %+.1f dB, side energy %+.1f dB\n",
	             decibels (energy (out, false), energy (audio, false)),
	             decibels (energy (out, true), energy (audio, true)));
	// Stem figures are printed only for untransposed passes that remove some centre.
	if (options.pitch == 0 && options.mute > 0.0)
		printStemFigures (clip, out);
	return true;
}

void runKeyDetection (const DemoClip& clip, const Audio& audio)
{
	AnalysisResult result;
	runAnalysis (
	    audio, 512, 0, [] (const Snapshot&) {}, result);
	const char* found = keyName (result.last.key);
	std::printf ("key and tempo detection (worker in simulated time, one cycle per 150 ms):\n");
	std::printf ("  key %s (written in %s), first published after %.2f s\n", found ? found : "none",
	             clip.keyName, result.firstKeyAt);
	std::printf ("  tempo %d BPM (written at %d BPM)\n", result.last.tempo, clip.tempoBpm);
}

} // namespace

int runDemo ()
{
	const DemoClip clip = makeDemoClip ();
	Audio audio;
	audio.sampleRate = clip.sampleRate;
	audio.channels = 2;
	audio.interleaved = clip.interleaved;
	std::printf ("cadora demo: %.0f s of stereo music at %d Hz in %s, %d BPM, synthesised in memory\n",
	             clip.seconds, clip.sampleRate, clip.keyName, clip.tempoBpm);
	// The fields are Pitch, Mute Strength and block size, in that order.
	const bool ok = runPass (clip, audio, {0, 0.0, 512}, "pass-through (Pitch 0, Mute Strength 0):") &&
	                runPass (clip, audio, {0, 0.5, 512}, "centre removal (Mute Strength 0.5):") &&
	                runPass (clip, audio, {0, 1.0, 512}, "centre removal (Mute Strength 1.0):") &&
	                runPass (clip, audio, {2, 0.0, 512}, "transposed up 2 semitones:");
	if (ok)
		runKeyDetection (clip, audio);
	return ok ? 0 : 1;
}

} // namespace cadora::cli
