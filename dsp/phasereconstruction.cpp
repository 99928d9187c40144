#include "dsp/phasereconstruction.h"

#include "dsp/mathconstants.h"

#include <algorithm>
#include <cmath>

namespace cadora {
namespace {

using spectral::kTiny;
using spectral::kZero;

// v scaled to magnitude sqrt(energy); a vanishing v is replaced by `fallback`.
inline ComplexF withEnergy (ComplexF v, ComplexF fallback, float energy)
{
	float norm = squaredMagnitude (v);
	if (norm <= kTiny)
	{
		v = fallback;
		norm = squaredMagnitude (v) + kTiny;
	}
	return v * std::sqrt (energy / norm);
}

} // namespace

void PhaseReconstruction::configure (std::size_t channelCount, std::size_t size, std::size_t hop)
{
	channels = channelCount;
	fftSize = size;
	bands = size / 2;
	interval = hop;
	span = static_cast<std::size_t> (std::round (static_cast<float> (size) / static_cast<float> (hop)));
	prediction.assign (channels * bands, BandPrediction {0.0f, kZero});
	rotation.assign (bands, ComplexF {1.0f, 0.0f});
	lowerReads.assign (channels * bands, LowerReads {kZero, kZero});
	leaders.assign (bands, 0);
}

void PhaseReconstruction::run (BandState* states, const BinMap& map, const std::vector<uint8_t>& transients,
                               const FractionalRead& reader, const FrameSettings& frame)
{
	if (frame.newSpectrum)
		computeTimeRotation (map);
	predict (states, map, reader, frame.newSpectrum, frame.timeFactor);
	reconstruct (states, map, transients, reader, frame.timeFactor);
}

// The phase through which one interval turns each output bin relative to the input position it
// reads: e^{i 2 pi I (b - x)/N}, x the bin's mapped input position. Applying the time advance at
// the fractional position keeps interpolation between bins free of the advance's steep phase
// slope (2 pi I/N per bin), which would otherwise pull the frequency of every moved partial.
void PhaseReconstruction::computeTimeRotation (const BinMap& map)
{
	const std::vector<BinMapPoint>& points = map.points ();
	const double turnsPerBin = static_cast<double> (interval) / static_cast<double> (fftSize);
	float lastOffset = 0.0f;
	for (std::size_t b = 0; b < bands; ++b)
	{
		// Around a peak many bins share one offset: their turn is worked out once.
		const float offset = static_cast<float> (b) - points[b].inputBin;
		if (b > 0 && offset == lastOffset)
		{
			rotation[b] = rotation[b - 1];
			continue;
		}
		lastOffset = offset;
		// Whole turns dropped in double precision, so that the single-precision angle stays exact.
		double turns = (static_cast<double> (b) - static_cast<double> (points[b].inputBin)) * turnsPerBin;
		turns -= static_cast<double> (static_cast<long long> (turns));
		rotation[b] = unitPhasor (2.0 * kPi * turns);
	}
}

// Each output bin is turned by the phase through which the input at its mapped position moved
// since the last frame, and given the energy read there.
void PhaseReconstruction::predict (BandState* states, const BinMap& map, const FractionalRead& reader,
                                   bool newSpectrum, float timeFactor)
{
	const std::vector<BinMapPoint>& points = map.points ();
	const std::ptrdiff_t count = static_cast<std::ptrdiff_t> (bands);
	const auto l = static_cast<std::ptrdiff_t> (span);
	const float t = std::max (timeFactor, 0.5f);
	for (std::size_t b = 0; b < bands; ++b)
	{
		const BinMapPoint point = points[b];
		const BinRead at = resolveRead (reader, point.inputBin, count);
		// The usual frame: the neighbours one and L bins below share the position's taps.
		const bool shared = t == 1.0f && at.inside && at.first >= l;
		const float weight = std::max (point.freqGrad, 0.0f);
		std::size_t leader = 0;
		for (std::size_t c = 0; c < channels; ++c)
		{
			BandState* s = states + c * bands;
			BandPrediction& p = prediction[c * bands + b];
			LowerReads& lower = lowerReads[c * bands + b];
			const float old = p.energy;
			ComplexF pv;
			if (shared)
			{
				const BandState* q = s + at.first;
				p.input = weighted (q, at.taps, &BandState::input);
				pv = weighted (q, at.taps, &BandState::prevInput);
				lower = {weighted (q - 1, at.taps, &BandState::input),
				         weighted (q - l, at.taps, &BandState::input)};
			}
			else
			{
				p.input = readAt (s, count, at, &BandState::input);
				pv = readAt (s, count, at, &BandState::prevInput);
				if (!(t > 2.0f))
					lower = {inputAt (s, reader, point.inputBin - t),
					         inputAt (s, reader, point.inputBin - static_cast<float> (span) * t)};
			}
			p.energy = squaredMagnitude (p.input) * weight;
			const ComplexF previous = newSpectrum ? s[b].output * rotation[b] : s[b].output;
			const ComplexF turned = previous * p.input * conj (pv);
			s[b].output = turned * (1.0f / (std::max (p.energy, old) + kTiny));
			if (p.energy > prediction[leader * bands + b].energy)
				leader = c;
		}
		leaders[b] = leader;
	}
}

// Bin by bin upwards, the loudest channel's phase comes from its finished lower neighbours and
// its predicted upper neighbours, each turned by the input's phase step between the positions.
// A steady partial's bins follow only neighbours of the same peak: the phase relations between
// different partials move on in the output at another rate than in the input. A transient
// follows all of them.
void PhaseReconstruction::reconstruct (BandState* states, const BinMap& map,
                                       const std::vector<uint8_t>& transients, const FractionalRead& reader,
                                       float timeFactor)
{
	const std::vector<BinMapPoint>& points = map.points ();
	const std::vector<uint32_t>& region = map.regions ();
	const std::size_t l = span;
	const float t = std::max (timeFactor, 0.5f);
	const bool fixedDistances = !(t > 2.0f);
	for (std::size_t b = 0; b < bands; ++b)
	{
		const std::size_t leader = leaders[b];
		const BandState* s = states + leader * bands;
		const BandPrediction* pred = prediction.data () + leader * bands;
		const LowerReads* lower = lowerReads.data () + leader * bands;
		const ComplexF own = pred[b].input;
		const bool all = transients[spectral::nearestBin (points[b].inputBin, bands)] > 0;
		const uint32_t home = region[b];
		const NeighbourReads reads =
		    fixedDistances
		        ? NeighbourReads {lower[b].one, lower[b].span, b + 1 < bands ? lower[b + 1].one : kZero,
		                          b + l < bands ? lower[b + l].span : kZero}
		        : drawNeighbourReads (s, map, reader, b, t);
		ComplexF phase = kZero;
		if (b > 0 && (all || region[b - 1] == home))
			phase = phase + s[b - 1].output * (own * conj (reads.lowerOne));
		if (b >= l && (all || region[b - l] == home))
			phase = phase + s[b - l].output * (own * conj (reads.lowerSpan));
		if (b + 1 < bands && (all || region[b + 1] == home))
			phase = phase + s[b + 1].output * conj (pred[b + 1].input * conj (reads.upperOne));
		if (b + l < bands && (all || region[b + l] == home))
			phase = phase + s[b + l].output * conj (pred[b + l].input * conj (reads.upperSpan));
		// With no neighbour to follow, the bin starts from the input at its own place where that
		// holds about as much as the mapped position (a transient after silence: its bins keep
		// their phases in line with one another), otherwise from the mapped position.
		const ComplexF start =
		    4.0f * squaredMagnitude (s[b].input) > squaredMagnitude (own) ? s[b].input : own;
		states[leader * bands + b].output = withEnergy (phase, start, pred[b].energy);
		followLeader (states, b, leader);
	}
}

// The reads of phase reconstruction at neighbour distances drawn at random around the time
// factor, in the order: below, above.
PhaseReconstruction::NeighbourReads PhaseReconstruction::drawNeighbourReads (const BandState* s,
                                                                             const BinMap& map,
                                                                             const FractionalRead& reader,
                                                                             std::size_t b, float t)
{
	const std::vector<BinMapPoint>& points = map.points ();
	const float l = static_cast<float> (span);
	NeighbourReads reads {kZero, kZero, kZero, kZero};
	if (b > 0)
	{
		const float d = drawOffset (t);
		reads.lowerOne = inputAt (s, reader, points[b].inputBin - d);
		reads.lowerSpan = inputAt (s, reader, points[b].inputBin - l * d);
	}
	if (b + 1 < bands)
	{
		const float u = drawOffset (t);
		reads.upperOne = inputAt (s, reader, points[b + 1].inputBin - u);
		if (b + span < bands)
			reads.upperSpan = inputAt (s, reader, points[b + span].inputBin - l * u);
	}
	return reads;
}

ComplexF PhaseReconstruction::inputAt (const BandState* s, const FractionalRead& reader, float x) const
{
	const auto count = static_cast<std::ptrdiff_t> (bands);
	return readAt (s, count, resolveRead (reader, x, count), &BandState::input);
}

// Every other channel keeps its phase relation to the leading channel at this bin.
void PhaseReconstruction::followLeader (BandState* states, std::size_t bin, std::size_t leader)
{
	const BandPrediction& lead = prediction[leader * bands + bin];
	const ComplexF leadOutput = states[leader * bands + bin].output;
	for (std::size_t c = 0; c < channels; ++c)
	{
		if (c == leader)
			continue;
		const BandPrediction& own = prediction[c * bands + bin];
		const ComplexF v = leadOutput * (own.input * conj (lead.input));
		states[c * bands + bin].output = withEnergy (v, own.input, own.energy);
	}
}

// Distance to the neighbour read in the input: the time factor, or around it at random when
// the input advanced by less than half an interval.
float PhaseReconstruction::drawOffset (float t)
{
	if (!(t > 2.0f))
		return t;
	const float r = static_cast<float> (random () >> 8) * (1.0f / 16777216.0f);
	return 4.0f - t + r * (2.0f * t - 4.0f);
}

} // namespace cadora
