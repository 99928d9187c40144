// The hand-over to the worker, on its own: Hardness reaches the worker once per offer, and
// the editor's redetection request once per run of requests, pending until answered. (The worker's wait is
// the periodic thread's: tests/platform/periodicthread_test.cpp.)
#include "plugin/workerchannel.h"

#include <gtest/gtest.h>

namespace cadora {
namespace {

TEST (WorkerChannel, HardnessIsTakenOncePerOffer)
{
	WorkerChannel channel;
	double value = -1.0;
	EXPECT_FALSE (channel.takeHardness (value));
	channel.offerHardness (0.25);
	channel.offerHardness (0.75); // the newest of two offers between cycles
	ASSERT_TRUE (channel.takeHardness (value));
	EXPECT_EQ (0.75, value);
	EXPECT_FALSE (channel.takeHardness (value));
	channel.storeHardness (0.1); // a loaded project: no hand-over of its own
	EXPECT_FALSE (channel.takeHardness (value));
	channel.open (100, 44100, 0.9); // activation hands the current value on
	ASSERT_TRUE (channel.takeHardness (value));
	EXPECT_EQ (0.9, value);
}

// A request stays pending while the worker works on it, until it has published the fresh
// start: the editor's reading shows no key of the song before in between. A request made
// meanwhile is a new one.
TEST (WorkerChannel, RedetectionIsPendingUntilAnsweredAndTakenOnce)
{
	WorkerChannel channel;
	EXPECT_FALSE (channel.redetectPending ());
	EXPECT_FALSE (channel.takeRedetect ());
	channel.requestRedetect ();
	channel.requestRedetect (); // two song changes between passes: one fresh start
	EXPECT_TRUE (channel.redetectPending ());
	EXPECT_TRUE (channel.takeRedetect ());
	EXPECT_TRUE (channel.redetectPending ()) << "taken, not yet published";
	EXPECT_FALSE (channel.takeRedetect ());
	channel.redetectAnswered ();
	EXPECT_FALSE (channel.redetectPending ());

	EXPECT_FALSE (channel.takeRedetect ());
	channel.requestRedetect ();
	ASSERT_TRUE (channel.takeRedetect ());
	channel.requestRedetect (); // a song change while the worker starts afresh
	channel.redetectAnswered ();
	EXPECT_TRUE (channel.redetectPending ()) << "the second song is still to come";
	EXPECT_TRUE (channel.takeRedetect ());
	channel.redetectAnswered ();
	EXPECT_FALSE (channel.redetectPending ());
}

} // namespace
} // namespace cadora
