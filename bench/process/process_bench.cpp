// Cost of the process callback at 48 kHz stereo in 512-sample blocks, driven through the
// in-process host as a real host would, with and without transposition, and the vocal remover alone.
#include "dsp/vocalremover.h"
#include "plugin/ids.h"
#include "plugin/parameters.h"
#include "tools/host/offlinehost.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// Each benchmark builds its own host and sets pitch and mute strength once. Filling the input is
// kept out of the timing, so only host.process is measured.
void processBlocks (benchmark::State& state, int semitones, double mute)
{
	cadora::OfflineHost host (kRate, kBlock);
	host.setParameter (cadora::kParamPitch, cadora::pitchFromSemitones (semitones));
	host.setParameter (cadora::kParamMuteStrength, mute);
	std::vector<float> left (kBlock), right (kBlock), outL (kBlock), outR (kBlock);
	float* in[2] = {left.data (), right.data ()};
	float* out[2] = {outL.data (), outR.data ()};
	// Counts across all iterations, so each block continues the same signal instead of repeating
	// the first 512 samples.
	long frame = 0;
	for (auto _ : state)
	{
		state.PauseTiming ();
		for (int j = 0; j < kBlock; ++j, ++frame)
		{
			// Two sines per channel with different steps in radians per sample, so the left and
			// right channels differ.
			left[j] = 0.3f * std::sin (0.0571f * frame) + 0.1f * std::sin (0.31f * frame);
			right[j] = 0.3f * std::sin (0.0493f * frame) + 0.1f * std::sin (0.27f * frame);
		}
		state.ResumeTiming ();
		// DoNotOptimize on the returned value keeps the compiler from dropping the call.
		benchmark::DoNotOptimize (host.process (in, out, 2, kBlock));
	}
	// Seconds of audio processed: for example, 1000 iterations × 512 / 48000 ≈ 10.67 s.
	const double seconds = static_cast<double> (state.iterations ()) * kBlock / kRate;
	state.counters["audio_s"] = seconds;
	// kIsRate divides by elapsed time and kInvert turns the result over, giving processing time
	// per second of audio.
	state.counters["ns_per_audio_s"] =
	    benchmark::Counter (seconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ProcessPassThrough (benchmark::State& state)
{
	// Zero semitones and zero mute strength: the least work the callback does. The other cases use
	// 2 semitones and/or strength 0.6.
	processBlocks (state, 0, 0.0);
}
void BM_ProcessMute (benchmark::State& state)
{
	processBlocks (state, 0, 0.6);
}
void BM_ProcessTransposeUp2 (benchmark::State& state)
{
	processBlocks (state, 2, 0.0);
}
void BM_ProcessTransposeUp2Mute (benchmark::State& state)
{
	processBlocks (state, 2, 0.6);
}

// The vocal remover alone, on the same music, at 48 kHz in 512-sample blocks.
void BM_VocalRemover (benchmark::State& state)
{
	cadora::VocalRemover remover;
	// Sets the sample rate before the first call to process.
	remover.configure (kRate);
	std::vector<float> left (kBlock), right (kBlock);
	long frame = 0;
	for (auto _ : state)
	{
		state.PauseTiming ();
		for (int j = 0; j < kBlock; ++j, ++frame)
		{
			left[j] = 0.3f * std::sin (0.0571f * frame) + 0.1f * std::sin (0.31f * frame);
			right[j] = 0.3f * std::sin (0.0493f * frame) + 0.1f * std::sin (0.27f * frame);
		}
		state.ResumeTiming ();
		// Strength 0.6 matches the mute benchmarks. Both buffers are refilled before each call, so
		// every call sees fresh input.
		remover.process (left.data (), right.data (), kBlock, 0.6f);
		benchmark::DoNotOptimize (left.data ());
	}
	const double seconds = static_cast<double> (state.iterations ()) * kBlock / kRate;
	state.counters["audio_s"] = seconds;
	state.counters["ns_per_audio_s"] =
	    benchmark::Counter (seconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The benchmarks run and are reported in the order they are registered here.
BENCHMARK (BM_ProcessPassThrough);
BENCHMARK (BM_VocalRemover);
BENCHMARK (BM_ProcessMute);
BENCHMARK (BM_ProcessTransposeUp2);
BENCHMARK (BM_ProcessTransposeUp2Mute);

} // namespace

BENCHMARK_MAIN ();
