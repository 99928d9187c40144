/*
 * Names the calling thread, cut to the 15 bytes Linux keeps besides the NUL, and reads the name
 * back, empty on failure.
 */
#include "platform/threadname.h"

#include <pthread.h>

namespace cadora::platform {

void nameThisThread (const std::string& name)
{
	pthread_setname_np (pthread_self (), name.substr (0, 15).c_str ());
}

std::string thisThreadName ()
{
	char name[16] = {};
	if (pthread_getname_np (pthread_self (), name, sizeof name) != 0)
		return {};
	return name;
}

} // namespace cadora::platform
