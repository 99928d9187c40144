/*
 * Checks how keyEvidence turns a MusicSummary (levels per pitch class for the notes, the bass and
 * the opening, plus chord counts) into a table of evidence per key and kind. It also checks how
 * scoreKeys weights that table into one score per key and how bestScoringKey picks the winner. Two
 * hand-built summaries, C major and A minor with its raised seventh, supply the inputs, and the
 * expected values below are worked out from their numbers. The last suite runs the whole chain
 * with the fitted kKeyWeights.
 */
#include "keydetect/keyevidence.h"

#include "keydetect/keyprofiles.h"
#include "keydetect/keyweights.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cadora {
namespace {

// Pitch classes counted from A, as the chromagram counts them.
constexpr int kA = 0;
// These are indices into PitchClassLevels, so kB is 2 because A sharp takes 1.
constexpr int kB = 2;
constexpr int kC = 3;
constexpr int kD = 5;
constexpr int kE = 7;
constexpr int kF = 8;
constexpr int kG = 10;
constexpr int kGSharp = 11;

// Roots counted from C, as key indices are.
const int32_t kCMajorKey = keyIndexFromRoot (0, false);
// keyIndexFromRoot takes a root counted from C (0 = C, 7 = G, 9 = A) and the mode, giving the rows
// of the evidence table that the cases below name.
const int32_t kCMinorKey = keyIndexFromRoot (0, true);
const int32_t kGMajorKey = keyIndexFromRoot (7, false);
const int32_t kAMinorKey = keyIndexFromRoot (9, true);

// Only the listed pitch classes are set and every other stays at zero; a pitch class listed twice
// keeps its last value.
PitchClassLevels levels (const std::vector<std::pair<int, double>>& values)
{
	PitchClassLevels pc {};
	for (const auto& [pitchClass, value] : values)
		pc[pitchClass] = value;
	return pc;
}

// C major: the scale with its triad loudest, the bass on C and G, an opening on the C
// chord, three G-C cadences and one E-Am, and 100 hops of chords.
MusicSummary cMajorMusic ()
{
	// The chord hops add up to 100 (40 + 20 + 10 + 5 + 15 + 10) and the bass to 4, so the expected
	// chord and bass evidence below are these numbers over 100 and over 4.
	MusicSummary m;
	m.pitchClasses = levels ({{kC, 1.0}, {kD, 0.5}, {kE, 0.8}, {kF, 0.5}, {kG, 0.9}, {kA, 0.5}, {kB, 0.4}});
	m.bass = levels ({{kC, 3.0}, {kG, 1.0}});
	m.opening = levels ({{kC, 1.0}, {kE, 0.8}, {kG, 0.8}});
	m.chords.resolutions = levels ({{kC, 3.0}, {kA, 1.0}});
	m.chords.minorResolutions = levels ({{kA, 1.0}});
	m.chords.majorHops = levels ({{kC, 40.0}, {kG, 20.0}, {kF, 10.0}, {kE, 5.0}});
	m.chords.minorHops = levels ({{kA, 15.0}, {kD, 10.0}});
	return m;
}

// A minor with its raised seventh: the E chord resolving to A minor four times.
MusicSummary aMinorMusic ()
{
	// Every resolution lands on the A minor chord, so resolutions and minorResolutions agree; the
	// E major chord is the dominant that carries G sharp.
	MusicSummary m;
	m.pitchClasses =
	    levels ({{kA, 1.0}, {kB, 0.4}, {kC, 0.8}, {kD, 0.5}, {kE, 0.9}, {kF, 0.5}, {kGSharp, 0.5}});
	m.bass = levels ({{kA, 3.0}, {kE, 1.5}});
	m.opening = levels ({{kA, 1.0}, {kC, 0.8}, {kE, 0.8}});
	m.chords.resolutions = levels ({{kA, 4.0}});
	m.chords.minorResolutions = levels ({{kA, 4.0}});
	m.chords.majorHops = levels ({{kE, 30.0}, {kF, 10.0}});
	m.chords.minorHops = levels ({{kA, 45.0}, {kD, 15.0}});
	return m;
}

// One expected cell of the evidence table for cMajorMusic; what labels the failure message.
struct EvidenceCase
{
	std::string what;
	int32_t key;
	EvidenceKind kind;
	double expected;
};

class EvidencePerKey : public ::testing::TestWithParam<EvidenceCase>
{
};

TEST_P (EvidencePerKey, countsTheChordsAndTheBassOfTheKeysMode)
{
	const EvidenceCase& c = GetParam ();
	EXPECT_DOUBLE_EQ (keyEvidence (cMajorMusic ())[c.key][c.kind], c.expected) << c.what;
}

// Traced from cMajorMusic: cadences are the key's resolutions over 5, one more than the 4 in all,
// and C minor expects none although 3 land on C, since minorResolutions[C] is 0. Chord evidence is
// a share of the 100 hops in the key's mode: A minor's tonic is minorHops[A] = 15, its dominant
// the major E at 5, its subdominant the minor D at 10, and G's dominant D has only minor hops, so
// 0. The bass on C is 3 of 4.
INSTANTIATE_TEST_SUITE_P (
    CMajorMusic, EvidencePerKey,
    ::testing::Values (EvidenceCase {"C: 3 of 4 resolutions, and one more counted", kCMajorKey, kCadences,
                                     3.0 / 5.0},
                       EvidenceCase {"A minor: the one E-Am", kAMinorKey, kCadences, 1.0 / 5.0},
                       EvidenceCase {"C minor: a cadence onto C major is none", kCMinorKey, kCadences, 0.0},
                       EvidenceCase {"G: nothing resolved to G", kGMajorKey, kCadences, 0.0},
                       EvidenceCase {"C: the C chord", kCMajorKey, kTonicChord, 0.4},
                       EvidenceCase {"A minor: the A minor chord", kAMinorKey, kTonicChord, 0.15},
                       EvidenceCase {"C minor: no C minor chord", kCMinorKey, kTonicChord, 0.0},
                       EvidenceCase {"C: the G chord", kCMajorKey, kDominantChord, 0.2},
                       EvidenceCase {"C minor: the same G chord", kCMinorKey, kDominantChord, 0.2},
                       EvidenceCase {"A minor: the E major chord", kAMinorKey, kDominantChord, 0.05},
                       EvidenceCase {"G: no D chord", kGMajorKey, kDominantChord, 0.0},
                       EvidenceCase {"C: the F chord", kCMajorKey, kSubdominantChord, 0.1},
                       EvidenceCase {"A minor: the D minor chord", kAMinorKey, kSubdominantChord, 0.1},
                       EvidenceCase {"G: the C chord", kGMajorKey, kSubdominantChord, 0.4},
                       EvidenceCase {"C: three quarters of the bass", kCMajorKey, kBassOnTonic, 0.75},
                       EvidenceCase {"G: a quarter", kGMajorKey, kBassOnTonic, 0.25},
                       EvidenceCase {"A minor: none", kAMinorKey, kBassOnTonic, 0.0},
                       EvidenceCase {"a major key", kCMajorKey, kMinorMode, 0.0},
                       EvidenceCase {"a minor key", kAMinorKey, kMinorMode, 1.0}));

// The three fit kinds must equal keyCorrelation of the matching summary field for every key.
TEST (KeyEvidence, theFitsAreTheProfileCorrelationsOfPitchClassesBassAndOpening)
{
	const MusicSummary m = cMajorMusic ();
	const EvidenceTable e = keyEvidence (m);
	for (int32_t k = 0; k < kKeyCount; ++k)
	{
		EXPECT_DOUBLE_EQ (e[k][kProfileFit], keyCorrelation (m.pitchClasses, k)) << k;
		EXPECT_DOUBLE_EQ (e[k][kBassFit], keyCorrelation (m.bass, k)) << k;
		EXPECT_DOUBLE_EQ (e[k][kOpeningFit], keyCorrelation (m.opening, k)) << k;
	}
	EXPECT_GT (e[kCMajorKey][kProfileFit], e[kAMinorKey][kProfileFit]);
	EXPECT_GT (e[kCMajorKey][kOpeningFit], e[kGMajorKey][kOpeningFit]);
}

TEST (KeyEvidence, silenceSaysNothingButTheMode)
{
	// An empty summary must give 0, not NaN, in every share whose total is zero, while the
	// minor-mode cell depends on the key alone and stays 1 for each minor key.
	const EvidenceTable e = keyEvidence (MusicSummary {});
	for (int32_t k = 0; k < kKeyCount; ++k)
		for (int kind = 0; kind < kEvidenceKinds; ++kind)
			EXPECT_EQ (e[k][kind], kind == kMinorMode && keyIndexIsMinor (k) ? 1.0 : 0.0)
			    << "key " << k << ", kind " << kind;
}

TEST (KeyScores, eachKeysScoreIsItsEvidenceWeighted)
{
	const EvidenceTable e = keyEvidence (cMajorMusic ());
	for (int kind = 0; kind < kEvidenceKinds; ++kind)
	{
		// Weighting one kind by 2 and every other by 0 isolates it, so each score must be exactly
		// twice that kind's evidence.
		KeyEvidence only {};
		only[kind] = 2.0;
		const KeyScores scores = scoreKeys (e, only);
		for (int32_t k = 0; k < kKeyCount; ++k)
			EXPECT_DOUBLE_EQ (scores[k], 2.0 * e[k][kind]) << "key " << k << ", kind " << kind;
	}
	// The expected sum ties the weights by position to profile fit, bass on tonic and cadences,
	// and ties the last weight to minor mode, which adds -1 because A minor's minor-mode evidence
	// is 1.
	const KeyScores mixed = scoreKeys (e, {1.0, 0.0, 0.5, 2.0, 0.0, 0.0, 0.0, 0.0, -1.0});
	EXPECT_DOUBLE_EQ (mixed[kAMinorKey], e[kAMinorKey][kProfileFit] + 0.5 * e[kAMinorKey][kBassOnTonic] +
	                                         2.0 * e[kAMinorKey][kCadences] - 1.0);
}

struct BestCase
{
	std::string what;
	std::vector<std::pair<int32_t, double>> scores; // all others 0
	int32_t expected;
};

class BestScore : public ::testing::TestWithParam<BestCase>
{
};

TEST_P (BestScore, isTheHighestAndTiesGoToTheLowerIndex)
{
	const BestCase& c = GetParam ();
	KeyScores scores {};
	for (const auto& [k, v] : c.scores)
		scores[k] = v;
	EXPECT_EQ (bestScoringKey (scores), c.expected) << c.what;
}

// In "all below zero", key 0 scores -1 and key 23 scores -0.5, while every other key scores 0, so
// the lowest of those tied at 0, key 1, wins.
INSTANTIATE_TEST_SUITE_P (Keys, BestScore,
                          ::testing::Values (BestCase {"one above the rest", {{5, 1.0}}, 5},
                                             BestCase {"a tie", {{7, 2.0}, {3, 2.0}}, 3},
                                             BestCase {"all below zero", {{0, -1.0}, {23, -0.5}}, 1},
                                             BestCase {"the last key", {{23, 0.1}}, 23}));

struct ModelCase
{
	std::string what;
	MusicSummary music;
	int32_t expected;
};

class FittedModel : public ::testing::TestWithParam<ModelCase>
{
};

// The fitted table reads plain music as a listener would: whatever it fitted, it must not
// have turned any kind of evidence against its own key.
TEST_P (FittedModel, readsPlainMusicsKey)
{
	const ModelCase& c = GetParam ();
	EXPECT_EQ (bestScoringKey (scoreKeys (keyEvidence (c.music), kKeyWeights)), c.expected) << c.what;
}

// All chord evidence is cleared while pitch classes, bass and opening are kept, so the last two
// cases find the key without resolutions or chord hops.
MusicSummary withoutChords (MusicSummary m)
{
	m.chords = ChordEvidence {};
	return m;
}

// The case labels hold spaces, which gtest names may not, so each test is named by its index.
INSTANTIATE_TEST_SUITE_P (
    Music, FittedModel,
    ::testing::Values (ModelCase {"C major", cMajorMusic (), kCMajorKey},
                       ModelCase {"A minor", aMinorMusic (), kAMinorKey},
                       ModelCase {"C major, no chord heard yet", withoutChords (cMajorMusic ()), kCMajorKey},
                       ModelCase {"A minor, no chord heard yet", withoutChords (aMinorMusic ()), kAMinorKey}),
    [] (const ::testing::TestParamInfo<ModelCase>& param) { return std::to_string (param.index); });

} // namespace
} // namespace cadora
