// The audio process callback: parameter changes, mono feed and band analysis,
// transposition or copy (crossfaded when Pitch moves to or from 0), vocal removal. No allocation, no lock, no
// system call.
#include "dsp/samples.h"
#include "plugin/parameters.h"
#include "plugin/processor.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <algorithm>
#include <cmath>

namespace cadora {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Reads one sample as a float from whichever buffer array the block's sample size selects, with
// non-finite samples as 0. An unknown sample size reads as silence.
inline float inputSample (const AudioBusBuffers& bus, int32 sampleSize, int32 channel, int32 j)
{
	if (sampleSize == kSample32)
		return finiteOrZero (bus.channelBuffers32[channel][j]);
	if (sampleSize == kSample64)
		return finiteOrZero (static_cast<float> (bus.channelBuffers64[channel][j]));
	return 0.0f;
}

void copySanitised (const float* in, float* out, int32 n)
{
	for (int32 j = 0; j < n; ++j)
		out[j] = finiteOrZero (in[j]);
}

void copySanitised (const double* in, double* out, int32 n)
{
	for (int32 j = 0; j < n; ++j)
		out[j] = std::isfinite (in[j]) ? in[j] : 0.0;
}

// A bus whose channel pointers are all there for the block's sample size.
bool hasBuffers (const AudioBusBuffers& bus, int32 sampleSize)
{
	void** channels = sampleSize == kSample64 ? reinterpret_cast<void**> (bus.channelBuffers64)
	                                          : reinterpret_cast<void**> (bus.channelBuffers32);
	// A bus with no channels needs no pointers, so it counts as complete.
	if (bus.numChannels <= 0)
		return true;
	if (!channels)
		return false;
	for (int32 c = 0; c < bus.numChannels; ++c)
	{
		if (!channels[c])
			return false;
	}
	return true;
}

// 2^(n/12), with the exponent formed in single precision: 0.083333336f is the float
// nearest to 1/12 (1/12 itself cannot be a float), and the product is widened to double
// only for pow. The factors stay exactly these, so that a session sounds as it did.
float transposeFactorFor (int semitones)
{
	constexpr float kOneTwelfth = 0.083333336f;
	static_assert (kOneTwelfth == static_cast<float> (1.0 / 12.0), "the float nearest to 1/12");
	const float exponent = static_cast<float> (semitones) * kOneTwelfth;
	return static_cast<float> (std::pow (2.0, static_cast<double> (exponent)));
}

} // namespace

void VantoProcessor::applyParameterChanges (IParameterChanges* changes)
{
	if (!changes)
		return;
	// Only the last point of each queue is used, so the whole block runs with the value the
	// parameter ends at, and earlier points in the block are dropped.
	for (int32 i = 0; i < changes->getParameterCount (); ++i)
	{
		IParamValueQueue* queue = changes->getParameterData (i);
		if (!queue || queue->getPointCount () <= 0)
			continue;
		int32 offset = 0;
		ParamValue value = 0.0;
		if (queue->getPoint (queue->getPointCount () - 1, offset, value) != kResultOk)
			continue;
		const ParamID id = queue->getParameterId ();
		if (id >= kParamCount)
			continue;
		storeParameter (id, value);
		// Hardness also goes to the worker through the channel, as the derived 0..1 value rather
		// than the raw stored one.
		if (id == kParamHardness)
			channel.offerHardness (hardnessFromValue (value));
	}
}

void VantoProcessor::addAnalysisSample (float m)
{
	// Fills the analysis block one mono sample at a time. Once kAnalysisLength samples are in, the
	// band levels are measured and published to the board for the editor, and the fill restarts at
	// 0, so successive blocks do not overlap.
	analysisBlock[analysisFill++] = m;
	if (analysisFill < kAnalysisLength)
		return;
	measureBandLevels (analysisBlock.data (), analysisWindow.data (), smoothedBandLevels.data ());
	for (int i = 0; i < kDisplayBands; ++i)
		board.bandLevels[i].store (smoothedBandLevels[i], std::memory_order_relaxed);
	analysisFill = 0;
}

