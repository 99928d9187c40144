// The one steady clock of the plug-in: signed 64-bit nanoseconds that never go backwards.
// Code that schedules by time reads it through SteadyClock, so that tests and offline
// analysis can drive it in simulated time (ManualClock); the system's reading itself is
// steadyNowNs.
#pragma once

#include <cstdint>

namespace cadora {

constexpr int64_t kNanosPerMilli = 1000000;
constexpr int64_t kNanosPerSecond = 1000000000;

struct SteadyClock
{
	virtual ~SteadyClock () = default;
	// Signed 64-bit nanoseconds; never goes backwards.
	virtual int64_t nowNs () = 0;
};

// The system's steady clock (platform::steadyNowNs).
class RealSteadyClock : public SteadyClock
{
public:
	int64_t nowNs () override;
};

// Time that moves only when told to. It starts at one second rather than at 0, because
// the schedules that read it use the time stamp 0 to mean "never".
class ManualClock : public SteadyClock
{
public:
	explicit ManualClock (int64_t startNs = kNanosPerSecond) : now (startNs) {}
	int64_t nowNs () override { return now; }
	void advance (int64_t ns) { now += ns; }
	void set (int64_t ns) { now = ns; }

private:
	int64_t now;
};

namespace platform {

// The system's steady clock, as RealSteadyClock reads it.
int64_t steadyNowNs ();

// Returns once steadyNowNs () >= deadlineNs; at once for a deadline in the past.
void sleepUntilNs (int64_t deadlineNs);

} // namespace platform

} // namespace cadora
