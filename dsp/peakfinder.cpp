#include "dsp/peakfinder.h"

#include <algorithm>
#include <cmath>

namespace cadora {
namespace {

// A bin whose energy rose since the last frame by more than this share of the smoothed energy
// around it starts a transient. Relative to the neighbourhood rather than to the bin's own
// earlier energy, so that the slow beating of two close partials (a bin between them passing
// through a null) does not count.
constexpr float kTransientRise = 0.5f;

} // namespace

void PeakFinder::configure (std::size_t size, std::size_t hop, const std::vector<float>& window,
                            std::size_t origin)
{
	fftSize = size;
	bands = size / 2;
	interval = hop;
	// A transient stays inside the window for as many frames as it takes the window to pass over it.
	transientFrames = static_cast<uint8_t> (std::min<std::size_t> ((window.size () + hop - 1) / hop, 255));
	sidelobes.configure (window, origin, size);
	energy.assign (bands, 0.0f);
	smoothedEnergy.assign (bands, 0.0f);
	previousEnergy.assign (bands, 0.0f);
	maxima.assign (bands, 0);
	peakList.clear ();
	peakList.reserve (bands / 2);
	transient.assign (bands, 0);
}

void PeakFinder::clearTransients ()
{
	std::fill (transient.begin (), transient.end (), uint8_t {0});
}

void PeakFinder::find (BandState* states, std::size_t channels, const FrameSettings& frame)
{
	measureEnergies (states, channels);
	smoothEnergies ();
	if (frame.newSpectrum)
		detectTransients ();
	findPeaks (states, channels, frame);
}

// Also the energy one interval earlier, for telling transients.
void PeakFinder::measureEnergies (BandState* states, std::size_t channels)
{
	std::fill (energy.begin (), energy.end (), 0.0f);
	std::fill (previousEnergy.begin (), previousEnergy.end (), 0.0f);
	for (std::size_t c = 0; c < channels; ++c)
	{
		BandState* s = states + c * bands;
		for (std::size_t b = 0; b < bands; ++b)
		{
			s[b].inputEnergy = squaredMagnitude (s[b].input);
			energy[b] += s[b].inputEnergy;
			previousEnergy[b] += squaredMagnitude (s[b].prevInput);
		}
	}
	smoothedEnergy = energy;
}

// Two backward-then-forward passes of a one-pole smoother across the bins.
void PeakFinder::smoothEnergies ()
{
	const float ratio = static_cast<float> (fftSize) / static_cast<float> (interval);
	const float a = 1.0f / (1.0f + 0.5f * ratio);
	float smoothing = 0.0f;
	for (int round = 0; round < 2; ++round)
	{
		for (std::size_t b = bands; b-- > 0;)
		{
			smoothing = smoothing + (smoothedEnergy[b] - smoothing) * a;
			smoothedEnergy[b] = smoothing;
		}
		for (std::size_t b = 0; b < bands; ++b)
		{
			smoothing = smoothing + (smoothedEnergy[b] - smoothing) * a;
			smoothedEnergy[b] = smoothing;
		}
	}
}

// A bin whose energy jumped since the last frame holds a transient for as long as the window
// takes to pass over it.
void PeakFinder::detectTransients ()
{
	for (std::size_t b = 0; b < bands; ++b)
	{
		if (energy[b] - previousEnergy[b] > kTransientRise * smoothedEnergy[b])
			transient[b] = transientFrames;
		else if (transient[b] > 0)
			--transient[b];
	}
}

// A peak is a local maximum of the energy that stands above the smoothed energy and above what
// the window's sidelobes of a stronger maximum could put there; it moves to its transposed
// frequency.
void PeakFinder::findPeaks (const BandState* states, std::size_t channels, const FrameSettings& frame)
{
	peakList.clear ();
	std::size_t count = 0;
	for (std::size_t k = 0; k < bands; ++k)
		if ((k == 0 || energy[k] > energy[k - 1]) && (k + 1 == bands || !(energy[k + 1] > energy[k])))
			maxima[count++] = k;
	const float n = static_cast<float> (fftSize);
	const float loudest = *std::max_element (energy.begin (), energy.end ());
	for (std::size_t i = 0; i < count; ++i)
	{
		const std::size_t k = maxima[i];
		if (!(energy[k] > smoothedEnergy[k]) ||
		    sidelobes.isSidelobe (energy.data (), maxima.data (), count, i, loudest))
			continue;
		const float inputBin = peakPosition (states, channels, k, frame.newSpectrum);
		const float f = (inputBin + 0.5f) / n;
		peakList.push_back ({inputBin, f * frame.transposeFactor * n - 0.5f, transient[k] == 0});
	}
}

// Fractional bin of the partial whose strongest bin is k: from the phase advance since the last
// frame where there is one, otherwise from the shape of the energies around k.
float PeakFinder::peakPosition (const BandState* states, std::size_t channels, std::size_t k,
                                bool newSpectrum) const
{
	if (newSpectrum)
	{
		ComplexF advance = spectral::kZero;
		for (std::size_t c = 0; c < channels; ++c)
		{
			const BandState& s = states[c * bands + k];
			advance = advance + s.input * conj (s.prevInput);
		}
		float offset;
		if (offsetFromPhaseAdvance (advance, energy[k], k, interval, fftSize, offset))
			return static_cast<float> (k) + offset;
	}
	const float below = k > 0 ? energy[k - 1] : 0.0f;
	const float above = k + 1 < bands ? energy[k + 1] : 0.0f;
	return static_cast<float> (k) + offsetFromMagnitudes (below, energy[k], above);
}

} // namespace cadora
