/*
 * Checks chordEvidence, which reads a Chromagram hop by hop and reports per root, counted from A,
 * how many dominant-to-tonic resolutions land there (in all, and onto minor chords) and how many
 * hops each major or minor chord held. Each test builds a chromagram from root-position chords
 * held for a number of hops, setting one band to 1 for each MIDI note. The counts are compared
 * exactly. The optional second argument is the first hop read.
 */
#include "keydetect/resolutions.h"

#include "keydetect/keymodel.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace cadora {
namespace {

// Pitch classes counted from A, as the chromagram counts them.
constexpr int kA = 0;
constexpr int kC = 3;
constexpr int kE = 7;

// One hop of the chromagram sounding these MIDI notes (A1 = 33 is the lowest band).
BandLevels hopOf (const std::vector<int>& notes)
{
	BandLevels bands {};
	for (const int note : notes)
		bands[note - 33] = 1.0;
	return bands;
}

// Root-position chords, the bass an octave or two below the rest.
const std::vector<int> kEMajor = {40, 64, 68, 71};
const std::vector<int> kAMinor = {45, 69, 72, 76};
const std::vector<int> kEMinor = {40, 64, 67, 71};
const std::vector<int> kFMajor = {41, 65, 69, 72};
// The seventh, F4, sits below the upper G, and the bass stays on G2.
const std::vector<int> kGSeventh = {43, 65, 67, 71, 74};
const std::vector<int> kCMajor = {48, 64, 67, 72};
const std::vector<int> kSilence = {};

struct ResolutionCase
{
	std::string name;
	std::vector<std::pair<std::vector<int>, int>> chords; // each chord and its number of hops
	std::vector<std::pair<int, double>> expected;         // roots with resolutions; all others 0
};

class ResolutionCount : public ::testing::TestWithParam<ResolutionCase>
{
};

TEST_P (ResolutionCount, countsDominantsResolvingOntoTheirTonic)
{
	const ResolutionCase& c = GetParam ();
	Chromagram chroma;
	for (const auto& [notes, hops] : c.chords)
		for (int h = 0; h < hops; ++h)
			chroma.appendHop (hopOf (notes));
	PitchClassLevels expected {};
	for (const auto& [root, count] : c.expected)
		expected[root] = count;
	const PitchClassLevels into = chordEvidence (chroma).resolutions;
	for (int root = 0; root < kBandsPerOctave; ++root)
		EXPECT_EQ (into[root], expected[root]) << c.name << ", root " << root;
}

// E major then A minor, six hops each, counts once on A; a single hop of A minor between two E
// majors counts nothing; two returns from G7 to C count 2.
INSTANTIATE_TEST_SUITE_P (
    Resolutions, ResolutionCount,
    ::testing::Values (
        ResolutionCase {"V to i", {{kEMajor, 6}, {kAMinor, 6}}, {{kA, 1}}},
        ResolutionCase {"V7 to I", {{kGSeventh, 6}, {kCMajor, 6}}, {{kC, 1}}},
        ResolutionCase {"each return counts",
                        {{kGSeventh, 5}, {kCMajor, 5}, {kGSeventh, 5}, {kCMajor, 5}},
                        {{kC, 2}}},
        ResolutionCase {"up a fifth is no resolution", {{kAMinor, 6}, {kEMajor, 6}}, {}},
        ResolutionCase {"a minor chord is no dominant", {{kEMinor, 6}, {kAMinor, 6}}, {}},
        ResolutionCase {"up a semitone is no resolution", {{kEMajor, 6}, {kFMajor, 6}}, {}},
        ResolutionCase {"a passing chord is not heard", {{kEMajor, 6}, {kAMinor, 1}, {kEMajor, 6}}, {}},
        ResolutionCase {"silence resolves nowhere", {{kSilence, 10}}, {}}),
    [] (const ::testing::TestParamInfo<ResolutionCase>& param) {
	    // gtest names may hold only letters, digits and underscores, so every other character
	    // becomes an underscore, turning "V to i" into V_to_i.
	    std::string name;
	    for (const char ch : param.param.name)
		    name += std::isalnum (static_cast<unsigned char> (ch)) ? ch : '_';
	    return name;
    });

Chromagram chromagramOf (const std::vector<std::pair<std::vector<int>, int>>& chords)
{
	Chromagram chroma;
	for (const auto& [notes, hops] : chords)
		for (int h = 0; h < hops; ++h)
			chroma.appendHop (hopOf (notes));
	return chroma;
}

TEST (ChordEvidence, aResolutionOntoAMinorChordCountsAsVToI)
{
	// A resolution onto A minor counts in both fields, while the one from G7 onto C major counts
	// only in resolutions.
	const ChordEvidence toMinor = chordEvidence (chromagramOf ({{kEMajor, 6}, {kAMinor, 6}}));
	EXPECT_EQ (toMinor.resolutions[kA], 1.0);
	EXPECT_EQ (toMinor.minorResolutions[kA], 1.0);

	const ChordEvidence toMajor = chordEvidence (chromagramOf ({{kGSeventh, 6}, {kCMajor, 6}}));
	EXPECT_EQ (toMajor.resolutions[kC], 1.0);
	EXPECT_EQ (toMajor.minorResolutions[kC], 0.0);
}

TEST (ChordEvidence, countsTheHopsOfEachChord)
{
	const ChordEvidence e = chordEvidence (chromagramOf ({{kEMajor, 6}, {kAMinor, 4}}));
	// The sum of 10 requires every hop to go to one of the two chords, while the lower bounds let
	// the change between them fall up to one hop early or late.
	EXPECT_EQ (e.majorHops[kE] + e.minorHops[kA], 10.0);
	EXPECT_GE (e.majorHops[kE], 5.0);
	EXPECT_GE (e.minorHops[kA], 3.0);
	EXPECT_EQ (e.majorHops[kA] + e.minorHops[kE], 0.0);

	// Silence yields no chord, so every root's hop count stays 0.
	const ChordEvidence silence = chordEvidence (chromagramOf ({{kSilence, 10}}));
	for (int root = 0; root < kBandsPerOctave; ++root)
		EXPECT_EQ (silence.majorHops[root] + silence.minorHops[root], 0.0) << root;
}

// Only the hops from the first one asked for count: the newest part of a window.
TEST (ChordEvidence, countsFromTheFirstHopAskedFor)
{
	const Chromagram chroma = chromagramOf ({{kEMajor, 6}, {kAMinor, 6}, {kGSeventh, 6}, {kCMajor, 6}});
	const ChordEvidence all = chordEvidence (chroma);
	EXPECT_EQ (all.resolutions[kA], 1.0);
	EXPECT_EQ (all.resolutions[kC], 1.0);

	// Starting at hop 12 skips the E major and A minor stretches (6 + 6 hops), so only the G7 to C
	// resolution remains; starting at hops() reads nothing.
	const ChordEvidence newest = chordEvidence (chroma, 12);
	EXPECT_EQ (newest.resolutions[kA], 0.0);
	EXPECT_EQ (newest.resolutions[kC], 1.0);
	EXPECT_EQ (newest.majorHops[kE] + newest.minorHops[kA], 0.0);
	EXPECT_EQ (chordEvidence (chroma, chroma.hops ()).majorHops[kC], 0.0);
}

} // namespace
} // namespace cadora
