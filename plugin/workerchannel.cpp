#include "plugin/workerchannel.h"

namespace cadora {

void WorkerChannel::open (size_t ringLength, int32_t sampleRate, double hardness)
{
	ring.allocate (ringLength);
	rate = sampleRate;
	offerHardness (hardness);
}

void WorkerChannel::close ()
{
	ring.release ();
}

// The flag is raised after the value is stored (release), and the worker lowers it before
// it loads the value (acquire): a worker that sees the flag sees this value or a newer one.
void WorkerChannel::offerHardness (double hardness)
{
	pendingHardness.store (hardness, std::memory_order_relaxed);
	hardnessOffered.store (true, std::memory_order_release);
}

bool WorkerChannel::takeHardness (double& hardness)
{
	if (!hardnessOffered.exchange (false, std::memory_order_acquire))
		return false;
	hardness = pendingHardness.load (std::memory_order_relaxed);
	return true;
}

} // namespace cadora
