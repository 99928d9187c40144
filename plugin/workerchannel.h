// The hand-over to the processor's worker: everything the audio thread and the editor give
// the worker, owned with the processor's shared record and given to the worker by
// reference (the worker never sees the processor). The audio thread only stores to atomics
// here: no lock, no allocation, no system call. Requests (Hardness from the audio thread,
// redetection from the editor) are counted: the asking side counts its requests, after the
// value it hands over, and the worker remembers, on its own side, how many it has answered.
// So every field has one writer and a request never clears another.
#pragma once

#include "keydetect/monoring.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace cadora {

class WorkerChannel
{
public:
	// The newest mono samples, written by the audio thread, copied by the worker.
	MonoRing ring;

	// Activation, before the worker starts: a zeroed ring, the sample rate, Hardness
	// waiting to be handed to the auto-tune.
	void open (size_t ringLength, int32_t sampleRate, double hardness);
	// Deactivation, after the worker ended: the ring released.
	void close ();
	int32_t sampleRate () const { return rate; }

	// Audio thread (and state loading): the latest Hardness, with or without asking the
	// worker to hand it on.
	void offerHardness (double hardness);
	void storeHardness (double hardness) { pendingHardness.store (hardness, std::memory_order_relaxed); }
	void setSemitones (int semitones) { shift.store (semitones, std::memory_order_relaxed); }

	// Editor: a new song, key detection is to start afresh. Pending until the worker has
	// published what the fresh start gives (no key, no tempo), so that no reading in between
	// shows the song before.
	void requestRedetect () { redetectsAsked.fetch_add (1, std::memory_order_release); }
	bool redetectPending () const;

	// Worker: true and the value when a Hardness waits to be handed on, once per offer.
	bool takeHardness (double& hardness);
	// Worker: true once for the requests made since the last take; then, after publishing,
	// redetectAnswered () ends what the take began.
	bool takeRedetect ();
	void redetectAnswered () { redetectsDone.store (redetectsTaken, std::memory_order_release); }
	int semitones () const { return shift.load (std::memory_order_relaxed); }

private:
	int32_t rate = 0;
	std::atomic<double> pendingHardness {0.0};
	std::atomic<uint32_t> hardnessOffers {0}; // audio thread (and activation)
	uint32_t hardnessTaken = 0;               // worker
	std::atomic<int> shift {0};
	std::atomic<uint32_t> redetectsAsked {0}; // editor
	uint32_t redetectsTaken = 0;              // worker
	std::atomic<uint32_t> redetectsDone {0};  // worker
};

static_assert (std::atomic<double>::is_always_lock_free, "the audio thread must not lock");
static_assert (std::atomic<float>::is_always_lock_free, "the audio thread must not lock");
static_assert (std::atomic<uint64_t>::is_always_lock_free, "the audio thread must not lock");
static_assert (std::atomic<uint32_t>::is_always_lock_free, "the audio thread must not lock");

} // namespace cadora
