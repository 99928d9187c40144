// A doubly complementary Butterworth crossover of odd order: two allpass branches A0 and A1,
// low = (A0 + A1) / 2 and high = (A0 - A1) / 2. The two bands add up to the allpass A0 (so a
// chain of splits reconstructs the input up to an allpass), their powers add up to one, and
// they are a quarter turn apart at every frequency, so any mix low + g high with 0 <= g <= 1
// is never quieter than the low band alone: no notch at the corner at any strength.
#pragma once

#include "dsp/allpass.h"

#include <array>

namespace cadora {

class ComplementarySplit
{
public:
	static constexpr int kMaxOrder = 7;

	struct Bands
	{
		float low;
		float high;
		float sum; // low + high, the branch A0 alone
	};

	// order 3, 5 or 7; corner in hertz, where both bands are 3 dB down.
	void design (double corner, double sampleRate, int order);
	void reset ();
	// Sets states below 1e-20 to zero, so a decaying tail never runs into denormals; false when a
	// state is no longer finite.
	bool flushTiny ();
	Bands process (float x)
	{
		float a0 = real.process (x);
		for (int i = 0; i < pairs0; ++i)
			a0 = branch0[i].process (a0);
		float a1 = x;
		for (int i = 0; i < pairs1; ++i)
			a1 = branch1[i].process (a1);
		return {0.5f * (a0 + a1), 0.5f * (a0 - a1), a0};
	}
	// A fresh copy of the real-pole section (its own state): at order 3 that is the whole branch A0,
	// the allpass that compensates the bands which do not pass through this split.
	FirstOrderAllpass realPoleAllpass () const;
	int order () const { return 1 + 2 * (pairs0 + pairs1); }

private:
	FirstOrderAllpass real; // the real pole: always in A0
	std::array<SecondOrderAllpass, (kMaxOrder - 1) / 4 + 1> branch0 {};
	std::array<SecondOrderAllpass, (kMaxOrder - 1) / 4 + 1> branch1 {};
	int pairs0 = 0;
	int pairs1 = 0;
};

} // namespace cadora
