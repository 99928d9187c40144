// When a desktop service is tried again after a failure, by the times given.
#include "platform/reconnectgate.h"

#include <gtest/gtest.h>

namespace cadora::platform {
namespace {

constexpr int64_t kSecond = 1'000'000'000;

TEST (ReconnectGate, AFailureHoldsOffTriesForTheDelay)
{
	ReconnectGate gate (2 * kSecond);
	const struct
	{
		const char* label;
		int64_t now;
		bool fail; // the try at `now` fails
		bool allowed;
	} steps[] = {
	    {"never tried: at once", 5 * kSecond, true, true},
	    {"just after the failure", 5 * kSecond + 1, false, false},
	    {"a nanosecond early", 7 * kSecond - 1, false, false},
	    {"the delay has passed", 7 * kSecond, false, true},
	    {"a success holds nothing off", 7 * kSecond + 1, false, true},
	    {"a later failure holds again", 9 * kSecond, true, true},
	    {"after it", 10 * kSecond, false, false},
	    {"the new delay has passed", 11 * kSecond, false, true},
	};
	for (const auto& s : steps)
	{
		EXPECT_EQ (s.allowed, gate.allows (s.now)) << s.label;
		if (s.fail)
			gate.hold (s.now);
	}
}

} // namespace
} // namespace cadora::platform
