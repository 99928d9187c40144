// The plug-in driven the way a long live session and a careless host drive it: a thousand
// activations at changing sample rates and block sizes, ten minutes of audio with random
// automation and bursts of NaN and infinity, and two processors side by side. Each test
// prints what it measured (threads, memory, peaks), so that a run under Wine or a
// sanitizer can be compared with a native one.
#include "dsp/mathconstants.h"
#include "platform/memoryregions.h"
#include "platform/threadcount.h"
#include "plugin/ids.h"
#include "testhost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <random>
#include <thread>

namespace cadora {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr int32 kMaxBlock = 8192;

// Amplitude of the frequency f in x at `rate` (a Hann-windowed single-bin DFT).
double toneLevel (const std::vector<double>& x, double f, double kRate)
{
	double re = 0.0, im = 0.0, weight = 0.0;
	for (size_t i = 0; i < x.size (); ++i)
	{
		const double w = 0.5 - 0.5 * std::cos (kTwoPi * i / (x.size () - 1));
		re += w * x[i] * std::cos (kTwoPi * f * i / kRate);
		im -= w * x[i] * std::sin (kTwoPi * f * i / kRate);
		weight += w;
	}
	return 2.0 * std::sqrt (re * re + im * im) / weight;
}

size_t privateBytes ()
{
	size_t total = 0;
	platform::walkWritableRegions ([&] (const platform::MemoryRegion& region) {
		total += region.size;
		return true;
	});
	return total;
}

// Planar input and output of one bus in both sample sizes, kMaxBlock long.
struct Buffers
{
	int channels;
	bool doubles;
	std::vector<std::vector<float>> in32, out32;
	std::vector<std::vector<double>> in64, out64;
	std::vector<float*> in32p, out32p;
	std::vector<double*> in64p, out64p;

	Buffers (int numChannels, bool sixtyFour)
	: channels (numChannels)
	, doubles (sixtyFour)
	, in32 (numChannels, std::vector<float> (kMaxBlock))
	, out32 (in32)
	, in64 (numChannels, std::vector<double> (kMaxBlock))
	, out64 (in64)
	{
		for (int c = 0; c < channels; ++c)
		{
			in32p.push_back (in32[c].data ());
			out32p.push_back (out32[c].data ());
			in64p.push_back (in64[c].data ());
			out64p.push_back (out64[c].data ());
		}
	}
	void set (int c, int j, double value)
	{
		in32[c][j] = static_cast<float> (value);
		in64[c][j] = value;
	}
	double out (int c, int j) const { return doubles ? out64[c][j] : out32[c][j]; }

	tresult process (IAudioProcessor& p, int32 n, IParameterChanges* changes)
	{
		if (doubles)
		{
			BlockData block (in64p.data (), out64p.data (), channels, n, changes);
			return p.process (*block);
		}
		BlockData block (in32p.data (), out32p.data (), channels, n, changes);
		return p.process (*block);
	}
};

// Music-like input (two tones and noise, peak below 1) with, now and then, a burst of
// NaN and infinities; and random automation of every parameter.
class Session
{
public:
	explicit Session (uint32_t seed, double rate) : random (seed), sampleRate (rate) {}

	int32 blockSize () { return std::uniform_int_distribution<int32> (1, kMaxBlock) (random); }

	void fill (Buffers& b, int32 n)
	{
		std::uniform_real_distribution<double> noise (-0.1, 0.1);
		const bool burst = std::uniform_int_distribution<int> (0, 40) (random) == 0;
		const int32 burstStart = std::uniform_int_distribution<int32> (0, n - 1) (random);
		const int32 burstEnd =
		    std::min (n, burstStart + std::uniform_int_distribution<int32> (1, 600) (random));
		constexpr double kBroken[3] = {std::numeric_limits<double>::quiet_NaN (),
		                               std::numeric_limits<double>::infinity (),
		                               -std::numeric_limits<double>::infinity ()};
		for (int32 j = 0; j < n; ++j, ++sample)
		{
			const double t = static_cast<double> (sample) / sampleRate;
			for (int c = 0; c < b.channels; ++c)
			{
				double v = 0.4 * std::sin (kTwoPi * (220.0 + 110.0 * c) * t) +
				           0.3 * std::sin (kTwoPi * 659.3 * t) + noise (random);
				if (burst && j >= burstStart && j < burstEnd)
					v = kBroken[(j + c) % 3];
				b.set (c, j, v);
			}
		}
	}

