// The chords of a chromagram, and where the music resolves: a major chord followed by the
// chord a fourth above it (the bass rising a fourth, the major third rising a semitone onto
// the new root) is heard as a dominant resolving to its tonic. Counting these hears what
// pitch-class profiles cannot: music that opens on its dominant fits the dominant's key
// until it cadences.
#pragma once

#include "keydetect/chromagram.h"

namespace cadora {

// What a chromagram's chords say about its key, per root (pitch class counted from A).
struct ChordEvidence
{
	// How often the music resolved from the major chord a fifth above onto a chord rooted
	// here, and how many of those resolutions landed on the minor chord (V to i).
	PitchClassLevels resolutions {};
	PitchClassLevels minorResolutions {};
	// Hops whose chord is the major or the minor triad on this root.
	PitchClassLevels majorHops {};
	PitchClassLevels minorHops {};
};

// The evidence of the chromagram's hops from `firstHop` on. All zero for silence; no
// resolution for a single chord.
ChordEvidence chordEvidence (const Chromagram& chroma, size_t firstHop = 0);

} // namespace cadora
