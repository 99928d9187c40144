#include "dsp/mathconstants.h"
#include "dsp/pitchtransposer.h"
#include "plugin/parameters.h"
#include "testhost.h"
#include "../dsp/stereosignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace cadora {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using test::Bus;
using test::makeChanges;
using test::runBlock;

constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN ();
constexpr float kInff = std::numeric_limits<float>::infinity ();

class ProcessCallback : public ::testing::Test
{
protected:
	test::ProcessorUnderTest p {44100.0, 512};
	void SetUp () override
	{
		ASSERT_EQ (kResultOk, p->setActive (true));
		double ignored;
		p->workerChannel ().takeHardness (ignored);
	}

	void fillSine (Bus& bus, double hz, float amplitude, int offset = 0)
	{
		for (size_t c = 0; c < bus.channels.size (); ++c)
			for (size_t j = 0; j < bus.channels[c].size (); ++j)
				bus.channels[c][j] =
				    amplitude *
				    static_cast<float> (std::sin (2 * kPi * hz * (offset + j) / 44100.0 + 0.3 * c));
	}
};

TEST_F (ProcessCallback, LastPointOfEachQueueWins)
{
	Bus in (2, 64), out (2, 64);
	auto changes = makeChanges ({{kParamMuteStrength, {0.2, 0.5, 0.9}}, {kParamPitch, {0.1, 0.7}}});
	ASSERT_EQ (kResultOk, runBlock (*p.processor, in, out, 64, changes.get ()));
	EXPECT_EQ (0.9, p->parameter (kParamMuteStrength));
	EXPECT_EQ (0.7, p->parameter (kParamPitch));
}

TEST_F (ProcessCallback, OnlyHardnessRaisesTheHandOverFlag)
{
	Bus in (2, 16), out (2, 16);
	double value = 0;
	for (ParamID id : {kParamRoot, kParamMinor, kParamPlayerSource, kParamMuteStrength, kParamPitch})
	{
		auto changes = makeChanges ({{id, {0.6}}});
		runBlock (*p.processor, in, out, 16, changes.get ());
		EXPECT_FALSE (p->workerChannel ().takeHardness (value)) << id;
	}
	auto changes = makeChanges ({{kParamHardness, {0.3}}, {99, {0.4}}});
	runBlock (*p.processor, in, out, 16, changes.get ());
	ASSERT_TRUE (p->workerChannel ().takeHardness (value));
	EXPECT_EQ (0.3, value);
	EXPECT_FALSE (p->workerChannel ().takeHardness (value));
}

TEST_F (ProcessCallback, ZeroSampleBlockAppliesChangesOnly)
{
	Bus in (2, 8, 0.5f), out (2, 8, -7.0f);
	auto changes = makeChanges ({{kParamMuteStrength, {0.4}}});
	ASSERT_EQ (kResultOk, runBlock (*p.processor, in, out, 0, changes.get ()));
	EXPECT_EQ (0.4, p->parameter (kParamMuteStrength));
	EXPECT_EQ (0u, p->workerChannel ().ring.written ());
	EXPECT_EQ (0, p->analysisSamples ());
	EXPECT_EQ (-7.0f, out.channels[0][0]);
}

TEST_F (ProcessCallback, PassThroughIsExactAtPitchZeroWithoutMute)
{
	Bus in (2, 512), out (2, 512);
	fillSine (in, 441.0, 0.7f);
	ASSERT_EQ (kResultOk, runBlock (*p.processor, in, out, 512));
	EXPECT_EQ (in.channels, out.channels);
}

TEST_F (ProcessCallback, MonoBusIsCopiedAndFedToTheRing)
{
	Bus in (1, 100, 0.25f), out (1, 100);
	auto changes = makeChanges ({{kParamMuteStrength, {1.0}}, {kParamPitch, {1.0}}});
	ASSERT_EQ (kResultOk, runBlock (*p.processor, in, out, 100, changes.get ()));
	EXPECT_EQ (in.channels, out.channels);
	EXPECT_EQ (100u, p->workerChannel ().ring.written ());
	EXPECT_EQ (0.25f, p->workerChannel ().ring.at (99));
}

