// Stereo test signals for the vocal remover and the crossover: sums of panned sines, their
// level at one frequency, and the largest step between neighbouring samples.
#pragma once

#include "dsp/mathconstants.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace cadora::stereosignal {

struct Tone
{
	double hz;
	float left;  // gain into the left channel
	float right; // gain into the right channel
};

struct Stereo
{
	std::vector<float> left, right;
};

inline Stereo tones (const std::vector<Tone>& parts, int n, double rate)
{
	Stereo s {std::vector<float> (n), std::vector<float> (n)};
	for (const Tone& t : parts)
		for (int i = 0; i < n; ++i)
		{
			const auto v = static_cast<float> (std::sin (kTwoPi * t.hz * i / rate + 0.1 * t.hz));
			s.left[i] += t.left * v;
			s.right[i] += t.right * v;
		}
	return s;
}

// Amplitude of the sine at `hz` in x[from, end), by projection on a Hann window.
inline double amplitudeAt (const std::vector<float>& x, int from, double hz, double rate)
{
	std::complex<double> sum;
	double weight = 0.0;
	const int n = static_cast<int> (x.size ()) - from;
	for (int i = 0; i < n; ++i)
	{
		const double w = 0.5 - 0.5 * std::cos (kTwoPi * i / n);
		sum += w * x[from + i] * std::polar (1.0, -kTwoPi * hz * (from + i) / rate);
		weight += w;
	}
	return 2.0 * std::abs (sum) / weight;
}

inline double decibels (double amplitude, double reference)
{
	return 20.0 * std::log10 ((amplitude + 1e-30) / (reference + 1e-30));
}

inline float largestStep (const std::vector<float>& x)
{
	float step = 0.0f;
	for (std::size_t i = 1; i < x.size (); ++i)
		step = std::max (step, std::fabs (x[i] - x[i - 1]));
	return step;
}

} // namespace cadora::stereosignal
