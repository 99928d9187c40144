#include "platform/periodicthread.h"

#include "platform/threadname.h"

#include <chrono>

namespace cadora::platform {

bool PeriodicThread::start (int64_t periodNs, Body body, bool wokenAtStart, std::string name)
{
	if (thread.joinable ())
		return false;
	{
		std::lock_guard<std::mutex> guard (lock);
		woken = wokenAtStart;
		going.store (true, std::memory_order_release);
	}
	finished.store (false, std::memory_order_release);
	try
	{
		thread = std::thread ([this, periodNs, body = std::move (body), name = std::move (name)] {
			if (!name.empty ())
				nameThisThread (name);
			run (periodNs, body);
		});
	}
	catch (...)
	{
		going.store (false, std::memory_order_release);
		return false;
	}
	return true;
}

// Changed under the lock, so that the thread cannot miss it between testing and waiting.
void PeriodicThread::stop ()
{
	{
		std::lock_guard<std::mutex> guard (lock);
		going.store (false, std::memory_order_release);
	}
	wakeUp.notify_all ();
	if (thread.joinable ())
		thread.join ();
}

// Set under the lock for the same reason: a wake-up between the thread's test and its wait
// would otherwise be lost and the wait would run its whole period.
void PeriodicThread::wake ()
{
	{
		std::lock_guard<std::mutex> guard (lock);
		woken = true;
	}
	wakeUp.notify_all ();
}

bool PeriodicThread::waitPeriod (int64_t periodNs)
{
	std::unique_lock<std::mutex> guard (lock);
	wakeUp.wait_for (guard, std::chrono::nanoseconds (periodNs),
	                 [this] { return woken || !going.load (std::memory_order_acquire); });
	woken = false;
	return going.load (std::memory_order_acquire);
}

void PeriodicThread::run (int64_t periodNs, const Body& body)
{
	if (body.enter)
		body.enter ();
	while (going.load (std::memory_order_acquire))
	{
		if (!body.step ())
			break;
		if (!waitPeriod (periodNs))
			break;
	}
	if (body.leave)
		body.leave ();
	finished.store (true, std::memory_order_release);
}

} // namespace cadora::platform
