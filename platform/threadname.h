// The calling thread's name as debuggers and profilers show it: the worker of instance 2
// appears as "cadora-w2". Names longer than 15 bytes are cut (Linux keeps no more); where
// the system cannot name threads nothing happens and the name reads empty.
#pragma once

#include <string>

namespace cadora::platform {

void nameThisThread (const std::string& name);
std::string thisThreadName ();

} // namespace cadora::platform
