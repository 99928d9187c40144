#include "keydetect/keydetector.h"

#include "keydetect/keymodel.h"
#include "platform/clock.h"

#include <algorithm>

namespace cadora {
namespace {

constexpr size_t kMinPendingSamples = 4096;
constexpr int32_t kMinSampleRate = 8000;
constexpr double kSilenceMeanSquare = 1e-5;
constexpr int64_t kRestartSilenceNs = 800 * kNanosPerMilli;
constexpr int64_t kKeyStepNs = 450 * kNanosPerMilli;
// A key step reads the newest this many seconds of music: a window that slides on, never
// emptied, since a window started afresh reads a few notes and wanders until it has heard
// enough.
constexpr double kKeyWindowSeconds = 40.0;
// Each key step's evidence for the smoother: how well the newest few seconds fit each key,
// which tells a new key soon after the music moves to it, and a bonus for the key the key
// model reads in the whole window. Chosen with the smoother's penalty by a sweep over the
// development music (bench/key_accuracy/sweep_smoother.py).
constexpr double kRecentSeconds = 6.0;
constexpr double kWindowReadingBonus = 0.1;

} // namespace

KeyDetector::KeyDetector () = default;

KeyDetector::~KeyDetector () = default;

void KeyDetector::reset (size_t ringLength)
{
	clear ();
	s.ringReadPos = 0;
	s.pendingSamples.reserve (ringLength);
	s.fedUpTo = 0;
	s.lastKeyTime = 0;
	s.silent = false;
	s.silenceSince = 0;
	s.publishedKey = kNoKey;
	s.tempoState.clear ();
}

void KeyDetector::clear ()
{
	s.workspace.reset ();
	s.estimator.reset ();
	s.pendingSamples.clear ();
	s.keyHistory.clear ();
	s.smoother.reset ();
	s.tempoState.tempoHistory.clear ();
}

DetectionResult KeyDetector::detectionPass (const MonoRing& ring, int32_t sampleRate, int64_t nowNs,
                                            bool forgetFirst)
{
	DetectionResult found;
	if (forgetFirst)
		forgetEverything (found);
	takeNewSamples (ring);
	if (s.pendingSamples.size () < kMinPendingSamples || sampleRate < kMinSampleRate)
		return found;
	if (newestQuarterSecondIsSilent (sampleRate))
	{
		onSilence (nowNs, found);
		return found;
	}
	onSound (nowNs, found);
	if (s.lastKeyTime == 0 || nowNs - s.lastKeyTime >= kKeyStepNs)
	{
		s.lastKeyTime = nowNs;
		keyStep (sampleRate, found);
	}
	stepTempo (sampleRate, nowNs, found);
	return found;
}

// The editor's re-detect request: everything but the read position and the silence flag.
void KeyDetector::forgetEverything (DetectionResult& found)
{
	s.workspace.reset ();
	s.estimator.reset ();
	s.keyHistory.clear ();
	s.smoother.reset ();
	s.pendingSamples.clear ();
	s.fedUpTo = 0;
	s.tempoState.clear ();
	s.lastKeyTime = 0;
	s.silenceSince = 0;
	s.publishedKey = kNoKey;
	found.tempoBpm = 0;
	found.key = kNoKey;
}

void KeyDetector::takeNewSamples (const MonoRing& ring)
{
	if (ring.empty ())
		return;
	const size_t ringLength = ring.size ();
	const uint64_t written = ring.written ();
	const uint64_t oldestKept = written > ringLength ? written - ringLength : 0;
	const uint64_t first = std::max (s.ringReadPos, oldestKept);
	const size_t before = s.pendingSamples.size ();
	for (uint64_t n = first; n < written; ++n)
		s.pendingSamples.push_back (ring.at (n));
	s.ringReadPos = written;
	// A pass that ran a whole ring behind the audio thread may have copied slots that were
	// overwritten meanwhile: those samples are not the ones their numbers say, so drop them.
	const uint64_t intact = ring.firstIntact ();
	if (intact > first)
	{
		const auto lost = static_cast<std::ptrdiff_t> (std::min (intact, written) - first);
		const auto start = s.pendingSamples.begin () + static_cast<std::ptrdiff_t> (before);
		s.pendingSamples.erase (start, start + lost);
	}

	if (s.pendingSamples.size () > ringLength)
	{
		const size_t excess = s.pendingSamples.size () - ringLength;
		const auto oldest = s.pendingSamples.begin ();
		s.pendingSamples.erase (oldest, oldest + static_cast<std::ptrdiff_t> (excess));
		s.fedUpTo = s.fedUpTo > excess ? s.fedUpTo - excess : 0;
	}
}

bool KeyDetector::newestQuarterSecondIsSilent (int32_t sampleRate) const
{
	const size_t count = std::min (s.pendingSamples.size (), static_cast<size_t> (sampleRate / 4));
	const float* newest = s.pendingSamples.data () + s.pendingSamples.size () - count;
	double sum = 0.0;
	for (size_t i = 0; i < count; ++i)
		sum += static_cast<double> (newest[i]) * newest[i];
	return sum / static_cast<double> (count) < kSilenceMeanSquare;
}

void KeyDetector::onSilence (int64_t nowNs, DetectionResult& found)
{
	if (!s.silent)
	{
		s.silent = true;
		s.silenceSince = nowNs;
	}
	found.musicPresent = false;
	found.tempoBpm = tempoDuringSilence (s.tempoState, nowNs);
}

// Music after a silence of at least 0.8 s is new music: the analysis starts afresh on it,
// while the published tempo stays.
void KeyDetector::onSound (int64_t nowNs, DetectionResult& found)
{
	if (s.silent)
	{
		s.silent = false;
		if (nowNs - s.silenceSince >= kRestartSilenceNs)
		{
			s.workspace.reset ();
			s.estimator.reset ();
			s.keyHistory.clear ();
			s.smoother.reset ();
			s.tempoState.tempoHistory.clear ();
			s.fedUpTo = s.pendingSamples.size ();
			s.tempoState.lastRawTempo = 0.0f;
			s.tempoState.tempoCount = 0;
			s.publishedKey = kNoKey;
			found.key = kNoKey;
		}
	}
	found.musicPresent = true;
}

void KeyDetector::keyStep (int32_t sampleRate, DetectionResult& found)
{
	if (!s.estimator)
		s.estimator = std::make_unique<KeyEstimator> ();
	if (!s.workspace)
		s.workspace = std::make_unique<ChromaWorkspace> ();
	feedNewSamples (sampleRate);
	s.estimator->keepNewestSeconds (*s.workspace, kKeyWindowSeconds);

	KeyScores evidence {};
	if (s.workspace->chromagram ().hops () >= 1 &&
	    s.estimator->fitsOfNewest (*s.workspace, kRecentSeconds, evidence))
	{
		const int32_t reading = s.estimator->keyOfChromagram (*s.workspace);
		if (reading != kSilenceKey)
		{
			evidence[reading] += kWindowReadingBonus;
			s.keyHistory.push_back (reading);
			if (s.keyHistory.size () > kKeyHistoryLength)
				s.keyHistory.erase (s.keyHistory.begin ());
		}
		s.smoother.add (evidence);
	}
	if (s.keyHistory.size () >= kReadingsBeforeAKey)
		s.publishedKey = s.smoother.key ();
	found.key = s.publishedKey;
}

void KeyDetector::stepTempo (int32_t sampleRate, int64_t nowNs, DetectionResult& found)
{
	if (const auto tempo =
	        tempoStep (s.tempoState, s.pendingSamples.data (), s.pendingSamples.size (), sampleRate, nowNs))
		found.tempoBpm = *tempo;
}

void KeyDetector::feedNewSamples (int32_t sampleRate)
{
	const size_t pending = s.pendingSamples.size ();
	const size_t first = static_cast<size_t> (std::min<uint64_t> (s.fedUpTo, pending));
	const size_t n = pending - first;
	if (n == 0)
		return;
	MonoBuffer audio (static_cast<uint32_t> (sampleRate), n);
	for (size_t i = 0; i < n; ++i)
		audio.setSample (i, s.pendingSamples[first + i]);
	s.estimator->appendToChromagram (audio, *s.workspace);
	s.fedUpTo = pending;
}

} // namespace cadora
