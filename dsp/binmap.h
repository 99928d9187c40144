// Spectral transposition, second stage: the bin map. For every output bin, the fractional
// input bin it draws from and how steeply that position moves (its energy weight), and the
// peak whose stretch of bins it belongs to. Each peak lands at its transposed position;
// between peaks the offset glides, around a steady peak it stays the peak's own so that the
// partial moves as a whole.
#pragma once

#include "dsp/spectralframe.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cadora {

class BinMap
{
public:
	void configure (std::size_t bands);
	// The map for this frame's peaks; without a transposition (or without peaks) every
	// output bin draws from its own input bin.
	void build (const std::vector<SpectralPeak>& peaks, bool mapActive);

	const std::vector<BinMapPoint>& points () const { return map; }
	// Per output bin, the index of the peak whose stretch it is in.
	const std::vector<uint32_t>& regions () const { return region; }

private:
	void mapBetweenPeaks (const SpectralPeak& p, const SpectralPeak& q, std::size_t index);

	std::size_t bands = 0;
	std::vector<BinMapPoint> map;
	std::vector<uint32_t> region;
};

} // namespace cadora
