#include "keydetect/keysmoother.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace cadora {
namespace {

constexpr int32_t kC = 6;      // C major
constexpr int32_t kAMinor = 1; // its relative minor
constexpr int32_t kCMinor = 7; // its parallel minor
constexpr int32_t kDb = 8;     // a semitone up
constexpr int32_t kD = 10;     // a tone up
constexpr int32_t kB = 4;      // a semitone down
constexpr int32_t kG = 20;     // its dominant

constexpr double kPenalty = 2.0;

// Evidence of 0.5 for every key, plus `margin` for `key`.
KeyScores favouring (int32_t key, double margin)
{
	KeyScores e;
	e.fill (0.5);
	e[key] += margin;
	return e;
}

struct Stretch
{
	int32_t key;
	double margin;
	int steps;
};

struct SmootherCase
{
	std::string what;
	std::vector<Stretch> music;
	int32_t expected;     // the key after the last step
	int expectedChangeAt; // the step (from 0) at which the key last changed; -1 = never after the first
};

class SmootherCases : public ::testing::TestWithParam<SmootherCase>
{
};

TEST_P (SmootherCases, changeKeyOnlyWhenTheEvidenceOutweighsThePenalty)
{
	const SmootherCase& c = GetParam ();
	KeySmoother smoother (kPenalty);
	int step = 0;
	int lastChange = -1;
	int32_t key = kNoKey;
	for (const Stretch& s : c.music)
		for (int i = 0; i < s.steps; ++i, ++step)
		{
			const int32_t now = smoother.add (favouring (s.key, s.margin));
			if (key != kNoKey && now != key)
				lastChange = step;
			key = now;
		}
	EXPECT_EQ (key, c.expected) << c.what;
	EXPECT_EQ (lastChange, c.expectedChangeAt) << c.what;
}

// With a penalty of 2 (kPenalty; margins that are exact binary fractions, so that ties are ties): a
// key that leads by 0.125 for a few steps stays out; a new key that leads by 0.5 a step takes
// over in the fifth step after it begins (four steps tie the penalty, a tie keeps the key), a
// lift up a semitone or a tone in the third (two steps tie half the penalty), however long
// the old key had lasted; a key a little ahead for good takes over in the end.
INSTANTIATE_TEST_SUITE_P (
    KeySmoother, SmootherCases,
    ::testing::Values (
        SmootherCase {"one key throughout", {{kC, 0.25, 40}}, kC, -1},
        SmootherCase {
            "the relative minor touched on for a few steps at a time",
            {{kC, 0.25, 20}, {kAMinor, 0.125, 6}, {kC, 0.25, 4}, {kAMinor, 0.125, 6}, {kC, 0.25, 4}},
            kC,
            -1},
        SmootherCase {
            "the parallel minor touched on for a few steps at a time",
            {{kC, 0.25, 20}, {kCMinor, 0.125, 4}, {kC, 0.25, 4}, {kCMinor, 0.125, 4}, {kC, 0.25, 4}},
            kC,
            -1},
        SmootherCase {"the dominant touched on for a few steps at a time",
                      {{kC, 0.25, 20}, {kG, 0.25, 4}, {kC, 0.25, 4}, {kG, 0.25, 4}},
                      kC,
                      -1},
        SmootherCase {"a semitone lift", {{kC, 0.25, 30}, {kDb, 0.5, 12}}, kDb, 32},
        SmootherCase {"a tone lift after a long stay", {{kC, 0.5, 200}, {kD, 0.5, 12}}, kD, 202},
        SmootherCase {"a move down a semitone is no lift", {{kC, 0.25, 30}, {kB, 0.5, 12}}, kB, 34},
        SmootherCase {"a chorus in the parallel minor is no lift",
                      {{kC, 0.25, 30}, {kCMinor, 0.5, 12}},
                      kCMinor,
                      34},
        SmootherCase {"a move to the dominant is no lift", {{kC, 0.25, 30}, {kG, 0.5, 12}}, kG, 34},
        SmootherCase {"the relative minor for good, a little ahead",
                      {{kC, 0.25, 20}, {kAMinor, 0.125, 30}},
                      kAMinor,
                      36}));

// A new key that leads by 0.5 a step pays off a cost C in C / 0.5 steps, ties keeping the
// old key, and takes over on the step after; the cost is the penalty, a lift's its share of
// it: whatever penalty the smoother is made with.
class PenaltyCases : public ::testing::TestWithParam<double>
{
};

TEST_P (PenaltyCases, aNewKeyTakesOverOnceItHasPaidItsCost)
{
	const double penalty = GetParam ();
	const struct
	{
		int32_t key;
		double cost;
	} moves[] = {{kDb, kKeyLiftShare * penalty},
	             {kD, kKeyLiftShare * penalty},
	             {kCMinor, penalty},
	             {kG, penalty},
	             {kB, penalty},
	             {kAMinor, penalty}};
	for (const auto& move : moves)
	{
		KeySmoother smoother (penalty);
		for (int i = 0; i < 50; ++i)
			smoother.add (favouring (kC, 0.5));
		const int stepsToPay = static_cast<int> (move.cost / 0.5);
		for (int i = 0; i < stepsToPay; ++i)
			EXPECT_EQ (smoother.add (favouring (move.key, 0.5)), kC)
			    << "penalty " << penalty << ", to " << move.key << ", step " << i;
		EXPECT_EQ (smoother.add (favouring (move.key, 0.5)), move.key)
		    << "penalty " << penalty << ", to " << move.key;
	}
}

INSTANTIATE_TEST_SUITE_P (KeySmoother, PenaltyCases, ::testing::Values (1.0, 2.0, 3.0, kKeyChangePenalty));

TEST (KeySmoother, startsOnTheFirstStepsBestKeyAndForgetsOnReset)
{
	KeySmoother smoother;
	EXPECT_EQ (smoother.key (), kNoKey);
	EXPECT_EQ (smoother.add (favouring (kD, 0.2)), kD);
	smoother.reset ();
	EXPECT_EQ (smoother.key (), kNoKey);
	EXPECT_EQ (smoother.add (favouring (kAMinor, 0.2)), kAMinor);
}

TEST (KeySmoother, nonFiniteEvidenceCountsAsNothing)
{
	KeySmoother smoother;
	smoother.add (favouring (kC, 0.3));
	KeyScores broken = favouring (kC, 0.3);
	broken[kDb] = std::numeric_limits<double>::infinity ();
	broken[kD] = std::numeric_limits<double>::quiet_NaN ();
	for (int i = 0; i < 10; ++i)
		EXPECT_EQ (smoother.add (broken), kC);
}

} // namespace
} // namespace cadora