	std::unique_ptr<ParameterChanges> automation (int32 n)
	{
		auto changes = std::make_unique<ParameterChanges> (kParamCount);
		std::uniform_int_distribution<int> count (0, 3), pointCount (1, 4), id (0, kParamCount - 1);
		std::uniform_int_distribution<int32> offset (0, n - 1);
		std::uniform_real_distribution<double> value (0.0, 1.0);
		for (int i = count (random); i > 0; --i)
		{
			int32 index = 0;
			IParamValueQueue* queue = changes->addParameterData (static_cast<ParamID> (id (random)), index);
			std::vector<int32> offsets (static_cast<size_t> (pointCount (random)));
			for (auto& o : offsets)
				o = offset (random);
			std::sort (offsets.begin (), offsets.end ());
			for (int32 o : offsets)
				queue->addPoint (o, value (random), index);
		}
		return changes;
	}

private:
	std::mt19937 random;
	double sampleRate;
	uint64_t sample = 0;
};

void setUp (IAudioProcessor& p, double rate, int32 maxBlock)
{
	ProcessSetup setup {kRealtime, kSample32, maxBlock, rate};
	p.setupProcessing (setup);
}

TEST (Stress, AThousandActivationsAtChangingRatesLeaveNoThreadAndNoMemoryBehind)
{
	const double rates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};
	const int32 blocks[] = {1, 64, 333, 512, 1024, 4096, 8192};
	test::ProcessorUnderTest p (44100.0, kMaxBlock, test::WorkerKind::thread);
	Buffers stereo (2, false);
	Session session (7, 44100.0);
	auto cycle = [&] (int i) {
		const double rate = rates[i % std::size (rates)];
		const int32 block = blocks[i % std::size (blocks)];
		setUp (*p.processor, rate, block);
		ASSERT_EQ (kResultOk, p->setActive (true)) << rate;
		for (int b = 0; b < 2; ++b)
		{
			session.fill (stereo, block);
			auto changes = session.automation (block);
			ASSERT_EQ (kResultOk, stereo.process (*p.processor, block, changes.get ()))
			    << rate << " " << block;
		}
		ASSERT_EQ (kResultOk, p->setActive (false)) << rate;
	};
	// A few rounds first, so that what stays for good (allocator pools, FFTW's plans,
	// the auto-tune search's module list) is there before the measurement.
	for (int i = 0; i < 2 * static_cast<int> (std::size (rates)); ++i)
		cycle (i);
	const size_t threadsBefore = platform::threadsOfThisProcess ();
	ASSERT_EQ (kResultOk, p->setActive (true));
	ASSERT_EQ (threadsBefore + 1, platform::threadsOfThisProcess ()) << "the count sees the worker";
	ASSERT_EQ (kResultOk, p->setActive (false));
	const size_t bytesBefore = privateBytes ();
	for (int i = 0; i < 1000; ++i)
	{
		cycle (i);
		if (HasFatalFailure ())
			return;
	}
	const size_t threadsAfter = platform::threadsOfThisProcess ();
	const size_t bytesAfter = privateBytes ();
	std::printf ("1000 activations: threads %zu -> %zu, private writable memory %.1f -> %.1f MiB\n",
	             threadsBefore, threadsAfter, bytesBefore / 1048576.0, bytesAfter / 1048576.0);
	EXPECT_EQ (threadsBefore, threadsAfter);
	// One leaked ring at 192 kHz is 6 MiB; a leaked worker stack 1 to 8 MiB.
	EXPECT_LT (static_cast<double> (bytesAfter), static_cast<double> (bytesBefore) + 16.0 * 1048576.0);
}

struct Variant
{
	int channels;
	bool doubles;
	const char* label;
};

