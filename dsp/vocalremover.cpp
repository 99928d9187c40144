#include "dsp/vocalremover.h"

#include <algorithm>
#include <cmath>

namespace cadora {
namespace {

// Bass and kick pass below this corner at every strength. A seventh-order split 3 dB down at
// 180 Hz keeps 120 Hz within 0.1 dB and takes a centred 300 Hz down by 31 dB at full strength.
// Against 145 Hz it kept 0.6 dB more of the accompaniment (the bass's second harmonic) on the
// tuning pieces for 0.3 dB less off the lead.
constexpr double kCrossoverHz = 180.0;
constexpr int kCrossoverOrder = 7;
// Upper edges of the bands above the crossover; the last band runs to Nyquist. Six octave bands
// did no better on the tuning pieces (within 0.1 dB) and cost a third more.
constexpr std::array<double, VocalRemover::kBands - 1> kBandEdgesHz = {400.0, 1000.0, 2500.0};
constexpr int kBandOrder = 3;

// Memory of the mid-on-side regression: 100 ms took 0.6 dB more off the lead than 30 ms.
constexpr double kStatsSeconds = 0.1;
constexpr double kStrengthSeconds = 0.005;
constexpr double kFadeSeconds = 0.01;
// The regression divides by the side's energy plus this share of the mid's: a band with next to
// no side (the centre alone) gets a ratio near 0 and is taken out, not amplified side noise.
constexpr float kRidge = 0.01f;
// And by this share of the mid the side leaves unexplained (the centre's energy). Where the
// centre fills a band, a ratio drawn from its reverb's likeness to it in the side is shrunk
// towards 0, so more of the centre goes: on the tuning pieces the lead went 1.6 dB further down
// for 0.1 dB of the accompaniment. An instrument alone in its band leaves nothing unexplained and
// keeps its exact ratio; one as loud as the lead in the lead's band loses a little (under 1 dB;
// 0.3 took 2 dB off it).
constexpr float kCentreRidge = 0.05f;
// Largest mid-to-side ratio kept: an instrument panned as close as 40/88 (ratio 3.3) keeps its mid.
constexpr float kMaxRatio = 4.0f;
// Output above the knee is bent towards 1 (tanh), never beyond; music normalised to -1 dBFS
// stays below it. Zero latency, unlike a limiter that keeps the level with a look-ahead.
constexpr float kKnee = 0.9f;
constexpr float kTiny = 1e-20f;

float smoothingWeight (double seconds, double sampleRate)
{
	return static_cast<float> (1.0 - std::exp (-1.0 / (seconds * sampleRate)));
}

float softLimit (float v)
{
	const float a = std::fabs (v);
	if (a <= kKnee)
		return v;
	if (std::isnan (v))
		return 0.0f;
	const float bent = kKnee + (1.0f - kKnee) * std::tanh ((a - kKnee) / (1.0f - kKnee));
	return std::copysign (std::min (bent, 1.0f), v);
}

float regressionRatio (float cross, float sideEnergy, float midEnergy)
{
	const float unexplained = std::max (midEnergy - cross * cross / (sideEnergy + kTiny), 0.0f);
	const float ratio = cross / (sideEnergy + kRidge * midEnergy + kCentreRidge * unexplained + kTiny);
	if (std::fabs (ratio) <= kMaxRatio)
		return ratio;
	if (std::isnan (ratio))
		return 0.0f;
	return std::copysign (kMaxRatio, ratio);
}

void flush (float& v)
{
	if (std::fabs (v) < kTiny)
		v = 0.0f;
}

} // namespace

void VocalRemover::configure (double sampleRate)
{
	const double rate = std::max (sampleRate, 8000.0);
	mainMid.design (kCrossoverHz, rate, kCrossoverOrder);
	mainSide.design (kCrossoverHz, rate, kCrossoverOrder);
	for (int k = 0; k < kBands - 1; ++k)
	{
		bands[k].midSplit.design (kBandEdgesHz[k], rate, kBandOrder);
		bands[k].sideSplit.design (kBandEdgesHz[k], rate, kBandOrder);
		bands[k].carry = bands[k].midSplit.realPoleAllpass ();
		midCarry[k] = sideCarry[k] = bands[k].midSplit.realPoleAllpass ();
	}
	statsAlpha = smoothingWeight (kStatsSeconds, rate);
	strengthAlpha = smoothingWeight (kStrengthSeconds, rate);
	fadeStep = static_cast<float> (1.0 / (kFadeSeconds * rate));
	running = false;
}

void VocalRemover::restart ()
{
	mainMid.reset ();
	mainSide.reset ();
	for (auto& band : bands)
	{
		band.midSplit.reset ();
		band.sideSplit.reset ();
		band.carry.state = 0.0f;
		band.cross = band.sideEnergy = band.midEnergy = band.ratio = 0.0f;
	}
	for (auto& ap : midCarry)
		ap.state = 0.0f;
	for (auto& ap : sideCarry)
		ap.state = 0.0f;
	strength = 0.0f;
	fade = 0.0f;
	warmSamples = 0;
	running = true;
}

void VocalRemover::process (float* left, float* right, int numSamples, float target)
{
	const bool on = target > kVocalRemoverThreshold;
	if (numSamples <= 0 || (!running && !on))
		return;
	if (!running)
		restart ();
	const float goal = on ? std::min (target, 1.0f) : 0.0f;
	for (int j = 0; j < numSamples; ++j)
	{
		strength += strengthAlpha * (goal - strength);
		fade = on ? std::min (fade + fadeStep, 1.0f) : std::max (fade - fadeStep, 0.0f);
		processSample (left[j], right[j]);
	}
	flushTinyStates ();
	if (!on && fade <= 0.0f)
		running = false;
}

void VocalRemover::processSample (float& left, float& right)
{
	const float l = left;
	const float r = right;
	const float mid = 0.5f * (l + r);
	const float side = 0.5f * (l - r);
	const ComplementarySplit::Bands m = mainMid.process (mid);
	const ComplementarySplit::Bands s = mainSide.process (side);
	float dryMid = m.sum;
	float drySide = s.sum;
	for (int k = 0; k < kBands - 1; ++k)
	{
		dryMid = midCarry[k].process (dryMid);
		drySide = sideCarry[k].process (drySide);
	}
	const float outMid = dryMid - strength * centreOf (m.high, s.high);
	const float wetLeft = outMid + drySide;
	const float wetRight = outMid - drySide;
	left = softLimit (l + fade * (wetLeft - l));
	right = softLimit (r + fade * (wetRight - r));
}

// The centre of the part above the crossover: band by band, the mid less what the side explains,
// summed with each band's lower neighbours brought into phase (a Horner sum over the splits).
float VocalRemover::centreOf (float mid, float side)
{
	const float alpha = std::max (statsAlpha, 1.0f / static_cast<float> (++warmSamples));
	if (warmSamples > (1u << 30))
		warmSamples = 1u << 30;
	// The ratios follow the music over tens of milliseconds: dividing every 8th sample is enough.
	const bool refresh = (warmSamples & 7u) == 1u;
	float centre = 0.0f;
	for (int k = 0; k < kBands; ++k)
	{
		Band& band = bands[k];
		float bm = mid;
		float bs = side;
		if (k < kBands - 1)
		{
			const ComplementarySplit::Bands a = band.midSplit.process (mid);
			const ComplementarySplit::Bands b = band.sideSplit.process (side);
			bm = a.low;
			bs = b.low;
			mid = a.high;
			side = b.high;
		}
		band.cross += alpha * (bm * bs - band.cross);
		band.sideEnergy += alpha * (bs * bs - band.sideEnergy);
		band.midEnergy += alpha * (bm * bm - band.midEnergy);
		if (refresh)
			band.ratio = regressionRatio (band.cross, band.sideEnergy, band.midEnergy);
		const float c = bm - band.ratio * bs;
		if (k == 0)
			centre = c;
		else if (k < kBands - 1)
			centre = band.carry.process (centre) + c;
		else
			centre += c;
	}
	return centre;
}

void VocalRemover::flushTinyStates ()
{
	// A decaying tail must not run the filters into denormals; a state that is no longer finite
	// (samples near the top of the float range) starts the filters afresh instead of ringing on.
	bool finite = mainMid.flushTiny ();
	finite = mainSide.flushTiny () && finite;
	for (auto& band : bands)
	{
		finite = band.midSplit.flushTiny () && finite;
		finite = band.sideSplit.flushTiny () && finite;
		flush (band.carry.state);
		finite = finite && std::isfinite (band.carry.state + band.cross + band.sideEnergy + band.midEnergy);
	}
	for (int k = 0; k < kBands - 1; ++k)
	{
		flush (midCarry[k].state);
		flush (sideCarry[k].state);
		finite = finite && std::isfinite (midCarry[k].state + sideCarry[k].state);
	}
	if (finite)
		return;
	const float keepStrength = strength;
	const float keepFade = fade;
	restart ();
	strength = keepStrength;
	fade = keepFade;
}

} // namespace cadora
