// A thread that runs one step, waits one period, and so on: the plug-in's worker and the
// song detector. The wait is a condition variable, not a sleep: stop() and wake() end it at
// once, so that neither stopping nor a new request waits out a period. A wake-up that
// comes while a step runs is kept and ends the next wait before it begins.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace cadora::platform {

class PeriodicThread
{
public:
	struct Body
	{
		std::function<void ()> enter; // first, on the thread (may be empty)
		std::function<bool ()> step;  // false ends the thread
		std::function<void ()> leave; // last, on the thread (may be empty)
	};

	PeriodicThread () = default;
	~PeriodicThread () { stop (); }
	PeriodicThread (const PeriodicThread&) = delete;
	PeriodicThread& operator= (const PeriodicThread&) = delete;

	// Starts the thread, named `name` when one is given, with the first wait already woken
	// when `wokenAtStart` (two steps back to back). False when the thread cannot be made or
	// one still runs.
	bool start (int64_t periodNs, Body body, bool wokenAtStart = false, std::string name = {});
	// Ends the wait or, after the step that runs, the thread, and joins it. Not from the
	// thread itself.
	void stop ();
	// The wait that runs, or the next one, ends at once.
	void wake ();

	// Set from start until stop: what a long step polls to end early.
	const std::atomic<bool>& keepGoing () const { return going; }
	bool running () const { return thread.joinable (); }
	// True once the thread has ended by itself (a step returned false).
	bool ended () const { return finished.load (std::memory_order_acquire); }

private:
	void run (int64_t periodNs, const Body& body);
	// Waits one period or until woken or stopped; false once stopped.
	bool waitPeriod (int64_t periodNs);

	std::atomic<bool> going {false};
	std::atomic<bool> finished {false};
	bool woken = false; // guarded by lock
	std::mutex lock;
	std::condition_variable wakeUp;
	std::thread thread;
};

} // namespace cadora::platform
