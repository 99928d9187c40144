// What a processor shares with its own controller and editor, and how the controller finds
// it. Each processor gets an instance number and a SharedInstance: its status board (read
// by the editor) and its worker channel (which also carries the editor's requests to the
// worker). The processor tells its controller the number over the VST3 connection the host
// makes between the two (a "CadoraInstance" message); the controller looks the number up
// here. Processor and controller hold the record jointly, so whichever goes last frees it;
// a number that names no live processor of this module finds nothing.
#pragma once

#include "plugin/statusboard.h"
#include "plugin/workerchannel.h"

#include <cstdint>
#include <memory>

namespace cadora {

struct SharedInstance
{
	explicit SharedInstance (uint64_t number) : number (number) {}
	const uint64_t number; // 1, 2, ... in the order the processors were made
	StatusBoard board;
	WorkerChannel channel;
};

// A new record with the next number, listed until the last holder lets it go.
std::shared_ptr<SharedInstance> makeSharedInstance ();
// The listed record of that number, or null.
std::shared_ptr<SharedInstance> findSharedInstance (uint64_t number);
// The record of the module's only processor, or null when there are none or several: for a
// controller whose host never connected it to its processor.
std::shared_ptr<SharedInstance> soleSharedInstance ();

// The message a processor sends its controller when the two are connected.
constexpr const char* kInstanceMessageId = "CadoraInstance";
constexpr const char* kInstanceNumberKey = "instance";

} // namespace cadora