void VantoProcessor::feedMono (const ProcessData& data)
{
	const AudioBusBuffers& in = data.inputs[0];
	const int32 k = in.numChannels;
	const uint64_t end = monoWritten + static_cast<uint64_t> (data.numSamples);
	// The write is bracketed by beginWrite and endWrite with the position the block will end at;
	// after the loop, monoWritten equals end.
	channel.ring.beginWrite (end);
	for (int32 j = 0; j < data.numSamples; ++j)
	{
		float m = 0.0f;
		for (int32 c = 0; c < k; ++c)
			m += inputSample (in, data.symbolicSampleSize, c, j);
		// Mono is the average of all input channels: left 0.4 and right -0.2 give 0.1. A bus with
		// no channels feeds silence.
		m = k > 0 ? m / static_cast<float> (k) : 0.0f;
		channel.ring.put (monoWritten++, m);
		addAnalysisSample (m);
	}
	channel.ring.endWrite (end);
}

tresult VantoProcessor::writeStereo (ProcessData& data)
{
	const int32 n = data.numSamples;
	float* const* in = data.inputs[0].channelBuffers32;
	float* const* out = data.outputs[0].channelBuffers32;
	const int semitones = semitonesFromPitch (params[kParamPitch]);
	const bool fits =
	    scratchLeft.size () >= static_cast<size_t> (n) && scratchRight.size () >= static_cast<size_t> (n);
	// Transposing needs both scratch buffers to hold the whole block. When they cannot, a non-zero
	// Pitch refuses the block with kResultFalse.
	if (semitones != 0 && !fits)
		return kResultFalse;
	// The transposed path runs whenever pitchSwitch.begin says so, which can include 0-semitone
	// blocks during the crossfade to or from 0. At 0 semitones with buffers too small, the block
	// falls back to a plain copy.
	if (pitchSwitch.begin (semitones) && fits)
	{
		copySanitised (in[0], scratchLeft.data (), n);
		copySanitised (in[1], scratchRight.data (), n);
		// The factor follows pitchSwitch.transposition () rather than this block's Pitch value.
		transposer.setTransposeFactor (transposeFactorFor (pitchSwitch.transposition ()));
		const float* sources[2] = {scratchLeft.data (), scratchRight.data ()};
		float* targets[2] = {out[0], out[1]};
		transposer.processBlock (sources, n, targets, n);
		// blend receives the sanitised dry input alongside the transposed output.
		pitchSwitch.blend (scratchLeft.data (), scratchRight.data (), out[0], out[1], n);
	}
	else
	{
		pitchSwitch.abandon ();
		copySanitised (in[0], out[0], n);
		copySanitised (in[1], out[1], n);
	}
	// Vocal removal runs last on both paths, in place on the output buffers.
	vocalRemover.process (out[0], out[1], n, muteStrengthFromValue (params[kParamMuteStrength]));
	return kResultOk;
}

tresult VantoProcessor::writeOutput (ProcessData& data)
{
	const AudioBusBuffers& in = data.inputs[0];
	AudioBusBuffers& out = data.outputs[0];
	const int32 n = std::min (in.numChannels, out.numChannels);
	// Only 32-bit blocks with at least two channels each way get transposition and vocal removal.
	// 64-bit and mono blocks are copied through channel by channel, up to the smaller channel
	// count.
	if (n >= 2 && data.symbolicSampleSize == kSample32)
		return writeStereo (data);
	for (int32 c = 0; c < n; ++c)
	{
		if (data.symbolicSampleSize == kSample32)
			copySanitised (in.channelBuffers32[c], out.channelBuffers32[c], data.numSamples);
		else if (data.symbolicSampleSize == kSample64)
			copySanitised (in.channelBuffers64[c], out.channelBuffers64[c], data.numSamples);
	}
	return kResultOk;
}

tresult PLUGIN_API VantoProcessor::process (ProcessData& data)
{
	applyParameterChanges (data.inputParameterChanges);
	// Parameter changes are applied before the early returns, so a block with no audio still
	// updates the values.
	if (data.numInputs == 0 || data.numOutputs == 0 || data.numSamples <= 0)
		return kResultOk;
	// A host that hands over a bus without its channel buffers gets nothing done.
	if (!data.inputs || !data.outputs || !hasBuffers (data.inputs[0], data.symbolicSampleSize) ||
	    !hasBuffers (data.outputs[0], data.symbolicSampleSize))
		return kResultOk;
	// The worker's mono feed is taken from the input before any output is written.
	feedMono (data);
	return writeOutput (data);
}

} // namespace cadora
