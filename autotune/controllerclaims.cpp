/*
 * A mutex-guarded map from controller to owner, with one process-wide record; a claim either
 * records the caller or confirms it already holds the controller.
 */
#include "autotune/controllerclaims.h"

namespace cadora {

bool ControllerClaims::claim (const void* controller, const void* owner)
{
	std::lock_guard<std::mutex> guard (lock);
	const auto [it, inserted] = owners.emplace (controller, owner);
	// emplace leaves an existing entry untouched, so a second owner is refused while a repeated
	// claim by the holder still succeeds.
	return inserted || it->second == owner;
}

void ControllerClaims::releaseAll (const void* owner)
{
	std::lock_guard<std::mutex> guard (lock);
	for (auto it = owners.begin (); it != owners.end ();)
		it = it->second == owner ? owners.erase (it) : std::next (it);
}

const void* ControllerClaims::ownerOf (const void* controller) const
{
	std::lock_guard<std::mutex> guard (lock);
	const auto it = owners.find (controller);
	return it == owners.end () ? nullptr : it->second;
}

ControllerClaims& processClaims ()
{
	static ControllerClaims* claims = new ControllerClaims; // workers may outlive static teardown
	return *claims;
}

} // namespace cadora
