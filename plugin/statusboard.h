// What one processor shows in its own editor: the detected key, the auto-tune's read-backs
// and link state, the tempo, whether music plays, and the spectrum band levels. Each field
// has one writer, the processor's audio thread (band levels) or its worker (everything
// else), and is read by the editor of the processor's own controller. Every field is a
// lock-free atomic on its own; readers accept values from different moments.
#pragma once

#include "dsp/bandlevels.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace cadora {

struct DetectionResult;

struct StatusBoard
{
	std::atomic<int32_t> detectedKey {-1};     // 0..23, -1 = no key
	std::atomic<int32_t> linkedKey {-1};       // read back from the auto-tune, -1 = never read
	std::atomic<double> linkedHardness {-1.0}; // read back retune value, negative = never read
	std::atomic<bool> linkConnected {false};
	std::atomic<int32_t> tempoBpm {0}; // 0 = no tempo
	std::atomic<bool> musicPresent {false};
	std::array<std::atomic<float>, kDisplayBands> bandLevels {};

	// Stores what a detection pass found; the fields it left open stay as they are.
	void publish (const DetectionResult& found);
};

static_assert (std::atomic<int32_t>::is_always_lock_free, "int32 atomics must be lock-free");
static_assert (std::atomic<double>::is_always_lock_free, "double atomics must be lock-free");
static_assert (std::atomic<float>::is_always_lock_free, "float atomics must be lock-free");
static_assert (std::atomic<bool>::is_always_lock_free, "bool atomics must be lock-free");

} // namespace cadora
