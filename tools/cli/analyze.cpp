/*
 * Drives a whole audio file through an offline host in host-sized blocks and moves a manual clock
 * by the audio position, so the worker cycles at fixed steps of audio time rather than wall time.
 * After each block it runs every worker cycle that has fallen due, notes when the status board
 * first shows a key, and hands board snapshots at fixed audio steps to a callback. analyzeAudio
 * loads an optional auto-tune and prints each snapshot as JSON or as a text line. It then prints
 * the final state and, when an auto-tune is loaded, that auto-tune's parameter values.
 */
#include "tools/cli/analyze.h"

#include "autotune/knownautotunes.h"
#include "keydetect/keymodel.h"
#include "platform/clock.h"
#include "plugin/ids.h"
#include "plugin/parameters.h"
#include "plugin/processor.h"
#include "tools/cli/autotunehost.h"
#include "tools/host/offlinehost.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace cadora::cli {

namespace {

// One worker cycle per 150 ms of audio and one report per 500 ms, both counted in audio
// nanoseconds.
constexpr int64_t kCycleNs = 150 * kNanosPerMilli;
constexpr int64_t kReportNs = 500 * kNanosPerMilli;

Snapshot takeSnapshot (double t, const StatusBoard& s)
{
	return {t,
	        s.detectedKey.load (),
	        s.tempoBpm.load (),
	        s.musicPresent.load (),
	        s.linkConnected.load (),
	        s.linkedKey.load (),
	        s.linkedHardness.load ()};
}

std::string jsonKeyName (int key)
{
	const char* name = keyName (key);
	// keyName gives null when there is no key; JSON then gets a bare null, otherwise the name in
	// quotes.
	return name ? std::string ("\"") + name + "\"" : "null";
}

void printJson (const Snapshot& s, bool withLink)
{
	std::printf ("{\"t\": %.1f, \"key\": %d, \"keyName\": %s, \"tempo\": %d, \"music\": %s", s.t, s.key,
	             jsonKeyName (s.key).c_str (), s.tempo, s.music ? "true" : "false");
	if (withLink)
		std::printf (", \"linked\": %s, \"linkedKey\": %d, \"linkedKeyName\": %s, \"linkedHardness\": %.4f",
		             s.linked ? "true" : "false", s.linkedKey, jsonKeyName (s.linkedKey).c_str (),
		             s.linkedHardness);
	std::printf ("}\n");
}

void printLine (const Snapshot& s, bool withLink)
{
	const char* name = keyName (s.key);
	std::printf ("%6.1f s  key %-8s  tempo %3d  %s", s.t, name ? name : "-", s.tempo,
	             s.music ? "music" : "silence");
	if (withLink)
	{
		const char* linkedName = keyName (s.linkedKey);
		std::printf ("  auto-tune %s, key %s, retune %.2f", s.linked ? "linked" : "not linked",
		             linkedName ? linkedName : "-", s.linkedHardness);
	}
	std::printf ("\n");
}

void printFinal (const Snapshot& s, double firstKeyAt, bool json)
{
	if (json)
	{
		std::printf ("{\"final\": true, \"key\": %d, \"keyName\": %s, \"tempo\": %d, \"firstKeyAt\": ", s.key,
		             jsonKeyName (s.key).c_str (), s.tempo);
		if (firstKeyAt >= 0)
			std::printf ("%.2f}\n", firstKeyAt);
		else
			std::printf ("null}\n");
		return;
	}
	const char* name = keyName (s.key);
	// to_string prints six decimals and substr keeps five characters, so 1.5 becomes "1.500" and
	// 12.34 becomes "12.34".
	std::printf ("final: key %s, tempo %d BPM, first key after %s\n", name ? name : "none", s.tempo,
	             firstKeyAt >= 0 ? (std::to_string (firstKeyAt).substr (0, 5) + " s").c_str () : "never");
}

void printAutoTuneValues (const AutoTuneHost& autotune, bool everLinked)
{
	if (!everLinked)
	{
		std::printf ("auto-tune: never linked\n");
		return;
	}
	// row() selects the known auto-tune entry, whose key, scale and retune parameter ids are then
	// read back from the loaded auto-tune.
	const KnownAutoTune& known = kKnownAutoTunes[autotune.row ()];
	std::printf ("auto-tune parameters now: key %.4f, scale %.4f, retune %.4f\n",
	             autotune.value (known.keyParamId), autotune.value (known.scaleParamId),
	             autotune.value (known.retuneParamId));
}

} // namespace

