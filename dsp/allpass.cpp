/*
 * Turns a corner frequency into its prewarped bilinear value and that into allpass coefficients;
 * each design clears the section's state.
 */
#include "dsp/allpass.h"

#include "dsp/mathconstants.h"

#include <algorithm>
#include <cmath>

namespace cadora {

double prewarpedCorner (double frequency, double sampleRate)
{
	const double nyquistGuard = 0.45 * sampleRate; // keeps tan () finite and the pole inside
	return std::tan (kPi * std::clamp (frequency, 1.0, nyquistGuard) / sampleRate);
}

void FirstOrderAllpass::design (double k)
{
	// At k = 1 (corner at a quarter of the rate) c is 0 and the section is a one-sample delay.
	c = static_cast<float> ((k - 1.0) / (k + 1.0));
	state = 0.0f;
}

void SecondOrderAllpass::design (double k, double a)
{
	const double d0 = 1.0 + 2.0 * a * k + k * k;
	b1 = static_cast<float> ((2.0 * k * k - 2.0) / d0);
	b2 = static_cast<float> ((1.0 - 2.0 * a * k + k * k) / d0);
	s1 = s2 = 0.0f;
}

} // namespace cadora
