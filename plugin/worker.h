// The processor's worker: everything too slow or too risky for the audio thread — the
// auto-tune link and key detection — run every 150 ms on a thread of its own while the
// processor is active, or one cycle at a time in simulated time (tests, cadora-cli). It
// reads what the audio thread and the editor hand over through a WorkerChannel and is the
// one publisher of what it finds (key, tempo, link state) to its processor's status board.
#pragma once

#include "autotune/autotunelink.h"
#include "keydetect/keydetector.h"
#include "platform/clock.h"
#include "plugin/statusboard.h"
#include "plugin/workerchannel.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace cadora {

class Worker
{
public:
	static constexpr int64_t kCycleNs = 150'000'000;

	explicit Worker (StatusBoard& board);
	~Worker ();

	// Time source of the cycles and of everything they schedule; the real steady clock
	// unless a test or the command-line tool drives the worker in simulated time.
	void setClock (SteadyClock& clock);
	SteadyClock& clock () { return *timeSource; }

	// Activation: key detector state back to its initial values, no key and no tempo on the
	// board, a new auto-tune link.
	void reset (size_t ringLength);
	// Deactivation: detector objects destroyed, arrays cleared, link gone.
	void clear ();
	// One cycle: the link steps, then a detection pass once enough music was written.
	// A cycle that fails publishes no key and no tempo and returns false: the worker ends.
	bool runCycle (WorkerChannel& channel);

private:
	void runLinkSteps (WorkerChannel& channel);
	void runSteps (WorkerChannel& channel);
	void forgetKeyAndTempo ();

	StatusBoard& board;
	RealSteadyClock realClock;
	SteadyClock* timeSource = &realClock;
	KeyDetector keyDetector;
	std::unique_ptr<AutoTuneLink> autoTuneLink;
	int32_t currentKey = -1;    // the key this worker published last
	int32_t lastHandedKey = -1; // the key (moved by Pitch) last handed to the link
};

} // namespace cadora
