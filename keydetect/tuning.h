// The music's reference pitch, as its distance from A440 in semitones: recordings and
// karaoke tracks are often tuned some cents sharp or flat, and the chroma's semitone bands
// follow the music's own tuning so that its notes fall on band centres, not between two.
//
// Every spectral peak of an analysis frame votes with its distance from the nearest
// equal-tempered semitone, as an angle on a circle of one semitone, weighted by its
// magnitude; the direction of the votes' sum is the offset. Music exactly half a semitone
// away from A440 is as far from one semitone as from the next: its offset may come out as
// either +0.5 or -0.5.
#pragma once

#include <cstddef>

namespace cadora {

class TuningEstimate
{
public:
	// Adds the peaks of one frame's magnitude spectrum (bins 0..frameLength/2).
	void addFrame (const double* magnitudes, size_t frameLength, double sampleRate);
	// The offset from A440 in semitones, -0.5..0.5; 0 until enough peaks agree on one.
	double semitones () const;

private:
	double sumCos = 0.0;
	double sumSin = 0.0;
	double sumWeight = 0.0;
};

} // namespace cadora
