#include "dsp/lobeexchange.h"

#include <algorithm>
#include <cmath>

namespace cadora {
namespace {

using spectral::kTiny;
using spectral::kZero;

// Output bins either side of a steady partial whose reads are corrected for it: its main lobe and
// the nearer sidelobes, which still hold -40 to -47 dB 5 to 8 bins out (on a close chord, reaching
// 12 rather than 4 bins takes the worst residual from -44.7 to -48.0 dB).
constexpr std::size_t kLobeReach = 12;
// Reads this close share their taps closely enough to be taken as one (bins).
constexpr float kSameRead = 1e-4f;

} // namespace

void LobeExchange::configure (std::size_t channelCount, std::size_t fftSize, const std::vector<float>& window,
                              std::size_t origin)
{
	channels = channelCount;
	bands = fftSize / 2;
	lobe.configure (window, origin, fftSize);
	heardSpectrum.assign (channels * bands, kZero);
	amplitude.assign (channels * (bands / 2), kZero);
	turn.assign (channels * (bands / 2), kZero);
	modelled.assign (bands / 2, 0);
}

// What the read at fractional input bin x holds of a partial of unit amplitude, given its lobe.
ComplexF LobeExchange::lobeRead (const FractionalRead& reader, float x,
                                 const WindowLobe::AtBins& partial) const
{
	const BinRead r = resolveRead (reader, x, static_cast<std::ptrdiff_t> (bands));
	return r.silent ? kZero : tapsOver (partial, r.first, r.taps);
}

// Taps applied to a partial's lobe from bin `first` on; bins outside the range read zero.
ComplexF LobeExchange::tapsOver (const WindowLobe::AtBins& partial, std::ptrdiff_t first,
                                 const FractionalRead::Taps& taps) const
{
	const auto count = static_cast<std::ptrdiff_t> (bands);
	ComplexF sum = kZero;
	for (std::size_t j = 0; j < FractionalRead::kTaps; ++j)
	{
		const std::ptrdiff_t k = first + static_cast<std::ptrdiff_t> (j);
		if (k >= 0 && k < count)
			sum = sum + partial[k] * taps[j];
	}
	return sum;
}

// Amplitude of every steady partial by least squares over the bins nearest it, less what its
// neighbours put there; and how the output at its own bin is turned against the input read there.
bool LobeExchange::estimatePartials (const BandState* states, const BandPrediction* predictions,
                                     const std::vector<SpectralPeak>& peaks,
                                     const std::vector<uint32_t>& region)
{
	bool any = false;
	const std::size_t count = peaks.size ();
	for (std::size_t i = 0; i < count; ++i)
	{
		const SpectralPeak& p = peaks[i];
		const std::size_t k = spectral::nearestBin (p.outputBin, bands);
		modelled[i] = p.steady && region[k] == i;
		any = any || modelled[i];
		// A channel without the partial gets no turn: nothing of it is placed there.
		for (std::size_t c = 0; c < channels && modelled[i]; ++c)
		{
			const ComplexF out = states[c * bands + k].output, read = predictions[c * bands + k].input;
			const float outNorm = squaredMagnitude (out), readNorm = squaredMagnitude (read);
			turn[c * count + i] =
			    outNorm > kTiny && readNorm > kTiny
			        ? out * (1.0f / std::sqrt (outNorm)) * conj (read * (1.0f / std::sqrt (readNorm)))
			        : kZero;
		}
	}
	if (!any)
		return false;
	for (std::size_t c = 0; c < channels; ++c)
		for (int pass = 0; pass < 2; ++pass)
			refineAmplitudes (states, peaks, c);
	return true;
}

void LobeExchange::refineAmplitudes (const BandState* states, const std::vector<SpectralPeak>& peaks,
                                     std::size_t c)
{
	const std::size_t count = peaks.size ();
	const BandState* s = states + c * bands;
	ComplexF* a = amplitude.data () + c * count;
	for (std::size_t i = 0; i < count; ++i)
	{
		if (!modelled[i])
		{
			a[i] = kZero;
			continue;
		}
		const float f = peaks[i].inputBin;
		const std::size_t k = spectral::nearestBin (f, bands);
		ComplexF num = kZero;
		float den = 0.0f;
		for (std::size_t b = k > 0 ? k - 1 : 0; b <= k + 1 && b < bands; ++b)
		{
			ComplexF x = s[b].input;
			if (i > 0 && modelled[i - 1])
				x = x - a[i - 1] * lobe.at (static_cast<float> (b) - peaks[i - 1].inputBin);
			if (i + 1 < count && modelled[i + 1])
				x = x - a[i + 1] * lobe.at (static_cast<float> (b) - peaks[i + 1].inputBin);
			const ComplexF w = lobe.at (static_cast<float> (b) - f);
			num = num + conj (w) * x;
			den += squaredMagnitude (w);
		}
		a[i] = num * (1.0f / (den + kTiny));
	}
}

// Around each modelled partial, every bin of a modelled stretch loses what its read holds of that
// partial (as the bin's output turned the read) and gains the partial's lobe read where the
// partial's own offset would read it, turned as the partial's own bin is. In the partial's own
// flat stretch the two cancel; across a glide they restore the lobe the glide's reads and energy
// weights bend.
void LobeExchange::run (const BandState* states, const BandPrediction* predictions,
                        const std::vector<SpectralPeak>& peaks, const BinMap& map,
                        const FractionalRead& reader, bool mapActive)
{
	for (std::size_t i = 0; i < heardSpectrum.size (); ++i)
		heardSpectrum[i] = states[i].output;
	const std::vector<uint32_t>& region = map.regions ();
	if (!mapActive || peaks.empty () || !estimatePartials (states, predictions, peaks, region))
		return;
	const std::vector<BinMapPoint>& points = map.points ();
	const std::size_t count = peaks.size ();
	const auto bins = static_cast<std::ptrdiff_t> (bands);
	const auto reach = static_cast<std::ptrdiff_t> (kLobeReach);
	for (std::size_t i = 0; i < count; ++i)
	{
		if (!modelled[i])
			continue;
		const SpectralPeak& p = peaks[i];
		const float offset = p.inputBin - p.outputBin;
		const WindowLobe::AtBins partial = lobe.around (p.inputBin);
		const auto centre = static_cast<std::ptrdiff_t> (std::floor (p.outputBin));
		const std::ptrdiff_t begin = std::max (centre - reach, std::ptrdiff_t {0});
		const std::ptrdiff_t end = std::min (centre + reach + 1, bins);
		// At the partial's own offset every bin reads at the same fraction: one set of taps.
		const BinRead own = resolveRead (reader, static_cast<float> (centre) + offset, bins);
		for (std::ptrdiff_t b = begin; b < end; ++b)
		{
			const uint32_t r = region[b];
			if (!modelled[r])
				continue;
			const float at = static_cast<float> (b) + offset;
			ComplexF moved = kZero;
			if (own.silent)
				moved = lobeRead (reader, at, partial);
			else if (at > -1.0f && at < static_cast<float> (bands))
				moved = tapsOver (partial, own.first + (b - centre), own.taps);
			const float x = points[b].inputBin;
			const ComplexF held = std::fabs (x - at) < kSameRead ? moved : lobeRead (reader, x, partial);
			placeLobe (states, predictions, count, i, static_cast<std::size_t> (b), moved, held);
		}
	}
}

// In every channel, bin b gains partial i's lobe as `moved` reads it, turned as the partial's own
// bin is, and loses the partial as `held`, the bin's own read, holds it, turned as the bin is.
void LobeExchange::placeLobe (const BandState* states, const BandPrediction* predictions, std::size_t count,
                              std::size_t i, std::size_t b, ComplexF moved, ComplexF held)
{
	for (std::size_t c = 0; c < channels; ++c)
	{
		const std::size_t n = c * bands + b;
		const ComplexF read = predictions[n].input;
		const float norm = squaredMagnitude (read);
		const ComplexF a = amplitude[c * count + i];
		ComplexF change = turn[c * count + i] * a * moved;
		if (norm > kTiny)
			change = change - states[n].output * conj (read) * a * held * (1.0f / norm);
		heardSpectrum[n] = heardSpectrum[n] + change;
	}
}

} // namespace cadora
