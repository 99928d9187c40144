// The key model: what a stretch of music says for each of the 24 keys, a few numbers per
// key, and one table of weights (keyweights.h) that turns them into one score per key.
// The best-scoring key is the music's key.
#pragma once

#include "keydetect/chromagram.h"
#include "keydetect/keymodel.h"
#include "keydetect/resolutions.h"

#include <array>
#include <cstdint>

namespace cadora {

// The kinds of evidence for one key, each a number about as large as 1 for a key the
// music is clearly in.
enum EvidenceKind
{
	kProfileFit,       // correlation of the pitch classes with the key's tone profile, -1..1
	kBassFit,          // the same for the lowest two octaves alone
	kBassOnTonic,      // share of the lowest two octaves' level on the tonic
	kCadences,         // share of the dominant-to-tonic resolutions that land on the tonic chord
	kTonicChord,       // share of the chords heard that are the tonic triad (major or minor)
	kDominantChord,    // share of the chords heard that are the major triad on the fifth
	kSubdominantChord, // share of the chords heard that are the triad on the fourth, in the key's mode
	kOpeningFit,       // correlation of the opening 1.5 s with the key's tone profile
	kMinorMode,        // 1 for a minor key, 0 for a major one: how much likelier minor is
	kEvidenceKinds
};

using KeyEvidence = std::array<double, kEvidenceKinds>;
using EvidenceTable = std::array<KeyEvidence, kKeyCount>;

// What the music summarised here says for each key. `pitchClasses`, `bass` and `opening`
// are pitch-class levels counted from A (the opening all zero when unknown); flat levels
// (silence) fit no key.
struct MusicSummary
{
	PitchClassLevels pitchClasses {};
	PitchClassLevels bass {};
	PitchClassLevels opening {};
	ChordEvidence chords;
};

EvidenceTable keyEvidence (const MusicSummary& music);

// Every key's score: its evidence weighted by `weights` and summed.
KeyScores scoreKeys (const EvidenceTable& evidence, const KeyEvidence& weights);

// The key with the best score; ties go to the lower index.
int32_t bestScoringKey (const KeyScores& scores);

} // namespace cadora
