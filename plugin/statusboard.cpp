/*
 * Copies each field that a detection pass filled into the board with relaxed stores, and leaves
 * the others at their last value.
 */
#include "plugin/statusboard.h"

#include "keydetect/keydetector.h"

namespace cadora {

void StatusBoard::publish (const DetectionResult& found)
{
	if (found.musicPresent)
		musicPresent.store (*found.musicPresent, std::memory_order_relaxed);
	if (found.tempoBpm)
		tempoBpm.store (*found.tempoBpm, std::memory_order_relaxed);
	if (found.key)
		detectedKey.store (*found.key, std::memory_order_relaxed);
}

} // namespace cadora
