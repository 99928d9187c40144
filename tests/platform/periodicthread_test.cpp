// The wakeable periodic thread of the worker and the song detector: stopping and waking end
// the wait at once, a wake-up that comes while a step runs is not lost, and without either
// the wait lasts its period.
#include "platform/periodicthread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace cadora::platform {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int64_t kMinuteNs = 60'000'000'000;

TEST (PeriodicThread, StoppingEndsAWaitAtOnce)
{
	PeriodicThread thread;
	std::atomic<int> steps {0};
	ASSERT_TRUE (thread.start (kMinuteNs, {{}, [&] { return ++steps, true; }, {}}));
	while (steps.load () == 0)
		std::this_thread::yield ();
	std::this_thread::sleep_for (std::chrono::milliseconds (50)); // waiting by now
	const auto start = Clock::now ();
	thread.stop ();
	// Far below the minute asked for, with room for a busy machine.
	EXPECT_LT (Clock::now () - start, std::chrono::seconds (10));
	EXPECT_EQ (1, steps.load ());
	EXPECT_FALSE (thread.running ());
}

TEST (PeriodicThread, WithoutAWakeUpTheWaitLastsItsPeriod)
{
	PeriodicThread thread;
	std::atomic<int> steps {0};
	std::atomic<int64_t> firstNs {0}, secondNs {0};
	auto now = [] {
		return Clock::now ().time_since_epoch ().count ();
	};
	ASSERT_TRUE (thread.start (30'000'000, {{},
	                                        [&] {
		                                        (++steps == 1 ? firstNs : secondNs) = now ();
		                                        return steps < 2;
	                                        },
	                                        {}}));
	while (!thread.ended ())
		std::this_thread::sleep_for (std::chrono::milliseconds (5));
	thread.stop ();
	EXPECT_GE (std::chrono::nanoseconds (secondNs - firstNs), std::chrono::milliseconds (30));
}

// The detector's old wait could miss a wake-up that came between its test of the flag and
// the start of its wait, and then slept out its period: here the wake-up comes while the
// step runs, and the next step must follow at once.
TEST (PeriodicThread, AWakeUpDuringAStepEndsTheNextWait)
{
	PeriodicThread thread;
	std::atomic<int> steps {0};
	std::atomic<bool> woken {false};
	ASSERT_TRUE (thread.start (kMinuteNs, {{},
	                                       [&] {
		                                       if (++steps == 1)
		                                       {
			                                       thread.wake ();
			                                       woken = true;
		                                       }
		                                       return true;
	                                       },
	                                       {}}));
	const auto deadline = Clock::now () + std::chrono::seconds (10);
	while (steps.load () < 2 && Clock::now () < deadline)
		std::this_thread::sleep_for (std::chrono::milliseconds (1));
	EXPECT_TRUE (woken.load ());
	EXPECT_EQ (2, steps.load ()) << "the second step did not wait out the minute";
	thread.stop ();
}

TEST (PeriodicThread, WokenAtStartRunsTwoStepsBackToBackThenEntersAndLeavesOnce)
{
	PeriodicThread thread;
	std::atomic<int> steps {0}, entered {0}, left {0};
	ASSERT_TRUE (thread.start (kMinuteNs,
	                           {[&] { ++entered; }, [&] { return ++steps, true; },
	                            [&] {
		                            ++left;
	                            }},
	                           true));
	const auto deadline = Clock::now () + std::chrono::seconds (10);
	while (steps.load () < 2 && Clock::now () < deadline)
		std::this_thread::sleep_for (std::chrono::milliseconds (1));
	EXPECT_EQ (2, steps.load ());
	thread.stop ();
	EXPECT_EQ (1, entered.load ());
	EXPECT_EQ (1, left.load ());
	EXPECT_TRUE (thread.start (kMinuteNs, {{}, [] { return true; }, {}})) << "a stopped thread starts again";
	thread.stop ();
}

} // namespace
} // namespace cadora::platform
