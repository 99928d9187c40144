// When a desktop service (the X server, the session bus, the sound server) may be tried
// again after a failure: a service that failed or hung is left alone for a delay, so that
// it costs one wait, not one per detection pass. The caller gives the time, so the rule is
// tested without waiting.
#pragma once

#include <cstdint>

namespace cadora::platform {

class ReconnectGate
{
public:
	explicit ReconnectGate (int64_t delayNs) : delay (delayNs) {}

	// A connection may be tried at nowNs.
	bool allows (int64_t nowNs) const { return nowNs >= nextTryNs; }
	// A try failed (or began, for a service whose failing try may hang) at nowNs: the next
	// one waits the delay.
	void hold (int64_t nowNs) { nextTryNs = nowNs + delay; }

private:
	int64_t delay;
	int64_t nextTryNs = 0;
};

} // namespace cadora::platform
