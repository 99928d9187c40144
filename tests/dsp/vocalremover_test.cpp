#include "dsp/vocalremover.h"

#include "stereosignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace cadora {
namespace {

using stereosignal::amplitudeAt;
using stereosignal::decibels;
using stereosignal::largestStep;
using stereosignal::Stereo;
using stereosignal::Tone;
using stereosignal::tones;

constexpr int kBlock = 512;

// Runs the remover over the whole signal in host-sized blocks at one strength.
void run (VocalRemover& remover, Stereo& s, float strength)
{
	const int n = static_cast<int> (s.left.size ());
	for (int p = 0; p < n; p += kBlock)
		remover.process (s.left.data () + p, s.right.data () + p, std::min (kBlock, n - p), strength);
}

// Change in dB of the tone at `hz`, both channels together, over the settled second half.
double changeAt (const Stereo& before, const Stereo& after, double hz, double rate)
{
	const int half = static_cast<int> (before.left.size ()) / 2;
	const double in =
	    std::hypot (amplitudeAt (before.left, half, hz, rate), amplitudeAt (before.right, half, hz, rate));
	const double out =
	    std::hypot (amplitudeAt (after.left, half, hz, rate), amplitudeAt (after.right, half, hz, rate));
	return decibels (out, in);
}

Stereo processed (const std::vector<Tone>& parts, double rate, float strength)
{
	Stereo s = tones (parts, static_cast<int> (rate), rate);
	VocalRemover remover;
	remover.configure (rate);
	run (remover, s, strength);
	return s;
}

TEST (VocalRemover, CentredVoiceGoesAtFullStrengthAtEveryRate)
{
	for (double rate : {44100.0, 48000.0, 96000.0})
		for (double hz : {300.0, 1000.0, 4000.0})
		{
			const std::vector<Tone> voice = {{hz, 0.5f, 0.5f}};
			const Stereo out = processed (voice, rate, 1.0f);
			EXPECT_LT (changeAt (tones (voice, static_cast<int> (rate), rate), out, hz, rate), -25.0)
			    << hz << " Hz at " << rate;
		}
}

TEST (VocalRemover, PannedInstrumentKeepsItsLevelAndPlace)
{
	// Pans of a constant-power law: hard left and right, and 22 / 106 of 127, which puts three
	// quarters of the instrument's energy into the mid. A remover that only drops the mid loses
	// 6 dB of those; one that also mixes the channels moves a hard-left part into the right.
	struct Case
	{
		const char* pan;
		float left, right;
	};
	const Case cases[] = {{"hard left", 1.0f, 0.0f},
	                      {"hard right", 0.0f, 1.0f},
	                      {"22 of 127", 0.964f, 0.267f},
	                      {"106 of 127", 0.267f, 0.964f}};
	for (double rate : {44100.0, 48000.0})
		for (const Case& c : cases)
			for (double hz : {500.0, 2500.0})
			{
				const std::vector<Tone> part = {{hz, 0.4f * c.left, 0.4f * c.right}};
				const Stereo in = tones (part, static_cast<int> (rate), rate);
				const Stereo out = processed (part, rate, 1.0f);
				EXPECT_NEAR (0.0, changeAt (in, out, hz, rate), 1.0)
				    << c.pan << " " << hz << " Hz at " << rate;
				const int half = static_cast<int> (rate) / 2;
				for (const auto& [inChannel, outChannel] :
				     {std::pair (&in.left, &out.left), std::pair (&in.right, &out.right)})
					EXPECT_NEAR (amplitudeAt (*inChannel, half, hz, rate),
					             amplitudeAt (*outChannel, half, hz, rate), 0.02)
					    << c.pan << " " << hz << " Hz at " << rate;
			}
}

TEST (VocalRemover, CentreGoesAndPannedPartStaysInOneBand)
{
	// A voice and an instrument panned hard left an octave-band apart or inside the same band:
	// the mid holds both, only the part the side does not explain is the voice.
	const double rate = 44100.0;
	for (const auto& [voiceHz, instrumentHz] : {std::pair (1000.0, 1230.0), std::pair (440.0, 3000.0)})
	{
		const std::vector<Tone> mix = {{voiceHz, 0.3f, 0.3f}, {instrumentHz, 0.3f, 0.0f}};
		const Stereo in = tones (mix, static_cast<int> (rate), rate);
		const Stereo out = processed (mix, rate, 1.0f);
		EXPECT_LT (changeAt (in, out, voiceHz, rate), -20.0) << voiceHz << " with " << instrumentHz;
		EXPECT_NEAR (0.0, changeAt (in, out, instrumentHz, rate), 1.0) << voiceHz << " with " << instrumentHz;
	}
}

// Energy of the mid over the second half.
double midEnergyOfSecondHalf (const Stereo& s)
{
	double energy = 0.0;
	for (std::size_t i = s.left.size () / 2; i < s.left.size (); ++i)
	{
		const double m = 0.5 * (double (s.left[i]) + s.right[i]);
		energy += m * m;
	}
	return energy;
}

// A sung tone with vibrato and a reverb of its own in each channel: sparse echoes of it, drawn
// apart for left and right, over 5..150 ms and fading.
Stereo reverberantVoice (double rate, float reverb, uint32_t seed)
{
	const int n = static_cast<int> (rate);
	const double pi = std::acos (-1.0);
	std::vector<double> voice (n);
	double phase = 0.0;
	for (int i = 0; i < n; ++i)
	{
		phase += 2.0 * pi * 1000.0 * (1.0 + 0.01 * std::sin (2.0 * pi * 5.5 * i / rate)) / rate;
		voice[i] = 0.3 * std::sin (phase);
	}
	Stereo s;
	for (auto* channel : {&s.left, &s.right})
	{
		std::vector<double> wet (voice);
		for (int echo = 0; echo < 60; ++echo)
		{
			seed = seed * 1664525u + 1013904223u;
			const double ms = 5.0 + 145.0 * (seed >> 8) / 16777216.0;
			const double gain = reverb * ((seed & 1u) ? 1.0 : -1.0) * std::exp (-ms / 60.0);
			const int delay = static_cast<int> (ms * rate / 1000.0);
			for (int i = delay; i < n; ++i)
				wet[i] += gain * voice[i - delay];
		}
		channel->assign (wet.begin (), wet.end ());
	}
	return s;
}

TEST (VocalRemover, CentreGoesUnderItsOwnReverb)
{
	// The reverb puts the voice into the side, where a centre remover leaves it; the voice's mid
	// must go nonetheless, though over any short stretch the side now looks like the voice.
	const double rate = 44100.0;
	for (uint32_t seed : {777u, 4242u})
	{
		const Stereo in = reverberantVoice (rate, 0.15f, seed);
		Stereo out = in;
		VocalRemover remover;
		remover.configure (rate);
		run (remover, out, 1.0f);
		const double change = 10.0 * std::log10 (midEnergyOfSecondHalf (out) / midEnergyOfSecondHalf (in));
		EXPECT_LT (change, -8.0) << "reverb drawn from " << seed;
	}
}

TEST (VocalRemover, BassPassesWithinOneDecibelAtEveryStrength)
{
	for (double rate : {44100.0, 48000.0, 96000.0})
		for (double hz : {40.0, 60.0, 120.0})
			for (float strength : {0.25f, 0.5f, 0.75f, 1.0f})
			{
				const std::vector<Tone> bass = {{hz, 0.5f, 0.5f}};
				const Stereo out = processed (bass, rate, strength);
				EXPECT_NEAR (0.0, changeAt (tones (bass, static_cast<int> (rate), rate), out, hz, rate), 0.7)
				    << hz << " Hz at " << rate << ", strength " << strength;
			}
}

TEST (VocalRemover, CornersAreInHertz)
{
	// A centred 220 Hz tone sits on the crossover's slope, where a corner fixed in samples would
	// move by an octave between 48 and 96 kHz.
	const std::vector<Tone> tone = {{220.0, 0.5f, 0.5f}};
	std::vector<double> changes;
	for (double rate : {44100.0, 48000.0, 96000.0})
		changes.push_back (changeAt (tones (tone, static_cast<int> (rate), rate),
		                             processed (tone, rate, 1.0f), 220.0, rate));
	EXPECT_NEAR (changes[0], changes[1], 0.5);
	EXPECT_NEAR (changes[0], changes[2], 0.5);
	EXPECT_LT (changes[0], -9.0);
}

TEST (VocalRemover, AtThresholdChannelsStayBitIdentical)
{
	// Never engaged, and again once a fade-out to the threshold has finished.
	const double rate = 48000.0;
	const std::vector<Tone> music = {{440.0, 0.5f, 0.5f}, {900.0, 0.3f, 0.0f}};
	Stereo in = tones (music, kBlock, rate);
	VocalRemover remover;
	remover.configure (rate);
	for (float strength : {0.0f, 0.001f})
	{
		Stereo s = in;
		remover.process (s.left.data (), s.right.data (), kBlock, strength);
		EXPECT_EQ (0, std::memcmp (s.left.data (), in.left.data (), kBlock * sizeof (float)));
		EXPECT_EQ (0, std::memcmp (s.right.data (), in.right.data (), kBlock * sizeof (float)));
	}
	Stereo s = in;
	remover.process (s.left.data (), s.right.data (), kBlock, 1.0f);
	EXPECT_TRUE (remover.engaged ());
	int blocks = 0;
	for (; remover.engaged () && blocks < 100; ++blocks)
	{
		s = in;
		remover.process (s.left.data (), s.right.data (), kBlock, 0.001f);
	}
	EXPECT_LE (blocks * kBlock, static_cast<int> (0.02 * rate) + kBlock); // a 10 ms fade
	s = in;
	remover.process (s.left.data (), s.right.data (), kBlock, 0.0f);
	EXPECT_EQ (0, std::memcmp (s.left.data (), in.left.data (), kBlock * sizeof (float)));
	EXPECT_EQ (0, std::memcmp (s.right.data (), in.right.data (), kBlock * sizeof (float)));
}

TEST (VocalRemover, StrengthJumpsNeverClick)
{
	// A host moves Mute Strength in steps, also across the threshold where the remover engages
	// and lets go. A switch without a fade would jump by up to the music's amplitude (about 0.6
	// here); the smoothed strength and the fade keep every step near the music's own.
	const double rate = 44100.0;
	const std::vector<Tone> music = {{83.1, 0.3f, 0.3f}, {441.7, 0.3f, 0.3f}, {997.3, 0.3f, 0.05f}};
	const int blocks = 80;
	Stereo in = tones (music, blocks * kBlock, rate);
	Stereo out = in;
	VocalRemover remover;
	remover.configure (rate);
	const float schedule[] = {0.0f, 1.0f, 0.0f, 0.5f, 0.2f, 1.0f, 0.0f, 0.7f};
	for (int b = 0; b < blocks; ++b)
		remover.process (out.left.data () + b * kBlock, out.right.data () + b * kBlock, kBlock,
		                 schedule[b / 10]);
	for (const auto& [input, output] : {std::pair (&in.left, &out.left), std::pair (&in.right, &out.right)})
		EXPECT_LT (largestStep (*output), 1.2f * largestStep (*input));
}

TEST (VocalRemover, FullScaleNeverLeavesUnitRangeNorPlateaus)
{
	// Harmonics in phase make a full-scale wave whose allpass-shifted copy peaks above 1; a
	// hard clip would hold runs of samples at exactly +-1.
	for (float strength : {0.01f, 0.3f, 0.7f, 1.0f})
	{
		std::vector<Tone> wave;
		for (int h = 1; h <= 8; ++h)
			wave.push_back ({220.0 * h, 0.25f / h, (h % 2 ? 0.25f : -0.25f) / h});
		Stereo s = tones (wave, 48000, 48000.0);
		float peak = 0.0f;
		for (std::size_t i = 0; i < s.left.size (); ++i)
			peak = std::max ({peak, std::fabs (s.left[i]), std::fabs (s.right[i])});
		for (std::size_t i = 0; i < s.left.size (); ++i)
		{
			s.left[i] /= peak;
			s.right[i] /= peak;
		}
		VocalRemover remover;
		remover.configure (48000.0);
		run (remover, s, strength);
		int atLimit = 0;
		for (std::size_t i = 0; i < s.left.size (); ++i)
		{
			ASSERT_LE (std::fabs (s.left[i]), 1.0f) << strength;
			ASSERT_LE (std::fabs (s.right[i]), 1.0f) << strength;
			atLimit += std::fabs (s.left[i]) == 1.0f || std::fabs (s.right[i]) == 1.0f;
		}
		EXPECT_EQ (0, atLimit) << strength;
	}
}

TEST (VocalRemover, RecoversFromSamplesOutsideTheFloatRange)
{
	const double rate = 44100.0;
	const std::vector<Tone> voice = {{1000.0, 0.5f, 0.5f}};
	Stereo s = tones (voice, static_cast<int> (rate), rate);
	const Stereo in = s;
	s.left[100] = std::numeric_limits<float>::quiet_NaN ();
	s.right[200] = 3e38f;
	s.left[201] = -3e38f;
	VocalRemover remover;
	remover.configure (rate);
	run (remover, s, 1.0f);
	for (std::size_t i = 0; i < s.left.size (); ++i)
	{
		ASSERT_TRUE (std::isfinite (s.left[i]) && std::fabs (s.left[i]) <= 1.0f) << i;
		ASSERT_TRUE (std::isfinite (s.right[i]) && std::fabs (s.right[i]) <= 1.0f) << i;
	}
	EXPECT_LT (changeAt (in, s, 1000.0, rate), -25.0);
}

} // namespace
} // namespace cadora
