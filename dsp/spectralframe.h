// What the four stages of spectral transposition share about one frame: each channel's
// state at every bin, carried from frame to frame, each channel's target at every output
// bin, the spectral peaks and the bin map. The stages (peakfinder, binmap,
// phasereconstruction, lobeexchange) each keep their own working state; SpectralTransposition
// owns the band states and runs them in order.
#pragma once

#include "dsp/complexfloat.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace cadora {

// One channel's state at one bin, carried from frame to frame.
struct BandState
{
	ComplexF input;     // this frame's analysed input
	ComplexF prevInput; // the previous frame's input (one interval earlier)
	ComplexF output;    // previous output, then the prediction, then this frame's output
	float inputEnergy;  // |input|^2
};

// One channel's target at one output bin.
struct BandPrediction
{
	float energy;   // energy the output bin should have
	ComplexF input; // input spectrum read at the bin's mapped position
};

struct SpectralPeak
{
	float inputBin;
	float outputBin;
	bool steady; // not part of a transient: the bins around it move with it rigidly
};

struct BinMapPoint
{
	float inputBin; // fractional input bin this output bin draws from
	float freqGrad; // slope of inputBin against the output bin (energy weight)
};

// What the transposer tells the spectral stage about the current frame.
struct FrameSettings
{
	bool newSpectrum;
	bool mapActive;
	float timeFactor;
	float transposeFactor;
};

namespace spectral {

constexpr float kTiny = 1e-15f;
constexpr ComplexF kZero {0.0f, 0.0f};

// The bin nearest to fractional bin x, within 0 .. bands - 1.
inline std::size_t nearestBin (float x, std::size_t bands)
{
	if (!(x > 0.0f))
		return 0;
	return std::min (static_cast<std::size_t> (x + 0.5f), bands - 1);
}

} // namespace spectral

} // namespace cadora
