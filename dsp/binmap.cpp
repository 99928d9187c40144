#include "dsp/binmap.h"

#include <algorithm>
#include <cmath>

namespace cadora {
namespace {

// Half-width, in output bins, of the stretch around a steady peak that keeps the peak's own
// offset: the window's main lobe reaches about 1.7 bins, and within it the spectrum is the
// partial's own, not something to stretch.
constexpr float kPeakFlat = 1.5f;

} // namespace

void BinMap::configure (std::size_t bandCount)
{
	bands = bandCount;
	map.assign (bands, BinMapPoint {0.0f, 1.0f});
	region.assign (bands, 0);
}

void BinMap::build (const std::vector<SpectralPeak>& peaks, bool mapActive)
{
	std::fill (region.begin (), region.end (), uint32_t {0});
	if (!mapActive || peaks.empty ())
	{
		for (std::size_t b = 0; b < bands; ++b)
			map[b] = {static_cast<float> (b), 1.0f};
		return;
	}
	const std::ptrdiff_t count = static_cast<std::ptrdiff_t> (bands);
	const SpectralPeak& first = peaks.front ();
	const std::ptrdiff_t firstEnd =
	    std::min (static_cast<std::ptrdiff_t> (std::ceil (first.outputBin)), count);
	for (std::ptrdiff_t b = 0; b < firstEnd; ++b)
		map[b] = {static_cast<float> (b) + first.inputBin - first.outputBin, 1.0f};
	for (std::size_t i = 0; i + 1 < peaks.size (); ++i)
		mapBetweenPeaks (peaks[i], peaks[i + 1], i);
	const SpectralPeak& last = peaks.back ();
	const auto lastIndex = static_cast<uint32_t> (peaks.size () - 1);
	const std::ptrdiff_t lastStart =
	    std::max (static_cast<std::ptrdiff_t> (std::trunc (last.outputBin)), std::ptrdiff_t {0});
	for (std::ptrdiff_t b = lastStart; b < count; ++b)
	{
		map[b] = {static_cast<float> (b) + last.inputBin - last.outputBin, 1.0f};
		region[b] = lastIndex;
	}
}

// Between two peaks the output-to-input offset glides along a smoothstep; freqGrad is its slope.
// Around a steady peak the offset stays the peak's own over its main lobe, but never beyond
// halfway to the next peak in the input (farther out, the input holds more of the neighbour than
// of the peak), so that the partial moves as a whole; where two steady peaks are too close for
// any glide, the offset switches from one to the other where their stretches meet. Bins belong
// to the stretch of the peak whose offset they are nearer to.
void BinMap::mapBetweenPeaks (const SpectralPeak& p, const SpectralPeak& q, std::size_t index)
{
	const std::ptrdiff_t count = static_cast<std::ptrdiff_t> (bands);
	const float offset = p.inputBin - p.outputBin;
	const float d = (q.inputBin - q.outputBin) - offset;
	const float distance = q.outputBin - p.outputBin;
	const float own = std::min (kPeakFlat, 0.5f * (q.inputBin - p.inputBin));
	const float flatP = p.steady ? own : 0.0f;
	const float flatQ = q.steady ? own : 0.0f;
	const float glide = distance - flatP - flatQ;
	const float share = flatP + flatQ > 0.0f ? flatP / (flatP + flatQ) : 0.5f;
	const float glideStart = glide > 0.0f ? p.outputBin + flatP : p.outputBin + distance * share;
	const float boundary = glideStart + 0.5f * std::max (glide, 0.0f);
	const std::ptrdiff_t begin =
	    std::max (static_cast<std::ptrdiff_t> (std::ceil (p.outputBin)), std::ptrdiff_t {0});
	const std::ptrdiff_t end = std::min (static_cast<std::ptrdiff_t> (std::ceil (q.outputBin)), count);
	for (std::ptrdiff_t b = begin; b < end; ++b)
	{
		const float at = static_cast<float> (b);
		region[b] = static_cast<uint32_t> (at < boundary ? index : index + 1);
		if (!(glide > 0.0f))
		{
			map[b] = {at + offset + (at < glideStart ? 0.0f : d), 1.0f};
			continue;
		}
		const float t = std::clamp ((at - glideStart) / glide, 0.0f, 1.0f);
		map[b].inputBin = at + offset + d * t * t * (3.0f - 2.0f * t);
		map[b].freqGrad = 1.0f + 6.0f * t * (1.0f - t) * d / glide;
	}
}

} // namespace cadora
