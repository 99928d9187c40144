#include "keydetect/keydetector.h"

#include "keydetect/keymodel.h"
#include "plugin/statusboard.h"
#include "testsignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cadora {
namespace {

using test::cadence;
using test::chords;
using test::clickTrack;
using test::joined;
using test::silence;

constexpr int32_t kRate = 8000;
constexpr int64_t kMs = 1000000;
constexpr int32_t kCMajor = 6;
constexpr int32_t kEMajor = 14;

std::vector<float> cMajorMusic (double seconds)
{
	std::vector<float> out;
	while (out.size () < seconds * kRate)
	{
		const std::vector<float> c = chords (cadence (60, false), 0.5, kRate);
		out.insert (out.end (), c.begin (), c.end ());
	}
	out.resize (static_cast<size_t> (seconds * kRate));
	return out;
}

std::vector<float> eMajorMusic (double seconds)
{
	std::vector<float> out = chords (cadence (64, false), seconds / 4, kRate);
	return out;
}

// Samples whose values tell their numbers: sample i is 0.5 + i / 100000.
std::vector<float> numberedSamples (size_t count)
{
	std::vector<float> out (count);
	for (size_t i = 0; i < count; ++i)
		out[i] = 0.5f + static_cast<float> (i) / 100000.0f;
	return out;
}

class KeyDetectorTest : public ::testing::Test
{
protected:
	StatusBoard status;
	test::RingFeeder feeder {status, kRate};

