// Spectral transposition of one frame: moves every spectral peak to its transposed
// frequency, stretches the bins between peaks, and rebuilds phases from the neighbouring
// bins and the previous frame, keeping each channel's phase relation to the loudest one.
// A steady partial keeps the phase relations within its own stretch of bins; a transient (a bin
// whose energy has just risen) ties all neighbours together, so that a click stays a click.
// Each bin is carried from frame to frame at one partial's offset; what is heard also puts the
// lobes of close steady partials, which spill into each other's stretches, where each has moved.
// Four stages in this order, each with its own state: the peaks (peakfinder.h), the bin map
// (binmap.h), the phases (phasereconstruction.h) and the lobe exchange (lobeexchange.h).
#pragma once

#include "dsp/binmap.h"
#include "dsp/fractionalread.h"
#include "dsp/lobeexchange.h"
#include "dsp/peakfinder.h"
#include "dsp/phasereconstruction.h"
#include "dsp/spectralframe.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cadora {

class SpectralTransposition
{
public:
	// The random source of phase reconstruction starts from a fixed seed until this is called.
	void seedRandom (uint32_t seed) { phases.seedRandom (seed); }

	// Sizes the state for `channels` x fftSize/2 bins and zeroes the band states; `window` is the
	// analysis window (time origin at `origin`), whose sidelobes are not taken for peaks.
	void configure (int channels, std::size_t fftSize, std::size_t interval, const std::vector<float>& window,
	                std::size_t origin);
	// Zeroes input, prevInput, output and inputEnergy of every band state.
	void clearBandStates ();
	// Turns the band states' inputs into this frame's outputs.
	void process (const FrameSettings& frame);

	BandState* bandStates (int channel)
	{
		return states.data () + static_cast<std::size_t> (channel) * bands;
	}
	const BandState* bandStates (int channel) const
	{
		return states.data () + static_cast<std::size_t> (channel) * bands;
	}
	const BandPrediction* predictions (int channel) const
	{
		return phases.predictions (static_cast<std::size_t> (channel));
	}
	// This frame's output as it is to be heard: the band states' outputs, with the main lobes of
	// close steady partials put where each partial has moved (the states keep one offset per bin).
	const ComplexF* heard (int channel) const { return lobes.heard (static_cast<std::size_t> (channel)); }
	const std::vector<SpectralPeak>& peaks () const { return peakFinder.peaks (); }
	const std::vector<BinMapPoint>& binMap () const { return map.points (); }

private:
	std::size_t channels = 0;
	std::size_t bands = 0;
	std::vector<BandState> states; // channels x bands
	FractionalRead reader;
	PeakFinder peakFinder;
	BinMap map;
	PhaseReconstruction phases;
	LobeExchange lobes;
};

} // namespace cadora
