// Spectral transposition, third stage: the phases. Each output bin is first predicted: turned
// by the phase through which the input at its mapped position moved since the last frame, and
// given the energy read there. Then, bin by bin upwards, the loudest channel's phase is
// rebuilt from its neighbours (finished below, predicted above), each turned by the input's
// phase step between the positions, and every other channel keeps its phase relation to the
// loudest one. A steady partial's bins follow only bins of the same peak; a transient follows
// all of them, so that a click stays a click.
#pragma once

#include "dsp/binmap.h"
#include "dsp/fractionalread.h"
#include "dsp/spectralframe.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace cadora {

class PhaseReconstruction
{
public:
	// Sizes the state for `channels` x fftSize/2 bins.
	void configure (std::size_t channels, std::size_t fftSize, std::size_t interval);
	// The random source of the neighbour distances drawn when the input advanced by less than
	// half an interval; a fixed seed until this is called.
	void seedRandom (uint32_t seed) { random.seed (seed); }

	// Turns the band states' outputs into this frame's outputs by the map, reading through
	// `reader`; `transients` are the peak finder's.
	void run (BandState* states, const BinMap& map, const std::vector<uint8_t>& transients,
	          const FractionalRead& reader, const FrameSettings& frame);

	const BandPrediction* predictions (std::size_t channel) const
	{
		return prediction.data () + channel * bands;
	}

private:
	// Reads of a channel's input below an output bin's mapped position x, at x - d and x - L d.
	struct LowerReads
	{
		ComplexF one;
		ComplexF span;
	};
	// The input reads phase reconstruction compares an output bin's position with: below it, and
	// below the positions of its upper neighbours one and L bins up.
	struct NeighbourReads
	{
		ComplexF lowerOne, lowerSpan, upperOne, upperSpan;
	};

	void computeTimeRotation (const BinMap& map);
	void predict (BandState* states, const BinMap& map, const FractionalRead& reader, bool newSpectrum,
	              float timeFactor);
	void reconstruct (BandState* states, const BinMap& map, const std::vector<uint8_t>& transients,
	                  const FractionalRead& reader, float timeFactor);
	NeighbourReads drawNeighbourReads (const BandState* s, const BinMap& map, const FractionalRead& reader,
	                                   std::size_t b, float t);
	void followLeader (BandState* states, std::size_t bin, std::size_t leader);
	ComplexF inputAt (const BandState* s, const FractionalRead& reader, float x) const;
	float drawOffset (float t);

	std::size_t channels = 0;
	std::size_t bands = 0;
	std::size_t fftSize = 0;
	std::size_t interval = 0;
	std::size_t span = 0;                   // L: bins whose phases turn by whole turns per interval
	std::vector<BandPrediction> prediction; // channels x bands
	std::vector<ComplexF> rotation;         // per bin, one interval's turn relative to its input position
	std::vector<std::size_t> leaders;       // per bin, the channel whose prediction is loudest
	std::vector<LowerReads> lowerReads;     // channels x bands, when the neighbour distances are fixed
	std::mt19937 random;
};

} // namespace cadora
