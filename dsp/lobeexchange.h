// Spectral transposition, fourth stage: the lobe exchange of close partials. Each bin is
// carried from frame to frame at one partial's offset, so whatever a close neighbour partial
// puts into a steady partial's stretch comes out moved by the wrong offset, and the
// neighbour's own lobe stops short at the stretch's edge. What is heard therefore puts the
// main lobes of close steady partials where each has moved: around every modelled partial a
// bin loses the partial as its own read holds it and gains the partial's lobe read at the
// partial's own offset. The band states keep their single offsets, so what each frame's
// phases follow is unchanged; only the heard spectrum differs.
#pragma once

#include "dsp/binmap.h"
#include "dsp/fractionalread.h"
#include "dsp/spectralframe.h"
#include "dsp/windowlobe.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cadora {

class LobeExchange
{
public:
	// Sizes the state for `channels` x fftSize/2 bins; `window` is the analysis window (time
	// origin at `origin`), whose main lobe a partial has.
	void configure (std::size_t channels, std::size_t fftSize, const std::vector<float>& window,
	                std::size_t origin);
	// This frame's heard spectrum from the band states' outputs and the predictions.
	void run (const BandState* states, const BandPrediction* predictions,
	          const std::vector<SpectralPeak>& peaks, const BinMap& map, const FractionalRead& reader,
	          bool mapActive);

	const ComplexF* heard (std::size_t channel) const { return heardSpectrum.data () + channel * bands; }

private:
	void placeLobe (const BandState* states, const BandPrediction* predictions, std::size_t count,
	                std::size_t i, std::size_t b, ComplexF moved, ComplexF held);
	bool estimatePartials (const BandState* states, const BandPrediction* predictions,
	                       const std::vector<SpectralPeak>& peaks, const std::vector<uint32_t>& region);
	void refineAmplitudes (const BandState* states, const std::vector<SpectralPeak>& peaks, std::size_t c);
	ComplexF lobeRead (const FractionalRead& reader, float x, const WindowLobe::AtBins& partial) const;
	ComplexF tapsOver (const WindowLobe::AtBins& partial, std::ptrdiff_t first,
	                   const FractionalRead::Taps& taps) const;

	std::size_t channels = 0;
	std::size_t bands = 0;
	std::vector<ComplexF> heardSpectrum; // channels x bands
	std::vector<ComplexF> amplitude;     // channels x peaks: each steady partial's C in C W(k - f)
	std::vector<ComplexF> turn;          // channels x peaks: output over input at the partial's bin
	std::vector<uint8_t> modelled;       // per peak: steady, with a turn to place its lobe by
	WindowLobe lobe;
};

} // namespace cadora
