#include "plugin/worker.h"

#include "keydetect/keymodel.h"
#include "platform/fftwlibrary.h"

namespace cadora {

Worker::Worker (StatusBoard& statusBoard) : board (statusBoard) {}
Worker::~Worker () = default;

void Worker::setClock (SteadyClock& clock)
{
	timeSource = &clock;
}

void Worker::forgetKeyAndTempo ()
{
	currentKey = kNoKey;
	board.tempoBpm.store (0);
	board.detectedKey.store (kNoKey);
}

void Worker::reset (size_t ringLength)
{
	keyDetector.reset (ringLength);
	autoTuneLink = std::make_unique<AutoTuneLink> (*timeSource);
	lastHandedKey = kNoKey;
	forgetKeyAndTempo ();
}

void Worker::clear ()
{
	keyDetector.clear ();
	autoTuneLink.reset ();
}

void Worker::runLinkSteps (WorkerChannel& channel)
{
	AutoTuneLink& link = *autoTuneLink;
	link.tick ();
	board.linkConnected.store (link.isConnected ());
	double hardness = 0.0;
	if (channel.takeHardness (hardness))
		link.setHardness (hardness);
	if (link.readHardness (hardness))
		board.linkedHardness.store (hardness);
	int32_t root = 0;
	bool minor = false;
	if (link.readKey (root, minor))
		board.linkedKey.store (keyIndexFromRoot (root, minor));
	// The singer hears the music moved by Pitch, so the auto-tune gets the moved key.
	const int32_t key = transposedKey (currentKey, channel.semitones ());
	if (key >= 0 && key != lastHandedKey)
	{
		link.setKey (keyIndexToRoot (key), keyIndexIsMinor (key));
		lastHandedKey = key;
	}
}

void Worker::runSteps (WorkerChannel& channel)
{
	if (autoTuneLink)
		runLinkSteps (channel);
	// Without FFTW (its module missing beside the plug-in) key detection stays off.
	if (channel.ring.written () < kMinWrittenForPass || !platform::fftwAvailable ())
		return;
	const bool redetect = channel.takeRedetect ();
	const DetectionResult found =
	    keyDetector.detectionPass (channel.ring, channel.sampleRate (), timeSource->nowNs (), redetect);
	if (found.key)
		currentKey = *found.key;
	board.publish (found);
	if (redetect)
		channel.redetectAnswered ();
}

bool Worker::runCycle (WorkerChannel& channel)
{
	try
	{
		runSteps (channel);
		return true;
	}
	catch (...)
	{
		forgetKeyAndTempo ();
		channel.redetectAnswered (); // no key and no tempo are what a fresh start shows, too
		return false;
	}
}

} // namespace cadora
