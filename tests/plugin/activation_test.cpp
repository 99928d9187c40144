/*
 * Checks the processor's life around activation: sizes derived from the sample rate, what
 * activation resets and queues, the worker thread started and joined, the supported bus layout and
 * sample size, and how a worker cycle that fails ends detection while audio goes on. Most tests
 * build a test::ProcessorUnderTest and call setActive before looking at the worker channel, the
 * status board or the ring. Tests that need a thread ask for test::WorkerKind::thread; the others
 * leave the worker to be driven by runWorkerCycle from the test.
 */
#include "platform/clock.h"
#include "plugin/pluginsource.h"
#include "testhost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cadora {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// One sample rate and the ring length and latency that activation at that rate must produce.
struct RateCase
{
	double rate;
	size_t ringLength;
	uint32 latency;
};

// The table gives eight seconds of ring and 40 ms of latency, so 44100 Hz gives 352800 and 1764;
// the rates 4000 and 0 both get the sizes of 8000 Hz, 64000 and 320.
TEST (Activation, SizesFollowTheSampleRate)
{
	const RateCase cases[] = {{0, 64000, 320},
	                          {44100, 352800, 1764},
	                          {48000, 384000, 1920},
	                          {22050, 176400, 882},
	                          {4000, 64000, 320}};
	for (const RateCase& c : cases)
	{
		test::ProcessorUnderTest p (c.rate, 256, test::WorkerKind::thread);
		ASSERT_EQ (kResultOk, p->setActive (true)) << c.rate;
		EXPECT_EQ (c.ringLength, p->workerChannel ().ring.size ()) << c.rate;
		EXPECT_EQ (c.latency, p->getLatencySamples ()) << c.rate;
		// A fresh activation starts with nothing written into the ring.
		EXPECT_EQ (0u, p->workerChannel ().ring.written ());
		EXPECT_TRUE (p->workerIsRunning ());
	}
}

TEST (Activation, ResetsItsKeyAndTempoAndQueuesHardness)
{
	test::ProcessorUnderTest p; // manual worker: no thread takes the value before the test does
	p->statusBoard ().detectedKey.store (7);
	p->statusBoard ().tempoBpm.store (120);
	double value = 0;
	// The first take drains what construction queued and the second proves the queue is empty, so
	// the take after activation shows a value queued by setActive itself.
	EXPECT_TRUE (p->workerChannel ().takeHardness (value));
	EXPECT_FALSE (p->workerChannel ().takeHardness (value));
	ASSERT_EQ (kResultOk, p->setActive (true));
	EXPECT_EQ (-1, p->statusBoard ().detectedKey.load ());
	EXPECT_EQ (0, p->statusBoard ().tempoBpm.load ());
	EXPECT_TRUE (p->workerChannel ().takeHardness (value));
	EXPECT_EQ (0.5, value);
}

TEST (Activation, DeactivationJoinsTheWorkerAndReleasesTheRing)
{
	test::ProcessorUnderTest p (44100.0, 512, test::WorkerKind::thread);
	// Three rounds show that a joined worker can start again and that each deactivation leaves the
	// ring empty.
	for (int round = 0; round < 3; ++round)
	{
		ASSERT_EQ (kResultOk, p->setActive (true));
		EXPECT_TRUE (p->workerIsRunning ());
		ASSERT_EQ (kResultOk, p->setActive (false));
		EXPECT_FALSE (p->workerIsRunning ());
		EXPECT_TRUE (p->workerChannel ().ring.empty ());
	}
}

TEST (Activation, SecondActivationRestartsCleanly)
{
	test::ProcessorUnderTest p (44100.0, 512, test::WorkerKind::thread);
	ASSERT_EQ (kResultOk, p->setActive (true));
	test::Bus in (2, 256, 0.3f), out (2, 256);
	// One processed block writes into the ring, so the written count checked below must have been
	// cleared by the second activation.
	test::runBlock (*p.processor, in, out, 256);
	ASSERT_EQ (kResultOk, p->setActive (true));
	EXPECT_TRUE (p->workerIsRunning ());
	EXPECT_EQ (0u, p->workerChannel ().ring.written ());
}

TEST (Activation, DestroyingAnActiveProcessorJoinsItsWorker)
{
	auto* processor = new VantoProcessor;
	processor->initialize (nullptr);
	ASSERT_EQ (kResultOk, processor->setActive (true));
	// Released while still active, with no setActive (false) first: the test only passes if
	// destruction joins the worker itself.
	processor->release (); // must not leave a thread running on a dead object
	SUCCEED ();
}

