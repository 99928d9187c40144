// Centre-vocal remover. Below a steep crossover the music passes untouched (bass, kick); above
// it the mid (L + R) / 2 and the side (L - R) / 2 are split into bands, and in every band the
// part of the mid that the side explains stays: an instrument panned off centre moves its mid
// and its side together, so a short-time regression of mid on side finds it, while the lead
// panned to the middle has no side and is what is left over, taken out in proportion to the
// strength. The side passes as it is, so panned instruments keep their place and level.
//
// No latency: every split is a doubly complementary IIR crossover and the bands add back up to
// an allpass of the input. Strength is smoothed over a few milliseconds. At or below the
// threshold the channels are left bit-identical; crossing it fades between the input and the
// remover's allpass-shaped output over 10 ms, so neither direction clicks. Output samples above
// 0.9 in magnitude are bent softly towards 1, never beyond. No allocation, no lock.
#pragma once

#include "dsp/allpass.h"
#include "dsp/complementarysplit.h"

#include <array>
#include <cstdint>

namespace cadora {

// Strength at or below which the remover leaves the music alone.
constexpr float kVocalRemoverThreshold = 0.001f;

class VocalRemover
{
public:
	static constexpr int kBands = 4;

	// Designs every filter for the sample rate and disengages; called at activation.
	void configure (double sampleRate);
	// Processes left/right in place at `strength` (0..1). Leaves them bit-identical while the
	// strength is at or below the threshold once any fade-out has finished.
	void process (float* left, float* right, int numSamples, float strength);
	// True while the remover changes the music (including a fade in or out).
	bool engaged () const { return running; }

private:
	struct Band
	{
		ComplementarySplit midSplit;  // splits this band off the rest above it (all but the last)
		ComplementarySplit sideSplit; // the same for the side
		FirstOrderAllpass carry;      // brings the centre of the bands below into this split's phase
		float cross = 0.0f;           // smoothed mid x side
		float sideEnergy = 0.0f;      // smoothed side^2
		float midEnergy = 0.0f;       // smoothed mid^2
		float ratio = 0.0f;           // mid-on-side regression: the mid an instrument brings per unit side
	};

	void restart ();
	void processSample (float& left, float& right);
	float centreOf (float mid, float side);
	void flushTinyStates ();

	ComplementarySplit mainMid; // bass below the crossover, the rest above
	ComplementarySplit mainSide;
	std::array<Band, kBands> bands {};
	std::array<FirstOrderAllpass, kBands - 1> midCarry {};  // the bands' allpass on the whole mid
	std::array<FirstOrderAllpass, kBands - 1> sideCarry {}; // and on the whole side
	float statsAlpha = 0.0f;                                // per-sample weight of the regression's smoothing
	float strengthAlpha = 0.0f;                             // per-sample weight of the strength's smoothing
	float fadeStep = 1.0f;                                  // per-sample change of the bypass fade
	float strength = 0.0f;                                  // smoothed strength
	float fade = 0.0f;                                      // 0 = input, 1 = remover output
	uint32_t warmSamples = 0; // samples since the remover engaged, for the regression's start
	bool running = false;
};

} // namespace cadora
