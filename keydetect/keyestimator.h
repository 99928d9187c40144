// Our key-estimation library: mono audio with a frame rate goes into a workspace that
// holds a progressive chromagram (one hop per analysis frame); the key of the chromagram
// so far is a key index 0..23 (see keymodel.h) or kSilenceKey.
//
// Method: low-pass and decimate to about 4.4 kHz, Blackman-windowed FFT frames of 0.46 s
// every 0.12 s, FFT bins mapped onto semitone bands over five octaves (centred on the
// music's own tuning, estimated from the frames so far: tuning.h), each hop normalised
// and folded into twelve pitch classes, summed over time; the key is the one the key
// model scores best (keyevidence.h) on the fit of those pitch classes, of the bass and
// of the opening to each key's tone profile and on the chords heard (resolutions.h).
#pragma once

#include "keydetect/chromagram.h"
#include "keydetect/decimator.h"
#include "keydetect/keyevidence.h"
#include "keydetect/keymodel.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace cadora {

constexpr int32_t kSilenceKey = 24;

// Invalid input: a non-finite sample, a frame rate of 0, or a frame rate that differs
// from the one the workspace started with.
class KeyEstimationError : public std::runtime_error
{
public:
	using std::runtime_error::runtime_error;
};

// Mono samples with their frame rate.
class MonoBuffer
{
public:
	MonoBuffer () = default;
	MonoBuffer (uint32_t frameRate, size_t sampleCount) : rate (frameRate), data (sampleCount, 0.0) {}

	uint32_t frameRate () const { return rate; }
	void setFrameRate (uint32_t frameRate) { rate = frameRate; }
	size_t size () const { return data.size (); }
	void resize (size_t sampleCount) { data.resize (sampleCount, 0.0); }
	void setSample (size_t i, double value) { data[i] = value; }
	double sample (size_t i) const { return data[i]; }
	const double* samples () const { return data.data (); }

private:
	uint32_t rate = 0;
	std::vector<double> data;
};

// The progressive analysis state of one stretch of music.
class ChromaWorkspace
{
public:
	const Chromagram& chromagram () const { return chroma; }

private:
	friend class KeyEstimator;
	uint32_t frameRate = 0; // 0 until the first audio arrives
	Decimator decimator;
	std::vector<double> frameSamples; // decimated samples from the next frame's start on
	Chromagram chroma;
};

// Follows one stream of music: besides the workspace's chromagram (all of the music, or
// its newest stretch: keepNewestSeconds), every key decision weighs the opening of that
// music, since music tends to start on its tonic, and the music's tuning is learnt from
// all of it. Make a new estimator for new music.
class KeyEstimator
{
public:
	KeyEstimator ();
	~KeyEstimator ();
	KeyEstimator (const KeyEstimator&) = delete;
	KeyEstimator& operator= (const KeyEstimator&) = delete;

	// Adds the analysis of `audio`, which follows whatever the workspace has seen, to the
	// workspace's chromagram. Throws KeyEstimationError (leaving the workspace unchanged)
	// for invalid input.
	void appendToChromagram (const MonoBuffer& audio, ChromaWorkspace& workspace);

	// Forgets the workspace's hops older than `seconds` before its newest.
	void keepNewestSeconds (ChromaWorkspace& workspace, double seconds) const;

	// Key of the workspace's chromagram so far; kSilenceKey when it holds nothing but silence.
	int32_t keyOfChromagram (const ChromaWorkspace& workspace) const;
	// What the workspace's chromagram and the opening say for each key; false, leaving
	// `evidence` alone, when the chromagram holds nothing but silence.
	bool evidenceOf (const ChromaWorkspace& workspace, EvidenceTable& evidence) const;
	// The same for the newest `seconds` of the chromagram (and the opening).
	bool evidenceOfNewest (const ChromaWorkspace& workspace, double seconds, EvidenceTable& evidence) const;
	// How well the newest `seconds` of the workspace's chromagram fit each key's tone
	// profile (keyprofiles.h: correlations, -1..1), without the opening or the chords;
	// false, leaving `fits` alone, when they hold nothing but silence.
	bool fitsOfNewest (const ChromaWorkspace& workspace, double seconds, KeyScores& fits) const;
	// The music's tuning learnt so far, in semitones from A440 (tuning.h).
	double tuningSemitones () const;

private:
	struct Analysis;
	std::unique_ptr<Analysis> analysis;
	PitchClassLevels opening {}; // the first 1.5 s of music, hop by hop normalised
	size_t openingHops = 0;

	void analyseFrames (ChromaWorkspace& workspace);
	void rememberOpening (const BandLevels& bands, double decimatedRate);
	bool evidenceOfHops (const Chromagram& chroma, size_t count, EvidenceTable& evidence) const;
	// The number of hops in `seconds` of the workspace's music.
	static size_t hopsIn (const ChromaWorkspace& workspace, double seconds);
};

} // namespace cadora