TEST (BusArrangements, OnlyOneStereoInAndOut)
{
	test::ProcessorUnderTest p;
	SpeakerArrangement stereo[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
	SpeakerArrangement mono = SpeakerArr::kMono;
	// Only one stereo input with one stereo output is accepted; a mono bus on either side, or a
	// bus count of 2 or 0, is refused.
	EXPECT_EQ (kResultOk, p->setBusArrangements (stereo, 1, stereo + 1, 1));
	EXPECT_EQ (kResultFalse, p->setBusArrangements (&mono, 1, stereo, 1));
	EXPECT_EQ (kResultFalse, p->setBusArrangements (stereo, 1, &mono, 1));
	EXPECT_EQ (kResultFalse, p->setBusArrangements (stereo, 2, stereo, 1));
	EXPECT_EQ (kResultFalse, p->setBusArrangements (stereo, 1, stereo, 0));
}

TEST (BusArrangements, BusesAndSampleSizes)
{
	test::ProcessorUnderTest p;
	EXPECT_EQ (1, p->getBusCount (kAudio, kInput));
	EXPECT_EQ (1, p->getBusCount (kAudio, kOutput));
	EXPECT_EQ (0, p->getBusCount (kEvent, kInput));
	BusInfo info {};
	ASSERT_EQ (kResultOk, p->getBusInfo (kAudio, kInput, 0, info));
	EXPECT_EQ (std::u16string (u"Stereo Input"), std::u16string (info.name));
	EXPECT_EQ (2, info.channelCount);
	ASSERT_EQ (kResultOk, p->getBusInfo (kAudio, kOutput, 0, info));
	EXPECT_EQ (std::u16string (u"Stereo Output"), std::u16string (info.name));
	EXPECT_EQ (kResultOk, p->canProcessSampleSize (kSample32));
	// Only 32-bit samples: the 64-bit setup is refused just as canProcessSampleSize refuses it.
	EXPECT_EQ (kResultFalse, p->canProcessSampleSize (kSample64));
	ProcessSetup setup {kRealtime, kSample64, 512, 48000.0};
	EXPECT_EQ (kResultFalse, p->setupProcessing (setup));
	EXPECT_EQ (0u, p->getTailSamples ());
}

} // namespace
} // namespace cadora

namespace cadora {
namespace {

// Twenty blocks of a steady tone, enough for the worker to have music to read.
void playTone (test::ProcessorUnderTest& p, test::Bus& in, test::Bus& out)
{
	// A 0.3 sine of 0.06 radians a sample on both channels, written once and sent as the same
	// block each time.
	for (int j = 0; j < 512; ++j)
		in.channels[0][j] = in.channels[1][j] = 0.3f * std::sin (0.06f * j);
	for (int b = 0; b < 20; ++b)
		test::runBlock (*p.processor, in, out, 512);
}

TEST (Worker, FailingCycleEndsTheWorkerWithoutKeyOrTempoAndAudioGoesOn)
{
	test::ProcessorUnderTest p;
	ASSERT_EQ (Steinberg::kResultOk, p->setActive (true));
	test::Bus in (2, 512), out (2, 512);
	playTone (p, in, out);
	StatusBoard& board = p->statusBoard ();
	board.detectedKey.store (5);
	board.tempoBpm.store (100);
	// Only a broken feed could bring a NaN to the estimator: put one into the ring.
	p->workerChannel ().ring.put (100, std::numeric_limits<float>::quiet_NaN ());
	// The redetect request is pending when the cycle runs, so the check below shows that the
	// failing cycle also answered it.
	p->workerChannel ().requestRedetect (); // a new song, taken by the cycle that fails
	p->runWorkerCycle ();
	EXPECT_FALSE (p->workerIsRunning ());
	// A failed cycle leaves key -1 and tempo 0, as a fresh activation does, not the 5 and 100
	// stored above.
	EXPECT_EQ (-1, board.detectedKey.load ());
	EXPECT_EQ (0, board.tempoBpm.load ());
	EXPECT_FALSE (p->workerChannel ().redetectPending ()) << "answered by the failure's own reset";
	board.detectedKey.store (7);
	// After the failure a cycle does nothing, so the 7 stored just before stays.
	p->runWorkerCycle (); // ended: nothing runs any more
	EXPECT_EQ (7, board.detectedKey.load ());
	// Audio still processes after the worker ended, and a new activation starts the worker again.
	EXPECT_EQ (Steinberg::kResultOk, test::runBlock (*p.processor, in, out, 512));
	ASSERT_EQ (Steinberg::kResultOk, p->setActive (true));
	EXPECT_TRUE (p->workerIsRunning ());
}

// A new song in the editor reaches the worker through its channel: the editor's reading
// forgets key and tempo at once, and the worker's next pass starts afresh and publishes
// neither, whatever it had found before.
TEST (Worker, RedetectionFromTheEditorForgetsKeyAndTempo)
{
	test::ProcessorUnderTest p;
	ASSERT_EQ (Steinberg::kResultOk, p->setActive (true));
	test::Bus in (2, 512), out (2, 512);
	playTone (p, in, out);
	StatusBoard& board = p->statusBoard ();
	board.detectedKey.store (7); // as an earlier song left them
	board.tempoBpm.store (100);
	PluginDashboardSource editorSide (p->sharedInstance (), nullptr);
	// The editor reads the board until it asks for redetection.
	EXPECT_EQ (7, editorSide.status ().detectedKey);
	editorSide.requestRedetect ();
	EXPECT_EQ (-1, editorSide.status ().detectedKey);
	EXPECT_EQ (0, editorSide.status ().tempoBpm);
	EXPECT_EQ (7, board.detectedKey.load ()) << "the editor writes nothing of the worker's";
	// The next cycle takes the pending request, clears it and publishes no key and no tempo.
	p->runWorkerCycle ();
	EXPECT_FALSE (p->workerChannel ().redetectPending ());
	EXPECT_EQ (-1, board.detectedKey.load ());
	EXPECT_EQ (0, board.tempoBpm.load ());
}

} // namespace
} // namespace cadora