void runAnalysis (const Audio& audio, int block, int pitch,
                  const std::function<void (const Snapshot&)>& report, AnalysisResult& result)
{
	// The short form always uses Mute Strength 0.
	runAnalysis (audio, ProcessOptions {pitch, 0.0, block}, report, result);
}

void runAnalysis (const Audio& audio, const ProcessOptions& settings,
                  const std::function<void (const Snapshot&)>& report, AnalysisResult& result)
{
	const int block = settings.block;
	ManualClock clock;
	OfflineHost host (audio.sampleRate, block, &clock);
	const StatusBoard& board = host.vanto ().statusBoard ();
	result.instance = host.vanto ().sharedInstance ();
	host.setParameter (kParamPitch, pitchFromSemitones (settings.pitch));
	host.setParameter (kParamMuteStrength, settings.mute);
	// Both buffers serve as input and output of the same call, so the block is processed in place;
	// mono files copy left into right.
	std::vector<float> left (block), right (block);
	float* channels[2] = {left.data (), right.data ()};
	// nextCycle starts at 0, so a cycle runs right after the first block; nextReport starts at 500
	// ms, so the first report comes at 0.5 s.
	int64_t audioNs = 0, nextCycle = 0, nextReport = kReportNs;
	for (size_t start = 0; start < audio.frames (); start += block)
	{
		// The last block may be short: 1000 frames with block 512 give blocks of 512 and 488.
		const auto n = static_cast<int> (std::min<size_t> (block, audio.frames () - start));
		for (int j = 0; j < n; ++j)
		{
			const size_t i = (start + j) * audio.channels;
			left[j] = audio.interleaved[i];
			right[j] = audio.channels > 1 ? audio.interleaved[i + 1] : left[j];
		}
		host.process (channels, channels, 2, n);
		// audioNs is the end of this block in audio time; 512 frames at 44100 Hz give about 11.6
		// ms.
		audioNs = static_cast<int64_t> ((start + n) * 1e9 / audio.sampleRate);
		// Every cycle whose time has been reached runs now, so a block longer than 150 ms runs
		// several cycles back to back. With 512-frame blocks at 44100 Hz, the 150 ms cycle runs
		// after the thirteenth block (6656 frames, about 150.9 ms).
		for (; nextCycle <= audioNs; nextCycle += kCycleNs)
		{
			// The clock reads one second ahead of audio time, so the cycle at audio 0 sees 1 s.
			clock.set (kNanosPerSecond + nextCycle);
			host.runWorkerCycle ();
			// firstKeyAt records the cycle's scheduled audio time, not the block's end, and is set
			// only once.
			if (result.firstKeyAt < 0 && board.detectedKey.load () >= 0)
				result.firstKeyAt = nextCycle / 1e9;
		}
		for (; nextReport <= audioNs; nextReport += kReportNs)
			report (takeSnapshot (nextReport / 1e9, board));
	}
	// With empty audio the loop never runs, no worker cycle happens, and the final snapshot is
	// taken at 0 s.
	result.last = takeSnapshot (audioNs / 1e9, board);
}

int analyzeAudio (const Audio& audio, const AnalyzeOptions& options)
{
	AutoTuneHost autotune;
	std::string error;
	if (!options.autotunePath.empty () && !autotune.load (options.autotunePath, error))
	{
		std::fprintf (stderr, "cadora-cli: %s\n", error.c_str ());
		return 2;
	}
	// No path, or a failed load, leaves the controller null, so no link fields are printed.
	const bool withLink = autotune.controller () != nullptr;
	AnalysisResult result;
	runAnalysis (
	    audio, options.block, options.pitch,
	    [&] (const Snapshot& s) { options.json ? printJson (s, withLink) : printLine (s, withLink); },
	    result);
	printFinal (result.last, result.firstKeyAt, options.json);
	if (withLink && !options.json)
		printAutoTuneValues (autotune, result.last.linked || result.last.linkedKey >= 0);
	return 0;
}

} // namespace cadora::cli
