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

// The count goes up after the value is stored (release), and the worker reads the count
// (acquire) before it loads the value: a worker that sees the offer sees this value or a
// newer one. Two offers between cycles are taken as one, with the newer value.
void WorkerChannel::offerHardness (double hardness)
{
	pendingHardness.store (hardness, std::memory_order_relaxed);
	hardnessOffers.fetch_add (1, std::memory_order_release);
}

bool WorkerChannel::takeHardness (double& hardness)
{
	const uint32_t offers = hardnessOffers.load (std::memory_order_acquire);
	if (offers == hardnessTaken)
		return false;
	hardnessTaken = offers;
	hardness = pendingHardness.load (std::memory_order_relaxed);
	return true;
}

bool WorkerChannel::takeRedetect ()
{
	const uint32_t asked = redetectsAsked.load (std::memory_order_acquire);
	if (asked == redetectsTaken)
		return false;
	redetectsTaken = asked;
	return true;
}

// Answered is read before the board (acquire): a reading that sees the request answered
// sees what the worker published for it, or newer.
bool WorkerChannel::redetectPending () const
{
	const uint32_t done = redetectsDone.load (std::memory_order_acquire);
	return redetectsAsked.load (std::memory_order_acquire) != done;
}

} // namespace cadora
