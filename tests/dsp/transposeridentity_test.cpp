// The transposer's output, bit for bit, on music at every shift the plug-in offers: a
// fingerprint of every output sample, recorded before the spectral stage was split into its
// four parts and compared ever since. Any change of arithmetic (order of operations, a
// float that became a double, a state that is reset differently) changes it; a change that
// is meant to alter the sound must record new figures and say why.
#include "dsp/pitchtransposer.h"
#include "tools/host/demomusic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace cadora {
namespace {

constexpr int kRate = 44100;
constexpr int kHostBlock = 512;
constexpr uint32_t kSeed = 20250;

// FNV-1a over the bit patterns of the samples, both channels interleaved.
uint64_t fingerprint (const std::vector<float>& left, const std::vector<float>& right)
{
	uint64_t h = 0xCBF29CE484222325ULL;
	for (size_t i = 0; i < left.size (); ++i)
	{
		for (float v : {left[i], right[i]})
		{
			uint32_t bits = 0;
			std::memcpy (&bits, &v, sizeof bits);
			for (int b = 0; b < 4; ++b)
			{
				h ^= (bits >> (8 * b)) & 0xFF;
				h *= 0x100000001B3ULL;
			}
		}
	}
	return h;
}

// The demo clip through a transposer set up as the processor sets it up at 44.1 kHz, in
// host blocks, at the factor the process callback uses for `semitones`.
uint64_t transposedFingerprint (const DemoClip& music, int semitones)
{
	PitchTransposer t;
	t.configure (2, static_cast<int> (kRate * 0.04f), static_cast<int> (kRate * 0.015f));
	t.seedRandom (kSeed);
	t.setTransposeFactor (static_cast<float> (
	    std::pow (2.0, static_cast<double> (static_cast<float> (semitones) * 0.083333336f))));
	const size_t n = music.frames ();
	std::vector<float> inL (n), inR (n), outL (n), outR (n);
	for (size_t i = 0; i < n; ++i)
	{
		inL[i] = music.interleaved[2 * i];
		inR[i] = music.interleaved[2 * i + 1];
	}
	for (size_t p = 0; p < n; p += kHostBlock)
	{
		const int count = static_cast<int> (std::min<size_t> (kHostBlock, n - p));
		const float* in[2] = {inL.data () + p, inR.data () + p};
		float* out[2] = {outL.data () + p, outR.data () + p};
		t.processBlock (in, count, out, count);
	}
	return fingerprint (outL, outR);
}

TEST (TransposerIdentity, EveryShiftGivesTheRecordedOutput)
{
	const DemoClip music = makeDemoClip (4.0);
	// Shifts -5 .. +5; 0 runs the engine at factor 1 (the process callback bypasses it).
	const uint64_t recorded[11] = {
#if defined(_WIN32)
#include "transposeridentity_win32.inc"
#else
#include "transposeridentity_linux.inc"
#endif
	};
	for (int s = -5; s <= 5; ++s)
	{
		const uint64_t got = transposedFingerprint (music, s);
		EXPECT_EQ (recorded[s + 5], got) << "shift " << s << ": 0x" << std::hex << got;
	}
}

TEST (TransposerIdentity, TheSameSeedRepeatsTheOutput)
{
	const DemoClip music = makeDemoClip (1.0);
	EXPECT_EQ (transposedFingerprint (music, 3), transposedFingerprint (music, 3));
}

} // namespace
} // namespace cadora
