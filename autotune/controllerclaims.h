// Which auto-tune controllers are driven, and by whom: so that two instances of the plug-in
// never write into one auto-tune. A link claims a controller when it finds it and holds it
// until it lets it go (it lost the controller or is destroyed); another link passes a
// claimed controller over and looks for the next one. One record per process, shared by the
// workers of all instances, so every call takes a lock (workers only, never the audio thread).
#pragma once

#include <map>
#include <mutex>

namespace cadora {

class ControllerClaims
{
public:
	// True when `controller` is now claimed by `owner` (it was free or already theirs).
	bool claim (const void* controller, const void* owner);
	// Lets every controller of `owner` go.
	void releaseAll (const void* owner);
	// The owner of a claimed controller, or null.
	const void* ownerOf (const void* controller) const;

private:
	mutable std::mutex lock;
	std::map<const void*, const void*> owners; // controller -> owner
};

// The claims of this process.
ControllerClaims& processClaims ();

} // namespace cadora