	const KeyDetectorState& state () const { return feeder.detector.state (); }
};

TEST_F (KeyDetectorTest, firstKeyNeedsThreeResultsWhileMusicIsAlreadyPresent)
{
	feeder.write (std::vector<float> (4000, 0.1f));
	feeder.pass (feeder.now);
	EXPECT_FALSE (status.musicPresent.load ()); // fewer than 4096 pending: untouched
	EXPECT_EQ (state ().estimator, nullptr);

	const std::vector<float> music = cMajorMusic (6.0);
	for (size_t start = 0; start < music.size (); start += 1200)
	{
		feeder.play (std::vector<float> (music.begin () + start, music.begin () + start + 1200));
		EXPECT_TRUE (status.musicPresent.load ());
		if (status.detectedKey.load () < 0)
			continue;
		EXPECT_GE (state ().keyHistory.size (), 3u);
	}
	EXPECT_EQ (status.detectedKey.load (), kCMajor);
	EXPECT_EQ (state ().keyHistory.size (), 10u); // the last ten results only
}

TEST_F (KeyDetectorTest, belowEightKilohertzEveryPassEndsBeforeAnalysis)
{
	test::RingFeeder slow (status, 7999);
	slow.play (cMajorMusic (3.0));
	EXPECT_FALSE (status.musicPresent.load ());
	EXPECT_EQ (status.detectedKey.load (), kNoKey);
	EXPECT_EQ (slow.detector.state ().estimator, nullptr);
}

TEST_F (KeyDetectorTest, keyStepRunsAtMostEvery450Milliseconds)
{
	const std::vector<float> music = cMajorMusic (3.0);
	feeder.write (std::vector<float> (music.begin (), music.begin () + 8000));
	const int64_t t0 = feeder.now;
	const int64_t passes[] = {0, 150 * kMs, 449 * kMs, 450 * kMs, 600 * kMs, 900 * kMs};
	const size_t results[] = {1, 1, 1, 2, 2, 3};
	for (size_t i = 0; i < 6; ++i)
	{
		feeder.write (
		    std::vector<float> (music.begin () + 8000 + i * 1200, music.begin () + 9200 + i * 1200));
		feeder.pass (t0 + passes[i]);
		EXPECT_EQ (state ().keyHistory.size (), results[i]) << "pass " << i;
	}
}

// Silence between two songs: shorter than 0.8 s the key detection goes on, from 0.8 s on the new
// music starts a new analysis.
TEST_F (KeyDetectorTest, silenceRestartsTheAnalysisFromEightHundredMilliseconds)
{
	feeder.play (cMajorMusic (4.0));
	ASSERT_EQ (status.detectedKey.load (), kCMajor);

	for (int64_t quiet : {799 * kMs, 800 * kMs})
	{
		feeder.write (silence (0.25, kRate));
		feeder.pass (feeder.now);
		EXPECT_FALSE (status.musicPresent.load ());
		EXPECT_EQ (status.detectedKey.load (), kCMajor); // kept while silent
		const int64_t silenceStart = feeder.now;

		const size_t resultsBefore = state ().keyHistory.size ();
		feeder.write (cMajorMusic (0.25));
		feeder.pass (silenceStart + quiet);
		EXPECT_TRUE (status.musicPresent.load ());
		if (quiet < 800 * kMs)
		{
			EXPECT_EQ (status.detectedKey.load (), kCMajor);
			EXPECT_GE (state ().keyHistory.size (), resultsBefore);
		}
		else
		{
			EXPECT_EQ (status.detectedKey.load (), kNoKey);
			EXPECT_TRUE (state ().keyHistory.empty ());
			EXPECT_TRUE (!state ().workspace || state ().workspace->chromagram ().hops () == 0);
			EXPECT_EQ (state ().fedUpTo, state ().pendingSamples.size ()); // the silence is never fed
		}
		feeder.now = silenceStart + quiet + 150 * kMs;
	}
}

TEST_F (KeyDetectorTest, newMusicAfterALongSilenceGetsItsOwnKey)
{
	feeder.play (cMajorMusic (4.0));
	ASSERT_EQ (status.detectedKey.load (), kCMajor);
	feeder.play (silence (1.5, kRate));
	EXPECT_EQ (status.detectedKey.load (), kCMajor);
	EXPECT_FALSE (status.musicPresent.load ());
	feeder.play (eMajorMusic (0.3));
	EXPECT_EQ (status.detectedKey.load (), kNoKey);
	feeder.play (eMajorMusic (6.0));
	EXPECT_EQ (status.detectedKey.load (), kEMajor);
}

TEST_F (KeyDetectorTest, aShortSilenceKeepsTheKeyDetectionGoing)
{
	feeder.play (cMajorMusic (6.0));
	ASSERT_EQ (state ().keyHistory.size (), 10u);
	feeder.play (silence (0.5, kRate));
	feeder.play (cMajorMusic (0.6));
	EXPECT_EQ (state ().keyHistory.size (), 10u);
	EXPECT_EQ (status.detectedKey.load (), kCMajor);
}

TEST_F (KeyDetectorTest, aRedetectRequestForgetsEverythingAtTheNextPass)
{
	std::vector<float> music = cMajorMusic (5.0);
	const std::vector<float> clicks = clickTrack (120.0, 5.0, kRate);
	for (size_t i = 0; i < music.size (); ++i)
		music[i] += clicks[i];
	feeder.play (music);
	ASSERT_EQ (status.detectedKey.load (), kCMajor);
	ASSERT_GT (status.tempoBpm.load (), 0);

	feeder.redetectRequested = true;
	const uint64_t readBefore = state ().ringReadPos;
	feeder.write (std::vector<float> (music.begin (), music.begin () + 1200));
	feeder.pass (feeder.now);
	EXPECT_FALSE (feeder.redetectRequested);
	EXPECT_EQ (status.detectedKey.load (), kNoKey);
	EXPECT_EQ (status.tempoBpm.load (), 0);
	EXPECT_TRUE (state ().keyHistory.empty ());
	EXPECT_EQ (state ().workspace, nullptr);
	EXPECT_EQ (state ().tempoState.tempo, 0.0f);
	EXPECT_EQ (state ().pendingSamples.size (), 1200u); // only what arrived since
	EXPECT_EQ (state ().ringReadPos, readBefore + 1200);
}

// The key is read from the newest 40 s of music: the window slides on, it is never emptied
// (an emptied window reads a few notes, and its key wanders until it has heard enough).
TEST_F (KeyDetectorTest, theKeyIsReadFromASlidingWindowOfTheNewestFortySeconds)
{
	const std::vector<float> music = cMajorMusic (70.0);
	const size_t chunk = 1200;
	size_t hopsAfterTwentySeconds = 0;
	size_t fewestAfterForty = std::numeric_limits<size_t>::max ();
	size_t mostHops = 0;
	size_t lastHops = 0;
	for (size_t start = 0; start + chunk <= music.size (); start += chunk)
	{
		feeder.play (std::vector<float> (music.begin () + start, music.begin () + start + chunk));
		if (!state ().workspace)
			continue; // no key step yet
		const size_t hops = state ().workspace->chromagram ().hops ();
		EXPECT_GE (hops, lastHops) << "the window was emptied at " << start / kRate << " s";
		lastHops = hops;
		mostHops = std::max (mostHops, hops);
		if (hopsAfterTwentySeconds == 0 && start + chunk >= 20 * kRate)
			hopsAfterTwentySeconds = hops;
		if (start >= 45 * kRate)
			fewestAfterForty = std::min (fewestAfterForty, hops);
	}
	// Twice what 20 s filled, give or take the hops of two key steps (one 0.45 s step is
	// about 7 hops here; 70 s without a window would be over 1000).
	EXPECT_LE (mostHops, 2 * hopsAfterTwentySeconds + 16);
	EXPECT_GE (fewestAfterForty, 2 * hopsAfterTwentySeconds - 16);
	EXPECT_EQ (status.detectedKey.load (), kCMajor);
}

// Music in one key for 30 s that moves to another: the new key is published soon after
// the move (a lift within 8 s; the relative minor shares six of its seven notes with the
// key before it, the parallel minor its tonic chord, and so they gather their evidence more
// slowly), and before the move no other key is published once the first 20 s are past.
struct KeyMove
{
	const char* what;
	int tonic; // MIDI note of the new key's tonic
	bool minor;
	double within; // seconds after the move
};

class KeyMoves : public KeyDetectorTest,
                 public ::testing::WithParamInterface<KeyMove>
{
};

TEST_P (KeyMoves, areFollowedSoon)
{
	const KeyMove m = GetParam ();
	const std::vector<float> before = cMajorMusic (30.0);
	std::vector<float> after;
	while (after.size () < 16 * kRate)
	{
		const std::vector<float> c = chords (cadence (m.tonic, m.minor), 0.5, kRate);
		after.insert (after.end (), c.begin (), c.end ());
	}
	const std::vector<float> music = joined ({before, after});
	const int32_t newKey = keyIndexFromRoot (m.tonic % 12, m.minor);
	const size_t chunk = 1200;
	double followedAt = -1.0;
	for (size_t start = 0; start + chunk <= music.size (); start += chunk)
	{
		feeder.play (std::vector<float> (music.begin () + start, music.begin () + start + chunk));
		const double seconds = static_cast<double> (start + chunk) / kRate;
		const int32_t key = status.detectedKey.load ();
		if (seconds > 20.0 && seconds <= 30.0)
		{
			EXPECT_EQ (key, kCMajor) << m.what << " at " << seconds << " s";
		}
		if (seconds > 30.0 && followedAt < 0.0 && key == newKey)
			followedAt = seconds - 30.0;
	}
	EXPECT_GE (followedAt, 0.0) << m.what << ": never followed";
	EXPECT_LE (followedAt, m.within) << m.what;
	EXPECT_EQ (status.detectedKey.load (), newKey) << m.what;
}

INSTANTIATE_TEST_SUITE_P (KeyDetector, KeyMoves,
                          ::testing::Values (KeyMove {"a semitone lift", 61, false, 8.0},
                                             KeyMove {"a tone lift", 62, false, 8.0},
                                             KeyMove {"a chorus in the parallel minor", 60, true, 16.0},
                                             KeyMove {"a bridge in the relative minor", 69, true, 16.0}));

TEST_F (KeyDetectorTest, aNaNReachesTheEstimatorAtTheNextKeyStepAndThrows)
{
	feeder.play (cMajorMusic (2.0));
	const int64_t lastStep = state ().lastKeyTime;
	std::vector<float> broken = cMajorMusic (0.15);
	broken[100] = std::numeric_limits<float>::quiet_NaN ();
	feeder.write (broken);
	EXPECT_NO_THROW (feeder.pass (lastStep + 150 * kMs));
	feeder.write (cMajorMusic (0.15));
	EXPECT_THROW (feeder.pass (lastStep + 450 * kMs), KeyEstimationError);
}

TEST_F (KeyDetectorTest, aWorkerMoreThanARingBehindKeepsTheNewestRing)
{
	test::RingFeeder small (status, kRate, 1.25); // 10000 samples
	const std::vector<float> numbered = numberedSamples (25000);
	small.write (numbered);
	small.pass (small.now);
	const KeyDetectorState& s = small.detector.state ();
	ASSERT_EQ (s.pendingSamples.size (), 10000u);
	EXPECT_EQ (s.pendingSamples.front (), numbered[15000]);
	EXPECT_EQ (s.pendingSamples.back (), numbered[24999]);
	EXPECT_EQ (s.ringReadPos, 25000u);
	EXPECT_EQ (s.fedUpTo, 10000u);

	small.write (std::vector<float> (3000, 0.3f));
	small.pass (small.now + 150 * kMs); // no key step: only the intake moves fedUpTo
	EXPECT_EQ (s.pendingSamples.size (), 10000u);
	EXPECT_EQ (s.pendingSamples.front (), numbered[18000]);
	EXPECT_EQ (s.fedUpTo, 7000u);
}

// The audio thread announces a block before it writes it: a pass that copies while a
// block laps the oldest of its samples keeps only those the block cannot have reached.
TEST_F (KeyDetectorTest, samplesOverwrittenWhileAPassCopiesThemAreDropped)
{
	test::RingFeeder small (status, kRate, 1.25); // 10000 samples
	const std::vector<float> numbered = numberedSamples (12000);
	small.write (numbered);
	small.ring.beginWrite (17000); // a block of 5000 under way: slots of 2000..6999 go
	for (uint64_t n = 12000; n < 14000; ++n)
		small.ring.put (n, -1.0f);
	small.pass (small.now);
	const KeyDetectorState& s = small.detector.state ();
	ASSERT_EQ (s.pendingSamples.size (), 5000u);
	EXPECT_EQ (s.pendingSamples.front (), numbered[7000]);
	EXPECT_EQ (s.pendingSamples.back (), numbered[11999]);
	EXPECT_EQ (s.ringReadPos, 12000u);
}

TEST_F (KeyDetectorTest, theTempoIsHeldForEightSecondsOfSilence)
{
	feeder.play (clickTrack (120.0, 5.0, kRate));
	ASSERT_EQ (status.tempoBpm.load (), 120);
	const std::vector<float> quiet = silence (0.15, kRate);
	for (int i = 0; i < 80; ++i)
	{
		feeder.play (quiet);
		const int64_t sinceEstimate = (feeder.now - 150 * kMs) - state ().tempoState.lastTempoTime;
		EXPECT_EQ (status.tempoBpm.load (), sinceEstimate <= 8000 * kMs ? 120 : 0) << sinceEstimate;
	}
	EXPECT_EQ (status.tempoBpm.load (), 0);
	EXPECT_FALSE (status.musicPresent.load ());
}

TEST_F (KeyDetectorTest, resetPublishesNothingAndClearReleasesTheAnalysis)
{
	feeder.play (cMajorMusic (3.0));
	feeder.detector.clear ();
	EXPECT_EQ (state ().estimator, nullptr);
	EXPECT_EQ (state ().workspace, nullptr);
	EXPECT_TRUE (state ().pendingSamples.empty ());
	EXPECT_TRUE (state ().keyHistory.empty ());

	feeder.detector.reset (feeder.ring.size ());
	EXPECT_EQ (state ().publishedKey, kNoKey);
	EXPECT_EQ (state ().tempoState.tempo, 0.0f);
	EXPECT_EQ (state ().ringReadPos, 0u);
	EXPECT_EQ (state ().lastKeyTime, 0);
	EXPECT_GE (state ().pendingSamples.capacity (), feeder.ring.size ());
}

} // namespace
} // namespace cadora
