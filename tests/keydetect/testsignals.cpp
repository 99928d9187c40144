/*
 * Builds synthetic audio for key and tempo tests and feeds it into a ring the way the processor
 * and its worker do. Helpers in the anonymous namespace add clicks, notes, kicks and noise bursts
 * into a buffer that is already sized, and each stops at the buffer's end. The public generators
 * place these sounds at beat positions from beatStart. RingFeeder keeps a count of written samples
 * and its own clock, writes 150 ms portions, and runs a detection pass after each portion once
 * enough audio has been written.
 */
#include "testsignals.h"

#include "dsp/mathconstants.h"

#include <algorithm>
#include <cmath>

namespace cadora {
namespace test {
namespace {

// 150 ms in nanoseconds, matching the 3/20-second portions written by play.
constexpr int64_t kCycleNs = 150000000;

double midiToHz (int note)
{
	// Equal temperament with note 69 at 440 Hz: note 81 gives 880 Hz and note 57 gives 220 Hz.
	return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

// A fixed-seed linear congruential generator: the same noise in every run.
class Noise
{
public:
	float next ()
	{
		// Unsigned arithmetic wraps modulo 2^32, so the step needs no masking.
		state = state * 1664525u + 1013904223u;
		// The top 24 bits divided by 2^23 fall in [0, 2), and the shift moves them to [-1, 1).
		return static_cast<float> (state >> 8) / 8388608.0f - 1.0f;
	}

private:
	uint32_t state = 1;
};

size_t beatStart (double beat, double samplesPerBeat)
{
	// Rounding each beat from its index, instead of adding a rounded period, keeps positions from
	// drifting: at 170 BPM and 48 kHz a beat is 16941.18 samples, and beat 3 lands at 50824.
	return static_cast<size_t> (std::lround (beat * samplesPerBeat));
}

// 10 ms of 2 kHz, fading out.
void addClick (std::vector<float>& out, size_t first, double amplitude, int32_t sampleRate)
{
	// 480 samples at 48 kHz, with the envelope falling linearly to zero.
	const size_t burst = static_cast<size_t> (0.01 * sampleRate);
	for (size_t i = 0; i < burst && first + i < out.size (); ++i)
	{
		const double decay = 1.0 - static_cast<double> (i) / burst;
		out[first + i] +=
		    static_cast<float> (amplitude * decay * std::sin (2.0 * kPi * 2000.0 * i / sampleRate));
	}
}

// A tone with two overtones, a 5 ms attack and an exponential decay, cut after `length`.
void addNote (std::vector<float>& out, size_t first, size_t length, double hz, double amplitude,
              double decaySeconds, int32_t sampleRate)
{
	for (size_t i = 0; i < length && first + i < out.size (); ++i)
	{
		const double t = static_cast<double> (i) / sampleRate;
		// Rises linearly over the first 5 ms, then carries only the exponential decay.
		const double envelope = amplitude * std::min (1.0, t / 0.005) * std::exp (-t / decaySeconds);
		const double wave = std::sin (2.0 * kPi * hz * t) + 0.5 * std::sin (4.0 * kPi * hz * t) +
		                    0.25 * std::sin (6.0 * kPi * hz * t);
		out[first + i] += static_cast<float> (envelope * wave);
	}
}

// A sine falling from 120 to 50 Hz, as a bass drum.
void addKick (std::vector<float>& out, size_t first, int32_t sampleRate)
{
	double phase = 0.0;
	for (size_t i = 0; i < static_cast<size_t> (0.25 * sampleRate) && first + i < out.size (); ++i)
	{
		const double t = static_cast<double> (i) / sampleRate;
		// Summing the phase follows a frequency that changes: 120 Hz at the start, falling toward
		// 50 Hz with a 30 ms time constant.
		phase += 2.0 * kPi * (50.0 + 70.0 * std::exp (-t / 0.03)) / sampleRate;
		out[first + i] += static_cast<float> (0.5 * std::exp (-t / 0.12) * std::sin (phase));
	}
}

// Decaying noise: plain for a snare, differenced (brighter) for a hi-hat.
void addNoiseBurst (std::vector<float>& out, size_t first, double amplitude, double decaySeconds, bool bright,
                    Noise& noise, int32_t sampleRate)
{
	float previous = 0.0f;
	// Six decay times long, where the envelope has fallen to about 0.25 % of its start.
	const size_t length = static_cast<size_t> (6.0 * decaySeconds * sampleRate);
	for (size_t i = 0; i < length && first + i < out.size (); ++i)
	{
		const float n = noise.next ();
		// The difference of successive noise values weakens low frequencies, which makes the sound
		// brighter.
		const double v = bright ? n - previous : n;
		previous = n;
		out[first + i] += static_cast<float> (
		    amplitude * std::exp (-static_cast<double> (i) / sampleRate / decaySeconds) * v);
	}
}

} // namespace

std::vector<float> chords (const std::vector<Chord>& sequence, double secondsPerChord, int32_t sampleRate,
                           double cents)
{
	// Cents to a frequency ratio: 100 cents gives about 1.0595.
	const double tuning = std::pow (2.0, cents / 1200.0);
	const size_t perChord = static_cast<size_t> (secondsPerChord * sampleRate);
	std::vector<float> out;
	out.reserve (perChord * sequence.size ());
	size_t n = 0;
	for (const Chord& chord : sequence)
	{
		for (size_t i = 0; i < perChord; ++i, ++n)
		{
			// Time comes from n, which keeps counting across chords, so a note held into the next
			// chord goes on without a jump in phase.
			const double t = static_cast<double> (n) / sampleRate;
			double v = 0.0;
			for (int note : chord)
				for (int h = 1; h <= 4; ++h)
					v += 0.08 / h * std::sin (2.0 * kPi * h * tuning * midiToHz (note) * t);
			out.push_back (static_cast<float> (v));
		}
	}
	return out;
}

std::vector<float> clickTrack (double bpm, double seconds, int32_t sampleRate)
{
	return accentedClicks (bpm, 1, {1.0f}, seconds, sampleRate);
}

std::vector<float> accentedClicks (double bpm, int clicksPerBeat, const std::vector<float>& accents,
                                   double seconds, int32_t sampleRate)
{
	std::vector<float> out (static_cast<size_t> (seconds * sampleRate), 0.0f);
	// Samples between clicks: 60 * 48000 / 120 / 2 = 12000 for eighths at 120 BPM.
	const double period = 60.0 * sampleRate / bpm / clicksPerBeat;
	// Accents repeat by k modulo their count. The loop ends at the first click that would start
	// past the buffer.
	for (size_t k = 0; beatStart (static_cast<double> (k), period) < out.size (); ++k)
		addClick (out, beatStart (static_cast<double> (k), period), 0.5 * accents[k % accents.size ()],
		          sampleRate);
	return out;
}

std::vector<float> heldBass (double bpm, int beatsPerBar, double seconds, int32_t sampleRate)
{
	std::vector<float> out (static_cast<size_t> (seconds * sampleRate), 0.0f);
	const double samplesPerBar = 60.0 * sampleRate / bpm * beatsPerBar;
	for (size_t bar = 0; beatStart (static_cast<double> (bar), samplesPerBar) < out.size (); ++bar)
	{
		// Bars alternate between 55 Hz and about 61.7 Hz.
		const double hz = bar % 2 == 0 ? 55.0 : 55.0 * 1.122;
		// Each note lasts one bar, truncated to whole samples, and its 4 s decay keeps it nearly
		// steady through the bar.
		addNote (out, beatStart (static_cast<double> (bar), samplesPerBar),
		         static_cast<size_t> (samplesPerBar), hz, 0.04, 4.0, sampleRate);
	}
	return out;
}

std::vector<float> halfTimeDrums (double bpm, double seconds, int32_t sampleRate)
{
	std::vector<float> out = heldBass (bpm, 4, seconds, sampleRate);
	const double samplesPerBeat = 60.0 * sampleRate / bpm;
	// One generator serves every burst, so no two bursts are the same, yet the whole signal
	// repeats from run to run.
	Noise noise;
	for (size_t b = 0; beatStart (static_cast<double> (b), samplesPerBeat) < out.size (); ++b)
	{
		const size_t at = beatStart (static_cast<double> (b), samplesPerBeat);
		if (b % 4 == 0)
			addKick (out, at, sampleRate);
		if (b % 4 == 2)
			addNoiseBurst (out, at, 0.3, 0.08, false, noise, sampleRate);
		// A hi-hat on each beat, and a softer one on each off-beat at half a beat.
		addNoiseBurst (out, at, 0.08, 0.02, true, noise, sampleRate);
		addNoiseBurst (out, beatStart (b + 0.5, samplesPerBeat), 0.05, 0.02, true, noise, sampleRate);
	}
	return out;
}

std::vector<float> waltz (double bpm, double seconds, int32_t sampleRate)
{
	std::vector<float> out (static_cast<size_t> (seconds * sampleRate), 0.0f);
	const double samplesPerBeat = 60.0 * sampleRate / bpm;
	const size_t beatLength = static_cast<size_t> (samplesPerBeat);
	for (size_t b = 0; beatStart (static_cast<double> (b), samplesPerBeat) < out.size (); ++b)
	{
		const size_t at = beatStart (static_cast<double> (b), samplesPerBeat);
		// The low note sounds through all three beats of the bar, and each chord lasts one
		// truncated beat.
		if (b % 3 == 0)
			addNote (out, at, 3 * beatLength, midiToHz (48), 0.25, 0.6, sampleRate);
		else
			for (int note : {60, 64, 67})
				addNote (out, at, beatLength, midiToHz (note), 0.06, 0.25, sampleRate);
	}
	return out;
}

std::vector<float> mixed (const std::vector<float>& a, const std::vector<float>& b)
{
	// Past its own end, the shorter input adds nothing.
	std::vector<float> out (std::max (a.size (), b.size ()), 0.0f);
	for (size_t i = 0; i < a.size (); ++i)
		out[i] += a[i];
	for (size_t i = 0; i < b.size (); ++i)
		out[i] += b[i];
	return out;
}

std::vector<float> silence (double seconds, int32_t sampleRate)
{
	return std::vector<float> (static_cast<size_t> (seconds * sampleRate), 0.0f);
}

std::vector<float> joined (const std::vector<std::vector<float>>& parts)
{
	std::vector<float> out;
	for (const auto& p : parts)
		out.insert (out.end (), p.begin (), p.end ());
	return out;
}

std::vector<Chord> cadence (int tonic, bool minor)
{
	const int third = minor ? 3 : 4;
	const int sixth = minor ? 8 : 9;
	const Chord one = {tonic - 12, tonic, tonic + third, tonic + 7};
	const Chord four = {tonic - 7, tonic + 5, tonic + sixth, tonic + 12};
	const Chord five = {tonic - 5, tonic + 2, tonic + 7, tonic + 11}; // major in both modes
	return {one, four, five, one};
}

RingFeeder::RingFeeder (StatusBoard& board, int32_t sampleRate, double ringSeconds)
: status (board), rate (sampleRate)
{
	ring.allocate (static_cast<size_t> (ringSeconds * sampleRate));
	// The detector is sized to the ring's capacity.
	detector.reset (ring.size ());
}

void RingFeeder::write (const std::vector<float>& samples)
{
	const uint64_t end = written + samples.size ();
	// beginWrite and endWrite both get the count the ring will reach. Each sample is put at its
	// absolute index.
	ring.beginWrite (end);
	for (float s : samples)
		ring.put (written++, s);
	ring.endWrite (end);
}

void RingFeeder::pass (int64_t nowNs)
{
	// The request is read and cleared before the pass, so only one pass takes it.
	const bool redetect = redetectRequested;
	redetectRequested = false;
	status.publish (detector.detectionPass (ring, rate, nowNs, redetect));
}

int64_t RingFeeder::play (const std::vector<float>& samples)
{
	// 7200 samples at 48 kHz, and 6615 at 44.1 kHz.
	const size_t portion = static_cast<size_t> (rate) * 3 / 20;
	int64_t last = now;
	for (size_t done = 0; done < samples.size (); done += portion)
	{
		// The last portion may be shorter.
		const size_t end = std::min (samples.size (), done + portion);
		write (std::vector<float> (samples.begin () + static_cast<std::ptrdiff_t> (done),
		                           samples.begin () + static_cast<std::ptrdiff_t> (end)));
		// Until kMinWrittenForPass samples are written, no pass runs, but the clock still moves
		// with the audio.
		if (written >= kMinWrittenForPass)
			pass (now);
		last = now;
		now += kCycleNs;
	}
	// The time of the last portion, whether or not a pass ran then. With no samples, it is the
	// current clock, unchanged.
	return last;
}

} // namespace test
} // namespace cadora
