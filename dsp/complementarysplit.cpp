#include "dsp/complementarysplit.h"

#include "dsp/mathconstants.h"

#include <algorithm>
#include <cmath>

namespace cadora {

// The prototype's pole pairs lie at angles j pi / N from the negative real axis (real part
// -cos (j pi / N)); going outwards from the real pole they alternate between the branches,
// which is what makes (A0 + A1) / 2 the Butterworth low-pass.
void ComplementarySplit::design (double corner, double sampleRate, int requestedOrder)
{
	const int n = std::clamp (requestedOrder | 1, 3, kMaxOrder);
	const double k = prewarpedCorner (corner, sampleRate);
	real.design (k);
	pairs0 = pairs1 = 0;
	for (int j = 1; j <= (n - 1) / 2; ++j)
	{
		const double a = std::cos (j * kPi / n);
		if (j % 2 == 0)
			branch0[pairs0++].design (k, a);
		else
			branch1[pairs1++].design (k, a);
	}
}

void ComplementarySplit::reset ()
{
	real.state = 0.0f;
	for (auto& s : branch0)
		s.s1 = s.s2 = 0.0f;
	for (auto& s : branch1)
		s.s1 = s.s2 = 0.0f;
}

namespace {

bool flushState (float& v)
{
	if (std::fabs (v) < 1e-20f)
		v = 0.0f;
	return std::isfinite (v);
}

} // namespace

bool ComplementarySplit::flushTiny ()
{
	bool finite = flushState (real.state);
	for (auto& s : branch0)
		finite = flushState (s.s1) && flushState (s.s2) && finite;
	for (auto& s : branch1)
		finite = flushState (s.s1) && flushState (s.s2) && finite;
	return finite;
}

FirstOrderAllpass ComplementarySplit::realPoleAllpass () const
{
	FirstOrderAllpass copy = real;
	copy.state = 0.0f;
	return copy;
}

} // namespace cadora
