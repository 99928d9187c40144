#include "keydetect/keyestimator.h"

#include "dsp/mathconstants.h"
#include "keydetect/keyprofiles.h"
#include "keydetect/keyweights.h"
#include "keydetect/realfft.h"
#include "keydetect/spectralkernel.h"
#include "keydetect/tuning.h"

#include <algorithm>
#include <cmath>

namespace cadora {
namespace {

// Analysis frame and hop, in decimated samples (about 0.46 s and 0.12 s at 4.4 kHz).
constexpr size_t kFrameLength = 2048;
constexpr size_t kHopLength = 512;

std::vector<double> blackmanWindow (size_t length)
{
	std::vector<double> w (length);
	for (size_t i = 0; i < length; ++i)
	{
		const double x = 2.0 * kPi * static_cast<double> (i) / static_cast<double> (length - 1);
		w[i] = 0.42 - 0.5 * std::cos (x) + 0.08 * std::cos (2.0 * x);
	}
	return w;
}

void validate (const MonoBuffer& audio, uint32_t startedRate)
{
	if (audio.frameRate () == 0)
		throw KeyEstimationError ("frame rate of 0");
	if (startedRate != 0 && audio.frameRate () != startedRate)
		throw KeyEstimationError ("frame rate differs from the workspace's");
	for (size_t i = 0; i < audio.size (); ++i)
		if (!std::isfinite (audio.sample (i)))
			throw KeyEstimationError ("non-finite sample");
}

// Music tends to start on its tonic: the opening 1.5 s of the music an estimator follows
// is one kind of evidence in every key decision.
constexpr double kOpeningSeconds = 1.5;

// Adds one hop to `pc`: its band levels compressed by a square root (so that one loud
// melody or bass note does not drown the harmony), normalised to unit length (so that
// loud passages do not outweigh quiet ones) and folded into pitch classes; its lowest
// bands go into `bass` as well, when given. Returns false for a hop of pure silence.
bool addFolded (const BandLevels& bands, PitchClassLevels& pc, PitchClassLevels* bass = nullptr)
{
	BandLevels compressed;
	double norm = 0.0;
	for (int b = 0; b < kBandCount; ++b)
	{
		compressed[b] = std::sqrt (std::max (bands[b], 0.0));
		norm += compressed[b] * compressed[b];
	}
	if (!(norm > 0.0))
		return false;
	const double scale = 1.0 / std::sqrt (norm);
	for (int b = 0; b < kBandCount; ++b)
		pc[b % kBandsPerOctave] += scale * compressed[b];
	if (bass)
		for (int b = 0; b < kBassBands; ++b)
			(*bass)[b % kBandsPerOctave] += scale * compressed[b];
	return true;
}

// Adds the newest `count` hops of `chroma` (all of them, if it holds fewer) to `pc` (and
// `bass`) as addFolded does; returns false when they are all silence.
bool addNewestFolded (const Chromagram& chroma, size_t count, PitchClassLevels& pc,
                      PitchClassLevels* bass = nullptr)
{
	bool sound = false;
	for (size_t h = chroma.hops () - std::min (chroma.hops (), count); h < chroma.hops (); ++h)
		sound = addFolded (chroma.hop (h), pc, bass) || sound;
	return sound;
}

// The kernel is made anew once the tuning estimate has moved this far (one cent).
constexpr double kKernelTuningStep = 0.01;

} // namespace

// The FFT, window and kernel of one estimator; the kernel follows the decimated rate and
// the tuning of the music so far.
struct KeyEstimator::Analysis
{
	RealFft fft {kFrameLength};
	std::vector<double> window = blackmanWindow (kFrameLength);
	std::vector<double> magnitudes = std::vector<double> (kFrameLength / 2 + 1);
	TuningEstimate tuning;
	std::unique_ptr<SpectralKernel> kernel;
	double kernelRate = 0.0;
	double kernelTuning = 0.0;

