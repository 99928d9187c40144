#include "dsp/complementarysplit.h"

#include "stereosignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace cadora {
namespace {

using stereosignal::amplitudeAt;
using stereosignal::decibels;

struct Response
{
	double low, high, sum;
};

Response respond (ComplementarySplit& split, double hz, double rate)
{
	split.reset ();
	const int n = static_cast<int> (rate); // one second; the last half settled
	std::vector<float> low (n), high (n), sum (n), in (n);
	for (int i = 0; i < n; ++i)
	{
		in[i] = static_cast<float> (std::sin (kTwoPi * hz * i / rate));
		const auto bands = split.process (in[i]);
		low[i] = bands.low;
		high[i] = bands.high;
		sum[i] = bands.sum;
	}
	return {amplitudeAt (low, n / 2, hz, rate), amplitudeAt (high, n / 2, hz, rate),
	        amplitudeAt (sum, n / 2, hz, rate)};
}

TEST (ComplementarySplit, ButterworthBandsWhosePowersAndSumAreWhole)
{
	// A Butterworth low-pass of order N is 3 dB down at the corner and 1 / sqrt (1 + 4^N) at
	// twice the corner; the high band mirrors it. A wrong branch assignment of a pole pair
	// breaks the power sum by tens of percent, a coefficient in samples instead of hertz moves
	// the corner with the rate.
	struct Case
	{
		int order;
		double corner, rate;
	};
	const Case cases[] = {{3, 700.0, 44100.0}, {3, 2500.0, 48000.0}, {5, 180.0, 44100.0},
	                      {7, 180.0, 44100.0}, {7, 180.0, 48000.0},  {7, 180.0, 96000.0}};
	for (const Case& c : cases)
	{
		ComplementarySplit split;
		split.design (c.corner, c.rate, c.order);
		ASSERT_EQ (c.order, split.order ());
		for (double ratio : {0.25, 0.5, 1.0, 2.0, 4.0})
		{
			const Response r = respond (split, c.corner * ratio, c.rate);
			// The bilinear transform's Butterworth: tan (pi f / rate) in place of f.
			const double warped =
			    std::tan (kPi * c.corner * ratio / c.rate) / std::tan (kPi * c.corner / c.rate);
			const double expectedLow = 1.0 / std::sqrt (1.0 + std::pow (warped, 2 * c.order));
			EXPECT_NEAR (1.0, r.low * r.low + r.high * r.high, 0.01)
			    << c.order << " " << c.rate << " x" << ratio;
			EXPECT_NEAR (1.0, r.sum, 0.005) << c.order << " " << c.rate << " x" << ratio;
			if (expectedLow > 1e-3) // below -60 dB float rounding sets the floor
				EXPECT_NEAR (decibels (expectedLow, 1.0), decibels (r.low, 1.0), 0.3)
				    << c.order << " " << c.rate << " x" << ratio;
			else
				EXPECT_LT (r.low, 2e-3) << c.order << " " << c.rate << " x" << ratio;
		}
	}
}

TEST (ComplementarySplit, BandsAQuarterTurnApartSoPartialMixesNeverNotch)
{
	// low + g high for every g in [0, 1] stays at least as loud as the low band: what keeps the
	// bass level while the remover's strength moves.
	ComplementarySplit split;
	split.design (180.0, 44100.0, 7);
	for (double hz : {100.0, 150.0, 180.0, 210.0, 260.0})
	{
		split.reset ();
		const int n = 44100;
		std::vector<std::vector<float>> mixes (5, std::vector<float> (n));
		std::vector<float> low (n);
		for (int i = 0; i < n; ++i)
		{
			const auto bands = split.process (static_cast<float> (std::sin (kTwoPi * hz * i / 44100.0)));
			low[i] = bands.low;
			for (int g = 0; g < 5; ++g)
				mixes[g][i] = bands.low + 0.25f * g * bands.high;
		}
		const double lowLevel = amplitudeAt (low, n / 2, hz, 44100.0);
		for (int g = 0; g < 5; ++g)
			EXPECT_GE (amplitudeAt (mixes[g], n / 2, hz, 44100.0), lowLevel * 0.999)
			    << hz << " g " << 0.25 * g;
	}
}

} // namespace
} // namespace cadora
