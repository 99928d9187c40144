// Spectral transposition, first stage: the frame's peaks. Measures each bin's energy over
// the channels, smooths it across the bins, marks the bins that hold a transient (their
// energy jumped since the last frame) for as long as the window takes to pass over it, and
// takes as peaks the local maxima that stand above the smoothed energy and above what the
// window's sidelobes of a stronger maximum could put there; each peak gets its transposed
// position.
#pragma once

#include "dsp/spectralframe.h"
#include "dsp/spectralpeaks.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cadora {

class PeakFinder
{
public:
	// Sizes the state for fftSize/2 bins; `window` is the analysis window (time origin at
	// `origin`), whose sidelobes are not taken for peaks.
	void configure (std::size_t fftSize, std::size_t interval, const std::vector<float>& window,
	                std::size_t origin);
	// No bin holds a transient any more.
	void clearTransients ();
	// The frame's energies, transients (for a new spectrum) and peaks, from `channels` band
	// state arrays of fftSize/2 bins each (their inputEnergy is set here).
	void find (BandState* states, std::size_t channels, const FrameSettings& frame);

	// The peaks of the last frame that looked for them, ascending.
	const std::vector<SpectralPeak>& peaks () const { return peakList; }
	// Frames each bin still counts as part of a transient.
	const std::vector<uint8_t>& transients () const { return transient; }

private:
	void measureEnergies (BandState* states, std::size_t channels);
	void smoothEnergies ();
	void detectTransients ();
	void findPeaks (const BandState* states, std::size_t channels, const FrameSettings& frame);
	float peakPosition (const BandState* states, std::size_t channels, std::size_t k, bool newSpectrum) const;

	std::size_t bands = 0;
	std::size_t fftSize = 0;
	std::size_t interval = 0;
	std::vector<float> energy; // per bin, summed over channels
	std::vector<float> smoothedEnergy;
	std::vector<float> previousEnergy;  // per bin, summed over channels, one interval earlier
	std::vector<std::size_t> maxima;    // the frame's local maxima of energy, ascending
	std::vector<SpectralPeak> peakList; // capacity bands/2, reserved by configure
	std::vector<uint8_t> transient;     // per bin, frames it still counts as part of a transient
	uint8_t transientFrames = 0;        // frames the window takes to pass over a transient
	SidelobeGuard sidelobes;
};

} // namespace cadora
