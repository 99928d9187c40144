/*
 * Owns every channel's band states and, each frame, runs peaks, map, phases and lobe exchange on
 * them in that order, then moves the input into prevInput.
 */
#include "dsp/spectraltransposition.h"

#include <algorithm>

namespace cadora {
namespace {

// A band before any input: silent, with no history.
constexpr BandState kSilentBand {spectral::kZero, spectral::kZero, spectral::kZero, 0.0f};

} // namespace

void SpectralTransposition::configure (int channelCount, std::size_t size, std::size_t hop,
                                       const std::vector<float>& window, std::size_t origin)
{
	channels = static_cast<std::size_t> (std::max (channelCount, 0));
	bands = size / 2;
	reader.configure (window, origin, size, hop);
	peakFinder.configure (size, hop, window, origin);
	map.configure (bands);
	phases.configure (channels, size, hop);
	lobes.configure (channels, size, window, origin);
	states.assign (channels * bands, kSilentBand);
}

void SpectralTransposition::clearBandStates ()
{
	std::fill (states.begin (), states.end (), kSilentBand);
	// Without this, a transient marked before the clear would still tie bins together afterwards.
	peakFinder.clearTransients ();
}

void SpectralTransposition::process (const FrameSettings& frame)
{
	// Without the map, only the energies are set; the peaks and transients keep their last values.
	if (frame.mapActive)
		peakFinder.find (states.data (), channels, frame);
	else
		for (BandState& s : states)
			s.inputEnergy = squaredMagnitude (s.input);
	map.build (peakFinder.peaks (), frame.mapActive);
	phases.run (states.data (), map, peakFinder.transients (), reader, frame);
	lobes.run (states.data (), phases.predictions (0), peakFinder.peaks (), map, reader, frame.mapActive);
	// Only on a new spectrum, so a repeated frame keeps the same input pair.
	if (frame.newSpectrum)
		for (BandState& s : states)
			s.prevInput = s.input;
}

} // namespace cadora