TEST (Stress, TenMinutesOfRandomAutomationAndBrokenInputGiveFiniteBoundedOutput)
{
	constexpr double kRate = 48000.0;
	constexpr double kSecondsEach = 150.0; // four variants: ten minutes in all
	const Variant variants[] = {{2, false, "stereo 32-bit"},
	                            {1, false, "mono 32-bit"},
	                            {2, true, "stereo 64-bit"},
	                            {1, true, "mono 64-bit"}};
	for (const Variant& v : variants)
	{
		test::ProcessorUnderTest p (kRate, kMaxBlock, test::WorkerKind::thread);
		ASSERT_EQ (kResultOk, p->setActive (true));
		Buffers buffers (v.channels, v.doubles);
		Session session (static_cast<uint32_t> (v.channels * 10 + v.doubles), kRate);
		double peak = 0.0;
		uint64_t done = 0;
		while (done < static_cast<uint64_t> (kSecondsEach * kRate))
		{
			const int32 n = session.blockSize ();
			session.fill (buffers, n);
			auto changes = session.automation (n);
			ASSERT_EQ (kResultOk, buffers.process (*p.processor, n, changes.get ())) << v.label;
			for (int c = 0; c < v.channels; ++c)
				for (int32 j = 0; j < n; ++j)
				{
					const double out = buffers.out (c, j);
					ASSERT_TRUE (std::isfinite (out)) << v.label << " after " << done << " samples";
					peak = std::max (peak, std::fabs (out));
				}
			done += static_cast<uint64_t> (n);
		}
		// After all that, clean music still comes through, moved up two semitones: at 440 Hz
		// in, 493.88 Hz out (on the 64-bit path, which copies, 440 Hz stays).
		auto twoUp = test::makeChanges ({{kParamPitch, {0.7}}, {kParamMuteStrength, {0.0}}});
		std::vector<double> tail;
		for (int block = 0; block < 24; ++block)
		{
			for (int c = 0; c < v.channels; ++c)
				for (int32 j = 0; j < 4000; ++j)
					buffers.set (c, j, 0.5 * std::sin (kTwoPi * 440.0 * (block * 4000 + j) / kRate));
			ASSERT_EQ (kResultOk, buffers.process (*p.processor, 4000, block == 0 ? twoUp.get () : nullptr));
			for (int32 j = 0; block >= 12 && j < 4000; ++j)
				tail.push_back (buffers.out (0, j));
		}
		const bool transposed = !v.doubles && v.channels >= 2;
		const double heard = transposed ? 440.0 * std::pow (2.0, 2.0 / 12.0) : 440.0;
		const double atHeard = toneLevel (tail, heard, kRate);
		const double atInput = toneLevel (tail, transposed ? 440.0 : 493.88, kRate);
		std::printf (
		    "%s: %.0f s of audio, output peak %.3f, then clean music: %.3f at %.2f Hz, %.4f at the other\n",
		    v.label, done / kRate, peak, atHeard, heard, atInput);
		EXPECT_NEAR (atHeard, 0.5, 0.05)
		    << v.label << ": the processor never recovered from the broken input";
		EXPECT_LT (atInput, 0.01) << v.label << ": not moved as Pitch says";
		// The input peaks below 1; the transposer's overlap and the vocal remover may add
		// a little, never a multiple.
		EXPECT_LT (peak, 2.0) << v.label;
	}
}

// Output of `seconds` of a seeded session through a fresh, active processor at 44.1 kHz.
std::vector<float> sessionOutput (uint32_t seed, double seconds)
{
	test::ProcessorUnderTest p (44100.0, kMaxBlock, test::WorkerKind::thread);
	EXPECT_EQ (kResultOk, p->setActive (true));
	Buffers stereo (2, false);
	Session session (seed, 44100.0);
	std::vector<float> out;
	while (out.size () < static_cast<size_t> (seconds * 44100.0))
	{
		const int32 n = session.blockSize ();
		session.fill (stereo, n);
		auto changes = session.automation (n);
		EXPECT_EQ (kResultOk, stereo.process (*p.processor, n, changes.get ()));
		out.insert (out.end (), stereo.out32[0].begin (), stereo.out32[0].begin () + n);
	}
	return out;
}

TEST (Stress, TwoProcessorsSideBySideDoNotHearEachOther)
{
	const std::vector<float> alone = sessionOutput (1, 20.0);
	std::vector<float> first, second;
	std::thread other ([&] { second = sessionOutput (2, 20.0); });
	first = sessionOutput (1, 20.0);
	other.join ();
	ASSERT_EQ (alone.size (), first.size ());
	EXPECT_TRUE (alone == first) << "a processor's output depends on another one running";
	EXPECT_FALSE (second == first);
}

} // namespace
} // namespace cadora