	const SpectralKernel& kernelFor (double rate)
	{
		const double semitones = tuning.semitones ();
		if (!kernel || kernelRate != rate || std::abs (semitones - kernelTuning) >= kKernelTuningStep)
		{
			kernel = std::make_unique<SpectralKernel> (rate, kFrameLength, semitones);
			kernelRate = rate;
			kernelTuning = semitones;
		}
		return *kernel;
	}
};

KeyEstimator::KeyEstimator () : analysis (std::make_unique<Analysis> ()) {}

KeyEstimator::~KeyEstimator () = default;

void KeyEstimator::appendToChromagram (const MonoBuffer& audio, ChromaWorkspace& workspace)
{
	validate (audio, workspace.frameRate);
	if (workspace.frameRate == 0)
	{
		workspace.frameRate = audio.frameRate ();
		workspace.decimator.configure (audio.frameRate ());
	}
	workspace.decimator.process (audio.samples (), audio.size (), workspace.frameSamples);
	analyseFrames (workspace);
}

void KeyEstimator::analyseFrames (ChromaWorkspace& workspace)
{
	Analysis& a = *analysis;
	const double rate = workspace.decimator.outputRate ();
	size_t start = 0;
	for (; start + kFrameLength <= workspace.frameSamples.size (); start += kHopLength)
	{
		double* in = a.fft.input ();
		for (size_t i = 0; i < kFrameLength; ++i)
			in[i] = workspace.frameSamples[start + i] * a.window[i];
		a.fft.execute ();
		const double* spectrum = a.fft.spectrum ();
		for (size_t k = 0; k <= kFrameLength / 2; ++k)
			a.magnitudes[k] = std::hypot (spectrum[2 * k], spectrum[2 * k + 1]);
		a.tuning.addFrame (a.magnitudes.data (), kFrameLength, rate);
		BandLevels bands;
		a.kernelFor (rate).apply (a.magnitudes.data (), bands);
		workspace.chroma.appendHop (bands);
		rememberOpening (bands, rate);
	}
	workspace.frameSamples.erase (workspace.frameSamples.begin (),
	                              workspace.frameSamples.begin () + static_cast<std::ptrdiff_t> (start));
}

void KeyEstimator::rememberOpening (const BandLevels& bands, double decimatedRate)
{
	const double hopSeconds = kHopLength / decimatedRate;
	if (openingHops * hopSeconds < kOpeningSeconds && addFolded (bands, opening))
		++openingHops;
}

size_t KeyEstimator::hopsIn (const ChromaWorkspace& workspace, double seconds)
{
	const double hopsPerSecond = workspace.decimator.outputRate () / static_cast<double> (kHopLength);
	return static_cast<size_t> (std::ceil (seconds * hopsPerSecond));
}

void KeyEstimator::keepNewestSeconds (ChromaWorkspace& workspace, double seconds) const
{
	if (workspace.frameRate != 0)
		workspace.chroma.keepNewest (hopsIn (workspace, seconds));
}

bool KeyEstimator::fitsOfNewest (const ChromaWorkspace& workspace, double seconds, KeyScores& fits) const
{
	if (workspace.frameRate == 0)
		return false;
	PitchClassLevels pc {};
	if (!addNewestFolded (workspace.chroma, hopsIn (workspace, seconds), pc))
		return false;
	for (int32_t k = 0; k < kKeyCount; ++k)
		fits[k] = keyCorrelation (pc, k);
	return true;
}

double KeyEstimator::tuningSemitones () const
{
	return analysis->tuning.semitones ();
}

bool KeyEstimator::evidenceOf (const ChromaWorkspace& workspace, EvidenceTable& evidence) const
{
	return evidenceOfHops (workspace.chroma, workspace.chroma.hops (), evidence);
}

bool KeyEstimator::evidenceOfNewest (const ChromaWorkspace& workspace, double seconds,
                                     EvidenceTable& evidence) const
{
	return workspace.frameRate != 0 &&
	       evidenceOfHops (workspace.chroma, hopsIn (workspace, seconds), evidence);
}

bool KeyEstimator::evidenceOfHops (const Chromagram& chroma, size_t count, EvidenceTable& evidence) const
{
	MusicSummary music;
	if (!addNewestFolded (chroma, count, music.pitchClasses, &music.bass))
		return false;
	music.opening = opening;
	music.chords = chordEvidence (chroma, chroma.hops () - std::min (chroma.hops (), count));
	evidence = keyEvidence (music);
	return true;
}

int32_t KeyEstimator::keyOfChromagram (const ChromaWorkspace& workspace) const
{
	EvidenceTable evidence;
	if (!evidenceOf (workspace, evidence))
		return kSilenceKey;
	return bestScoringKey (scoreKeys (evidence, kKeyWeights));
}

} // namespace cadora
