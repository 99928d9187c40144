// One process call's data as a host builds it: one input and one output bus of planar
// channels, 32- or 64-bit, and the parameter changes of the block. The one builder of
// ProcessData for the offline host, the tests and the fuzzers. The buffers stay the
// caller's; this object must outlive the process call and is neither copied nor moved
// (the ProcessData points into it).
#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace cadora {

class BlockData
{
public:
	BlockData (float* const* in, float* const* out, Steinberg::int32 channels, Steinberg::int32 numSamples,
	           Steinberg::Vst::IParameterChanges* changes = nullptr)
	: BlockData (channels, numSamples, changes)
	{
		data.symbolicSampleSize = Steinberg::Vst::kSample32;
		input.channelBuffers32 = const_cast<float**> (in);
		output.channelBuffers32 = const_cast<float**> (out);
	}
	BlockData (double* const* in, double* const* out, Steinberg::int32 channels, Steinberg::int32 numSamples,
	           Steinberg::Vst::IParameterChanges* changes = nullptr)
	: BlockData (channels, numSamples, changes)
	{
		data.symbolicSampleSize = Steinberg::Vst::kSample64;
		input.channelBuffers64 = const_cast<double**> (in);
		output.channelBuffers64 = const_cast<double**> (out);
	}
	BlockData (const BlockData&) = delete;
	BlockData& operator= (const BlockData&) = delete;

	Steinberg::Vst::ProcessData& operator* () { return data; }
	Steinberg::Vst::ProcessData* operator->() { return &data; }

	Steinberg::Vst::AudioBusBuffers input {};
	Steinberg::Vst::AudioBusBuffers output {};

private:
	BlockData (Steinberg::int32 channels, Steinberg::int32 numSamples,
	           Steinberg::Vst::IParameterChanges* changes)
	{
		input.numChannels = channels;
		output.numChannels = channels;
		data.processMode = Steinberg::Vst::kRealtime;
		data.numSamples = numSamples;
		data.numInputs = 1;
		data.numOutputs = 1;
		data.inputs = &input;
		data.outputs = &output;
		data.inputParameterChanges = changes;
	}

	Steinberg::Vst::ProcessData data {};
};

} // namespace cadora