TEST_F (ProcessCallback, MonoFeedIsTheChannelMean)
{
	const std::pair<std::vector<float>, float> cases[] = {
	    {{1, 1, 1, 1}, 1.0f},
	    {{1, -1, 0, 0}, 0.0f},
	    {{0.5f, 0.25f}, 0.375f},
	    {{1, 0, 0}, 1.0f / 3.0f},
	};
	uint64_t written = 0;
	for (const auto& [values, mean] : cases)
	{
		Bus in (static_cast<int> (values.size ()), 4), out (2, 4);
		for (size_t c = 0; c < values.size (); ++c)
			in.channels[c].assign (4, values[c]);
		ASSERT_EQ (kResultOk, runBlock (*p.processor, in, out, 4));
		written += 4;
		ASSERT_EQ (written, p->workerChannel ().ring.written ());
		EXPECT_FLOAT_EQ (mean, p->workerChannel ().ring.at (written - 1)) << values.size ();
	}
}

TEST_F (ProcessCallback, BlockLongerThanAnnouncedIsRefusedOnlyWhenTransposing)
{
	Bus in (2, 1024, 0.1f), out (2, 1024, 9.0f);
	auto transpose = makeChanges ({{kParamPitch, {0.7}}});
	EXPECT_EQ (kResultFalse, runBlock (*p.processor, in, out, 1024, transpose.get ()));
	EXPECT_EQ (9.0f, out.channels[0][0]);
	EXPECT_EQ (9.0f, out.channels[1][1023]);

	auto reset = makeChanges ({{kParamPitch, {0.5}}});
	EXPECT_EQ (kResultOk, runBlock (*p.processor, in, out, 1024, reset.get ()));
	EXPECT_EQ (in.channels, out.channels);
}

TEST_F (ProcessCallback, TransposerIsNotFedWhilePitchIsZero)
{
	// A separate transposer fed only the blocks the processor transposes must give the same
	// output as the processor, whose Pitch goes +2 -> 0 -> +2. Going to 0 the transposer fades
	// out over 10 ms (441 samples: blocks 10 and 11 still feed it), then the input passes as it is.
	// Coming back it resumes from the history it held, fed for two of its blocks (3528 samples)
	// while the input is still heard, then fades in: from block 36 on it is heard alone.
	PitchTransposer reference;
	reference.configure (2, 1764, 661);
	reference.setTransposeFactor (static_cast<float> (std::pow (2.0, 2 * 0.083333336f)));
	auto up = makeChanges ({{kParamPitch, {0.7}}});
	auto zero = makeChanges ({{kParamPitch, {0.5}}});
	Bus in (2, 256), out (2, 256), expected (2, 256);
	for (int block = 0; block < 46; ++block)
	{
		fillSine (in, 300.0 + 7 * block, 0.4f, 256 * block);
		IParameterChanges* changes = block == 0    ? up.get ()
		                             : block == 10 ? zero.get ()
		                             : block == 20 ? up.get ()
		                                           : nullptr;
		ASSERT_EQ (kResultOk, runBlock (*p.processor, in, out, 256, changes));
		const bool fed = block < 12 || block >= 20;
		if (fed)
		{
			const float* sources[2] = {in.pointers[0], in.pointers[1]};
			reference.processBlock (sources, 256, expected.pointers.data (), 256);
		}
		if (block < 10 || block >= 36)
		{
			EXPECT_EQ (expected.channels, out.channels) << block;
		}
		else if (block >= 12 && block < 33)
		{
			EXPECT_EQ (in.channels, out.channels) << block;
		}
	}
}

