/*
 * Drives spectral transposition one output sample at a time. Each call's input is copied into the
 * STFT history. Each time `interval` output samples have passed, a frame boundary falls:
 * startFrame maps it to an input position and chooses the analyses, and runFrame analyses,
 * processes and synthesises, refilling the output that is then read sample by sample. After two
 * blocks of silence the input passes straight through, and the spectral state is cleared once per
 * silent stretch. storedUpTo is reset on each call, so startFrame and storeInput together copy
 * each sample of the call once.
 */
#include "dsp/pitchtransposer.h"

#include "dsp/samples.h" // non-finite input enters the engine as 0, so one bad sample
                         // cannot poison the history rings or the band states for good

#include <algorithm>
#include <cmath>

namespace cadora {
namespace {

// Setting samplesSinceFrame to the maximum makes the very next output sample start a frame.
constexpr uint64_t kFrameDue = ~uint64_t {0};
constexpr float kNoiseFloor = 1e-15f;
constexpr float kProductWeight = 0.1f;

} // namespace

PitchTransposer::PitchTransposer () : samplesSinceFrame (kFrameDue) {}
PitchTransposer::~PitchTransposer () = default;

void PitchTransposer::configure (int channelCount, int blockSamples, int intervalSamples)
{
	channels = std::max (channelCount, 0);
	block = std::max (blockSamples, 1);
	interval = std::max (intervalSamples, 1);
	const auto b = static_cast<std::size_t> (block);
	const auto hop = static_cast<std::size_t> (interval);
	stft.configure (channels, channels, b, hop + 1);
	stft.setInterval (hop);
	stft.reset (kProductWeight);
	spectral.configure (channels, stft.fftSize (), hop, stft.analysisWindow (), stft.analysisOffset ());
	samplesSinceFrame = kFrameDue;
	newSpectrum = false;
	analysePrevious = false;
	mapActive = false;
	timeFactor = 0.0f;
	// Sized for the most storeInput copies per channel at once, since it clamps to block +
	// interval.
	scratch.assign (b + hop, 0.0f);
}

void PitchTransposer::setTransposeFactor (float multiplier)
{
	transposeFactor = multiplier;
}

void PitchTransposer::seedRandom (uint32_t seed)
{
	spectral.seedRandom (seed);
}

int32_t PitchTransposer::latencySamples () const
{
	if (channels == 0)
		return 0;
	return static_cast<int32_t> (block) + static_cast<int32_t> (stft.synthesisOffset ()) -
	       static_cast<int32_t> (stft.analysisOffset ());
}

void PitchTransposer::processBlock (const float* const* inputs, int inputSamples, float* const* outputs,
                                    int outputSamples)
{
	if (channels == 0)
		return;
	inputSamples = std::max (inputSamples, 0);
	outputSamples = std::max (outputSamples, 0);
	// Input positions of this call start at 0.
	storedUpTo = 0;
	// A sound resets the count. With a block of 1920, silent blocks take the counter 0 → 1920 →
	// 3840, so two silent blocks are still processed and the third is bypassed.
	if (!isSilent (inputs, inputSamples))
	{
		silenceFirst = true;
		silenceCounter = 0;
	}
	else if (silenceCounter >= 2 * static_cast<uint64_t> (block))
	{
		enterSilenceBypass ();
		passThrough (inputs, inputSamples, outputs, outputSamples);
		// The history stays current through the bypass, so the next sound's first frame analyses
		// the real recent input.
		storeInput (inputs, inputSamples);
		return;
	}
	else
		silenceCounter += static_cast<uint64_t> (inputSamples);

	for (int j = 0; j < outputSamples; ++j)
	{
		// At most one frame per output sample; its work runs before sample j is read.
		if (samplesSinceFrame >= static_cast<uint64_t> (interval))
		{
			startFrame (inputs, j, inputSamples, outputSamples);
			runFrame ();
		}
		++samplesSinceFrame;
		for (int c = 0; c < channels; ++c)
			outputs[c][j] = stft.readOutput (c);
		stft.moveOutput (1);
	}
	storeInput (inputs, inputSamples);
	// Keeps the last frame's position relative to the next call's input. A frame at 1800 of 1920
	// becomes -120, so a frame at 60 next call gives an advance of 180.
	lastFrameInputPos -= inputSamples;
}

bool PitchTransposer::isSilent (const float* const* inputs, int inputSamples) const
{
	float energy = 0.0f;
	for (int c = 0; c < channels; ++c)
		for (int i = 0; i < inputSamples; ++i)
		{
			const float x = finiteOrZero (inputs[c][i]);
			energy += x * x;
		}
	// Sums over every channel and sample, so an empty block counts as silent.
	return energy < kNoiseFloor;
}

// Clears the spectral state once per stretch of silence and arms a frame for the next sound.
void PitchTransposer::enterSilenceBypass ()
{
	if (!silenceFirst)
		return;
	silenceFirst = false;
	samplesSinceFrame = kFrameDue;
	newSpectrum = false;
	analysePrevious = false;
	mapActive = false;
	timeFactor = 0.0f;
	spectral.clearBandStates ();
}

void PitchTransposer::passThrough (const float* const* inputs, int inputSamples, float* const* outputs,
                                   int outputSamples) const
{
	for (int c = 0; c < channels; ++c)
		for (int i = 0; i < outputSamples; ++i)
			outputs[c][i] = inputSamples >= 1 ? finiteOrZero (inputs[c][i % inputSamples]) : 0.0f;
}

// A frame boundary falls at output sample j: find the input position it corresponds to and
// decide which analyses the frame needs.
void PitchTransposer::startFrame (const float* const* inputs, int j, int inputSamples, int outputSamples)
{
	samplesSinceFrame = 0;
	// Scales output time to input time: with 2000 in, 1920 out and j = 960, the position is 1000.
	const float position =
	    static_cast<float> (j) * static_cast<float> (inputSamples) / static_cast<float> (outputSamples);
	const auto inputPos = static_cast<int32_t> (std::round (position));
	const int32_t advance = inputPos - lastFrameInputPos;
	lastFrameInputPos = inputPos;
	// The analysis must see input up to the boundary.
	storeInput (inputs, inputPos);
	newSpectrum = advance >= 1;
	mapActive = transposeFactor != 1.0f;
	// When the advance is not about one interval, the stored prevInput does not lie one interval
	// back, so runFrame analyses it again.
	analysePrevious = newSpectrum && std::abs (advance - interval) > 1;
	// An advance of 180 with interval 240 gives 1.33; an advance of 0 or less counts as 1.
	timeFactor = static_cast<float> (interval) / static_cast<float> (std::max (advance, 1));
}

// Moves this call's input from the stored mark up to `upTo` into the history, at most the
// last block + interval samples of it (the history holds no more).
void PitchTransposer::storeInput (const float* const* inputs, int upTo)
{
	if (upTo <= storedUpTo)
		return;
	// With block 1920, interval 240, upTo 3000 and nothing stored, from is 840 and 2160 samples
	// are copied.
	const int from = std::max (storedUpTo, upTo - (block + interval));
	const auto count = static_cast<std::size_t> (upTo - from);
	for (int c = 0; c < channels; ++c)
	{
		const float* in = inputs[c] + from;
		for (std::size_t k = 0; k < count; ++k)
			scratch[k] = finiteOrZero (in[k]);
		stft.writeInput (c, 0, count, scratch.data ());
	}
	stft.advanceInput (count);
	storedUpTo = upTo;
}

// The frame's work, all at the boundary sample: analyses, spectral processing, synthesis.
void PitchTransposer::runFrame ()
{
	const auto bins = stft.binCount ();
	// Runs before the current analysis, which writes the same spectrum buffer.
	if (analysePrevious)
		for (int c = 0; c < channels; ++c)
		{
			stft.analyse (c, static_cast<std::size_t> (interval));
			const ComplexF* spectrum = stft.spectrum (c);
			BandState* states = spectral.bandStates (c);
			for (std::size_t b = 0; b < bins; ++b)
				states[b].prevInput = spectrum[b];
		}
	if (newSpectrum)
		for (int c = 0; c < channels; ++c)
		{
			stft.analyse (c, 0);
			const ComplexF* spectrum = stft.spectrum (c);
			BandState* states = spectral.bandStates (c);
			for (std::size_t b = 0; b < bins; ++b)
				states[b].input = spectrum[b];
		}
	spectral.process ({newSpectrum, mapActive, timeFactor, transposeFactor});
	for (int c = 0; c < channels; ++c)
	{
		// The heard spectrum replaces the analysis in the STFT buffer that synthesis reads.
		const ComplexF* heard = spectral.heard (c);
		ComplexF* spectrum = stft.spectrum (c);
		for (std::size_t b = 0; b < bins; ++b)
			spectrum[b] = heard[b];
	}
	for (int c = 0; c < channels; ++c)
		stft.synthesise (c);
}

} // namespace cadora
