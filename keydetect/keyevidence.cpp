#include "keydetect/keyevidence.h"

#include "keydetect/keyprofiles.h"

#include <algorithm>

namespace cadora {
namespace {

// The dominant lies a fifth above the tonic; key index k has its tonic k / 2 semitones
// above A, the pitch classes' origin.
constexpr int kFifth = 7;
constexpr int kFourth = 5;

double sum (const PitchClassLevels& levels)
{
	double total = 0.0;
	for (const double v : levels)
		total += v;
	return total;
}

// What the chords' shares are counted against: all resolutions, and all hops with a chord
// (at least one).
struct ChordTotals
{
	double resolutions = 0.0;
	double hops = 0.0;
};

// Evidence of the chords for a key with this tonic and mode.
void addChordEvidence (const ChordEvidence& chords, const ChordTotals& totals, int tonic, bool minor,
                       KeyEvidence& e)
{
	const double onTonic =
	    minor ? chords.minorResolutions[tonic] : chords.resolutions[tonic] - chords.minorResolutions[tonic];
	// One resolution counts for less than a half while it is the only one heard.
	e[kCadences] = onTonic / (totals.resolutions + 1.0);
	const double hops = totals.hops;
	e[kTonicChord] = (minor ? chords.minorHops[tonic] : chords.majorHops[tonic]) / hops;
	e[kDominantChord] = chords.majorHops[(tonic + kFifth) % kBandsPerOctave] / hops;
	const int fourth = (tonic + kFourth) % kBandsPerOctave;
	e[kSubdominantChord] = (minor ? chords.minorHops[fourth] : chords.majorHops[fourth]) / hops;
}

} // namespace

EvidenceTable keyEvidence (const MusicSummary& music)
{
	const ChordEvidence& chords = music.chords;
	const ChordTotals totals {sum (chords.resolutions),
	                          std::max (1.0, sum (chords.majorHops) + sum (chords.minorHops))};
	const double bass = std::max (sum (music.bass), 1e-12);
	EvidenceTable table {};
	for (int32_t k = 0; k < kKeyCount; ++k)
	{
		KeyEvidence& e = table[k];
		const bool minor = keyIndexIsMinor (k);
		e[kProfileFit] = keyCorrelation (music.pitchClasses, k);
		e[kBassFit] = keyCorrelation (music.bass, k);
		e[kBassOnTonic] = music.bass[k / 2] / bass;
		e[kOpeningFit] = keyCorrelation (music.opening, k);
		e[kMinorMode] = minor ? 1.0 : 0.0;
		addChordEvidence (chords, totals, k / 2, minor, e);
	}
	return table;
}

KeyScores scoreKeys (const EvidenceTable& evidence, const KeyEvidence& weights)
{
	KeyScores scores {};
	for (int32_t k = 0; k < kKeyCount; ++k)
		for (int i = 0; i < kEvidenceKinds; ++i)
			scores[k] += weights[i] * evidence[k][i];
	return scores;
}

int32_t bestScoringKey (const KeyScores& scores)
{
	return static_cast<int32_t> (std::max_element (scores.begin (), scores.end ()) - scores.begin ());
}

} // namespace cadora
