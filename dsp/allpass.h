// First- and second-order digital allpass sections, designed from the poles of an analog
// Butterworth prototype by the bilinear transform at a corner frequency. Both keep their
// numerator the mirror of their denominator from the same stored coefficients, so they stay
// exactly allpass whatever the float rounding of those coefficients does to the corner.
#pragma once

namespace cadora {

// tan (pi f / rate): the prewarped corner of the bilinear transform, f clamped below Nyquist.
double prewarpedCorner (double frequency, double sampleRate);

// (c + z^-1) / (1 + c z^-1): the analog (1 - s) / (1 + s) at the corner.
struct FirstOrderAllpass
{
	float c = 0.0f;
	float state = 0.0f;

	void design (double prewarped);
	float process (float x)
	{
		const float y = c * x + state;
		state = x - c * y;
		return y;
	}
};

// (b2 + b1 z^-1 + z^-2) / (1 + b1 z^-1 + b2 z^-2): the analog (s^2 - 2as + 1) / (s^2 + 2as + 1)
// of a Butterworth pole pair with real part -a, at the corner.
struct SecondOrderAllpass
{
	float b1 = 0.0f;
	float b2 = 0.0f;
	float s1 = 0.0f;
	float s2 = 0.0f;

	void design (double prewarped, double a);
	float process (float x)
	{
		const float y = b2 * x + s1;
		s1 = b1 * (x - y) + s2;
		s2 = x - b2 * y;
		return y;
	}
};

} // namespace cadora