TEST_F (ProcessCallback, MuteStrengthLowersTheCentreAndKeepsSideAndBass)
{
	// Through process (), before and after transposition: a centred voice, an instrument panned
	// hard left and a centred bass, each measured at its (transposed) frequency with Mute
	// Strength 1 against the same run with Mute Strength 0.
	struct Part
	{
		const char* name;
		double hz;
		float left, right;
		double lowest, highest; // allowed change in dB
	};
	const Part parts[] = {{"voice", 600.0, 0.25f, 0.25f, -200.0, -20.0},
	                      {"panned", 1500.0, 0.25f, 0.0f, -2.0, 2.0},
	                      {"bass", 60.0, 0.25f, 0.25f, -1.0, 1.0}};
	for (int semitones : {0, 2})
	{
		std::vector<std::vector<float>> runs[2]; // [mute] -> channels
		for (int mute = 0; mute < 2; ++mute)
		{
			test::ProcessorUnderTest fresh {44100.0, 512};
			ASSERT_EQ (kResultOk, fresh->setActive (true));
			auto changes = makeChanges (
			    {{kParamPitch, {pitchFromSemitones (semitones)}}, {kParamMuteStrength, {1.0 * mute}}});
			runs[mute].assign (2, {});
			Bus in (2, 512), out (2, 512);
			for (int block = 0; block < 172; ++block)
			{
				for (int c = 0; c < 2; ++c)
					for (int j = 0; j < 512; ++j)
					{
						float v = 0.0f;
						for (const Part& part : parts)
							v += (c == 0 ? part.left : part.right) *
							     static_cast<float> (
							         std::sin (2 * kPi * part.hz * (512 * block + j) / 44100.0));
						in.channels[c][j] = v;
					}
				ASSERT_EQ (kResultOk,
				           runBlock (*fresh.processor, in, out, 512, block == 0 ? changes.get () : nullptr));
				for (int c = 0; c < 2; ++c)
					runs[mute][c].insert (runs[mute][c].end (), out.channels[c].begin (),
					                      out.channels[c].end ());
			}
		}
		const double factor = std::pow (2.0, semitones / 12.0);
		for (const Part& part : parts)
		{
			double level[2];
			for (int mute = 0; mute < 2; ++mute)
				level[mute] =
				    std::hypot (stereosignal::amplitudeAt (runs[mute][0], 44100, part.hz * factor, 44100.0),
				                stereosignal::amplitudeAt (runs[mute][1], 44100, part.hz * factor, 44100.0));
			const double change = stereosignal::decibels (level[1], level[0]);
			EXPECT_GE (change, part.lowest) << part.name << " at " << semitones << " semitones";
			EXPECT_LE (change, part.highest) << part.name << " at " << semitones << " semitones";
		}
	}
}

TEST_F (ProcessCallback, SwitchingPitchAndMovingStrengthNeverClick)
{
	// Pitch between 0 and a transposition and Mute Strength in jumps, as a singer turns the dial
	// and the slider: the output's largest step between samples stays near the music's own. A hard
	// switch between the dry music and the transposer's 40 ms later output jumps by up to the
	// music's amplitude (about 0.6 here against steps of 0.07).
	struct Move
	{
		int block;
		int semitones;
		double mute;
	};
	const Move moves[] = {{0, 0, 0.0},    {20, 0, 1.0},  {40, 2, 1.0},  {80, 0, 1.0},  {120, -3, 0.4},
	                      {160, -3, 0.0}, {180, 0, 0.0}, {200, 4, 0.7}, {215, 0, 0.7}, {230, 0, 0.0}};
	Bus in (2, 256), out (2, 256);
	float inputStep = 0.0f, outputStep = 0.0f;
	float last[2] = {0.0f, 0.0f}, lastIn[2] = {0.0f, 0.0f};
	for (int block = 0; block < 260; ++block)
	{
		std::unique_ptr<ParameterChanges> changes;
		for (const Move& m : moves)
			if (m.block == block)
				changes = makeChanges (
				    {{kParamPitch, {pitchFromSemitones (m.semitones)}}, {kParamMuteStrength, {m.mute}}});
		for (int c = 0; c < 2; ++c)
			for (int j = 0; j < 256; ++j)
			{
				const double t = (256.0 * block + j) / 44100.0;
				in.channels[c][j] = static_cast<float> (
				    0.2 * std::sin (2 * kPi * 82.0 * t) + 0.2 * std::sin (2 * kPi * 440.0 * t) +
				    (c == 0 ? 0.2 : 0.05) * std::sin (2 * kPi * 990.0 * t + 1.0));
			}
		ASSERT_EQ (kResultOk, runBlock (*p.processor, in, out, 256, changes.get ()));
		for (int c = 0; c < 2; ++c)
			for (int j = 0; j < 256; ++j)
			{
				if (block > 0 || j > 0)
				{
					inputStep = std::max (inputStep, std::fabs (in.channels[c][j] - lastIn[c]));
					outputStep = std::max (outputStep, std::fabs (out.channels[c][j] - last[c]));
				}
				lastIn[c] = in.channels[c][j];
				last[c] = out.channels[c][j];
			}
	}
	EXPECT_LT (outputStep, 1.5f * inputStep);
}

