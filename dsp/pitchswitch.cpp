#include "dsp/pitchswitch.h"

#include <algorithm>

namespace cadora {
namespace {
constexpr double kFadeSeconds = 0.01;
} // namespace

void PitchSwitch::configure (int transposerLatency, double sampleRate)
{
	// A frame heard at time t was analysed from the block before it, and the frames overlapping t
	// reach back one more block: after two blocks of fresh input no older sample is heard.
	readyAt = 2 * std::max (transposerLatency, 0);
	step = static_cast<float> (1.0 / (kFadeSeconds * std::max (sampleRate, 8000.0)));
	warm = 0;
	wet = 0.0f;
	target = held = 0;
	feeding = false;
	firstBlock = true;
}

bool PitchSwitch::begin (int semitones)
{
	target = semitones;
	if (semitones != 0)
	{
		if (!feeding)
		{
			warm = firstBlock ? readyAt : 0;
			wet = firstBlock ? 1.0f : wet;
			feeding = true;
		}
		held = semitones;
	}
	firstBlock = false;
	return feeding;
}

void PitchSwitch::blend (const float* dryLeft, const float* dryRight, float* wetLeft, float* wetRight,
                         int numSamples)
{
	if (target != 0 && wet >= 1.0f)
		return;
	for (int j = 0; j < numSamples; ++j)
	{
		if (target == 0)
			wet = std::max (wet - step, 0.0f);
		else if (warm < readyAt)
			++warm;
		else
			wet = std::min (wet + step, 1.0f);
		if (wet < 1.0f)
		{
			wetLeft[j] = dryLeft[j] + wet * (wetLeft[j] - dryLeft[j]);
			wetRight[j] = dryRight[j] + wet * (wetRight[j] - dryRight[j]);
		}
	}
	if (target == 0 && wet <= 0.0f)
		feeding = false;
}

void PitchSwitch::abandon ()
{
	feeding = false;
	wet = 0.0f;
}

} // namespace cadora
