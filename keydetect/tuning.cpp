#include "keydetect/tuning.h"

#include "dsp/mathconstants.h"

#include <algorithm>
#include <cmath>

namespace cadora {
namespace {

// Peaks are read between these frequencies: below, a frame's bins are too coarse for
// cents; above, the analysis has low-passed the music away.
constexpr double kLowestPeakHz = 130.0;
constexpr double kHighestPeakHz = 1700.0;
// A peak counts when it reaches this share of the frame's strongest.
constexpr double kPeakShareOfStrongest = 0.05;
// The votes agree when their sum is at least this share of their weight (1 = all alike;
// the fractions of random peaks, as in noise, sum to little).
constexpr double kAgreement = 0.3;

// The peak's position between bins k - 1 and k + 1, from a parabola through the logarithms
// of the three magnitudes: a window's main lobe is close to a Gaussian, whose logarithm is
// a parabola.
double interpolatedBin (const double* m, size_t k)
{
	if (!(m[k - 1] > 0.0 && m[k + 1] > 0.0))
		return static_cast<double> (k);
	const double a = std::log (m[k - 1]);
	const double b = std::log (m[k]);
	const double c = std::log (m[k + 1]);
	const double curvature = a - 2.0 * b + c;
	if (!(curvature < 0.0))
		return static_cast<double> (k);
	return static_cast<double> (k) + 0.5 * (a - c) / curvature;
}

} // namespace

void TuningEstimate::addFrame (const double* magnitudes, size_t frameLength, double sampleRate)
{
	const double binHz = sampleRate / static_cast<double> (frameLength);
	const size_t first = std::max<size_t> (2, static_cast<size_t> (std::ceil (kLowestPeakHz / binHz)));
	const size_t last = std::min (frameLength / 2 - 1, static_cast<size_t> (kHighestPeakHz / binHz));
	double strongest = 0.0;
	for (size_t k = first; k <= last; ++k)
		strongest = std::max (strongest, magnitudes[k]);
	if (!(strongest > 0.0))
		return;
	const double floor = kPeakShareOfStrongest * strongest;
	for (size_t k = first; k <= last; ++k)
	{
		const double m = magnitudes[k];
		if (m < floor || m <= magnitudes[k - 1] || m < magnitudes[k + 1])
			continue;
		const double hz = interpolatedBin (magnitudes, k) * binHz;
		const double angle = kTwoPi * 12.0 * std::log2 (hz / 440.0);
		sumCos += m * std::cos (angle);
		sumSin += m * std::sin (angle);
		sumWeight += m;
	}
}

double TuningEstimate::semitones () const
{
	const double length = std::hypot (sumCos, sumSin);
	if (!(length >= kAgreement * sumWeight) || !(length > 0.0))
		return 0.0;
	return std::atan2 (sumSin, sumCos) / kTwoPi;
}

} // namespace cadora