// The level a steady sine of amplitude a at a band's centre bin settles on, from what the
// measurement is: the bin of a Hann-windowed DFT holds a/2 times the window's sum, and the
// level is 5.8 times the square root of that per sample of the 512, at most 1.
double settledBandLevel (double a)
{
	double windowSum = 0.0;
	for (int i = 0; i < 512; ++i)
		windowSum += 0.5 - 0.5 * std::cos (2.0 * kPi * i / 511.0);
	return std::min (1.0, 5.8 * std::sqrt (a * windowSum / 2.0 / 512.0));
}

TEST_F (ProcessCallback, BandAnalysisEvery512SamplesAcrossBlocks)
{
	// Band 2 is DFT bin 9 of 512 samples. The two channels differ in phase by 0.3 rad, so
	// their mean, the mono feed, has 0.02 cos 0.15 as its amplitude.
	Bus in (2, 100), out (2, 100);
	int offset = 0;
	for (int block = 0; block < 1000; ++block)
	{
		fillSine (in, 44100.0 / 512 * 9, 0.02f, offset);
		offset += 100;
		runBlock (*p.processor, in, out, 100);
	}
	EXPECT_EQ (160, p->analysisSamples ());
	const double expected = settledBandLevel (0.02 * std::cos (0.15));
	EXPECT_NEAR (expected, p->statusBoard ().bandLevels[2].load (), 0.02 * expected);
	EXPECT_LT (p->statusBoard ().bandLevels[10].load (), 0.05 * expected) << "a band far away";
}

// Each processor has its own board: a second one, made, run and destroyed beside the first,
// leaves the first one's bands as they were.
TEST_F (ProcessCallback, AnotherProcessorLeavesTheBandLevelsAlone)
{
	Bus in (2, 512), out (2, 512);
	fillSine (in, 44100.0 / 512 * 9, 0.02f);
	for (int block = 0; block < 8; ++block)
		runBlock (*p.processor, in, out, 512);
	const float before = p->statusBoard ().bandLevels[2].load ();
	ASSERT_GT (before, 0.1f);
	{
		test::ProcessorUnderTest second;
		ASSERT_EQ (kResultOk, second->setActive (true));
		Bus loud (2, 512), ignored (2, 512);
		fillSine (loud, 44100.0 / 512 * 9, 0.5f);
		for (int block = 0; block < 8; ++block)
			runBlock (*second.processor, loud, ignored, 512);
		EXPECT_GT (second->statusBoard ().bandLevels[2].load (), 0.9f);
		EXPECT_EQ (before, p->statusBoard ().bandLevels[2].load ());
	}
	EXPECT_EQ (before, p->statusBoard ().bandLevels[2].load ());
}

// Level in dB of the frequency f in x[from, to) (a single-bin DFT, Hann-windowed).
double toneDb (const std::vector<float>& x, size_t from, size_t to, double f)
{
	double re = 0.0, im = 0.0, weight = 0.0;
	const size_t n = to - from;
	for (size_t i = 0; i < n; ++i)
	{
		const double w = 0.5 - 0.5 * std::cos (2.0 * kPi * i / (n - 1));
		const double a = 2.0 * kPi * f * static_cast<double> (from + i) / 44100.0;
		re += w * x[from + i] * std::cos (a);
		im -= w * x[from + i] * std::sin (a);
		weight += w;
	}
	return 20.0 * std::log10 (2.0 * std::sqrt (re * re + im * im) / weight + 1e-12);
}

// Mute Strength acts on the music as it leaves the plug-in, after the transposer: the
// centred part (a 1 kHz tone, the same on both channels) goes down, the side part (700 Hz in
// opposite phase) and the bass (60 Hz in the centre) stay. Two processors, one with Mute
// Strength 0 and one with 1, both at Pitch +2, compared tone by tone at the moved pitches.
TEST_F (ProcessCallback, MuteStrengthLowersTheCentreAfterTransposition)
{
	const double up = std::pow (2.0, 2.0 / 12.0);
	const size_t length = 44100 * 2;
	std::vector<float> outputs[2][2];
	for (int mute = 0; mute < 2; ++mute)
	{
		test::ProcessorUnderTest q (44100.0, 512);
		ASSERT_EQ (kResultOk, q->setActive (true));
		auto changes =
		    makeChanges ({{kParamPitch, {pitchFromSemitones (2)}}, {kParamMuteStrength, {double (mute)}}});
		Bus in (2, 512), out (2, 512);
		for (size_t start = 0; start < length; start += 512)
		{
			for (int j = 0; j < 512; ++j)
			{
				const double t = static_cast<double> (start + j) / 44100.0;
				const float centre =
				    0.2f * static_cast<float> (std::sin (2 * kPi * 1000 * t) + std::sin (2 * kPi * 60 * t));
				const float side = 0.1f * static_cast<float> (std::sin (2 * kPi * 700 * t));
				in.channels[0][j] = centre + side;
				in.channels[1][j] = centre - side;
			}
			ASSERT_EQ (kResultOk,
			           runBlock (*q.processor, in, out, 512, start == 0 ? changes.get () : nullptr));
			for (int c = 0; c < 2; ++c)
				outputs[mute][c].insert (outputs[mute][c].end (), out.channels[c].begin (),
				                         out.channels[c].end ());
		}
	}
	// The second half: transposer and remover settled.
	const size_t from = length / 2, to = length;
	for (int c = 0; c < 2; ++c)
	{
		const auto drop = [&] (double f) {
			return toneDb (outputs[0][c], from, to, f * up) - toneDb (outputs[1][c], from, to, f * up);
		};
		EXPECT_GT (drop (1000), 15.0) << "the centre goes down, channel " << c;
		EXPECT_LT (drop (700), 1.0) << "the side stays, channel " << c;
		EXPECT_LT (std::fabs (drop (60)), 3.0) << "the bass stays, channel " << c;
	}
}

TEST_F (ProcessCallback, NonFiniteInputIsSilenceOnEveryPath)
{
	for (double pitch : {0.5, 0.7})
	{
		Bus in (2, 256), out (2, 256);
		fillSine (in, 1000.0, 0.5f);
		in.channels[0][10] = kNaNf;
		in.channels[1][20] = kInff;
		in.channels[0][30] = -kInff;
		auto changes = makeChanges ({{kParamPitch, {pitch}}, {kParamMuteStrength, {0.5}}});
		for (int block = 0; block < 20; ++block)
		{
			ASSERT_EQ (kResultOk,
			           runBlock (*p.processor, in, out, 256, block == 0 ? changes.get () : nullptr));
			for (int c = 0; c < 2; ++c)
				for (float v : out.channels[c])
					ASSERT_TRUE (std::isfinite (v)) << "pitch " << pitch << " block " << block;
		}
		const MonoRing& ring = p->workerChannel ().ring;
		for (uint64_t n = 0; n < ring.size (); ++n)
			ASSERT_TRUE (std::isfinite (ring.at (n)));
		for (auto& level : p->statusBoard ().bandLevels)
			ASSERT_TRUE (std::isfinite (level.load ()));
	}
}

TEST_F (ProcessCallback, NonFiniteSamplesCopyAsZeroAtPitchZero)
{
	Bus in (2, 8, 0.5f), out (2, 8);
	in.channels[0][3] = kNaNf;
	in.channels[1][4] = -kInff;
	ASSERT_EQ (kResultOk, runBlock (*p.processor, in, out, 8));
	EXPECT_EQ (0.0f, out.channels[0][3]);
	EXPECT_EQ (0.0f, out.channels[1][4]);
	EXPECT_EQ (0.25f, p->workerChannel ().ring.at (3));
}

// The feed takes the mean of the channels, converted from double: unequal channels whose
// mean is not zero show that both reached it.
TEST_F (ProcessCallback, SixtyFourBitBlockIsCopied)
{
	std::vector<double> left (8, 0.5), right (8, 0.25), outL (8), outR (8);
	left[7] = 0.1;
	right[7] = 0.3;
	double* inPtrs[2] = {left.data (), right.data ()};
	double* outPtrs[2] = {outL.data (), outR.data ()};
	BlockData block (inPtrs, outPtrs, 2, 8);
	ASSERT_EQ (kResultOk, p->process (*block));
	EXPECT_EQ (left, outL);
	EXPECT_EQ (right, outR);
	EXPECT_EQ (8u, p->workerChannel ().ring.written ());
	EXPECT_FLOAT_EQ (0.375f, p->workerChannel ().ring.at (0));
	EXPECT_FLOAT_EQ (0.2f, p->workerChannel ().ring.at (7));
}

TEST_F (ProcessCallback, MissingBuffersDoNothing)
{
	BlockData block (static_cast<float* const*> (nullptr), nullptr, 2, 8);
	EXPECT_EQ (kResultOk, p->process (*block));
	EXPECT_EQ (0u, p->workerChannel ().ring.written ());
}

} // namespace
} // namespace cadora
