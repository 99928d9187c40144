/*
 * Lists every live SharedInstance under its number and holds only weak references, so the
 * processors and controllers that share each record decide when it goes. All three entry points
 * take the one mutex. An expired entry that has not been swept yet still finds nothing, because
 * locking it yields null.
 */
#include "plugin/instances.h"

#include <map>
#include <mutex>

namespace cadora {

namespace {

struct Registry
{
	std::mutex lock;
	uint64_t lastNumber = 0;
	std::map<uint64_t, std::weak_ptr<SharedInstance>> listed;

	// Drops the records nobody holds any more; the lock is held.
	void sweep ()
	{
		for (auto it = listed.begin (); it != listed.end ();)
			it = it->second.expired () ? listed.erase (it) : std::next (it);
	}
};

Registry& registry ()
{
	static Registry* r = new Registry; // never destroyed: processors may outlive static teardown
	return *r;
}

} // namespace

std::shared_ptr<SharedInstance> makeSharedInstance ()
{
	Registry& r = registry ();
	std::lock_guard<std::mutex> guard (r.lock);
	r.sweep ();
	// The counter is pre-incremented from 0, so the first number is 1, and a swept number is never
	// handed out again.
	auto record = std::make_shared<SharedInstance> (++r.lastNumber);
	r.listed[record->number] = record;
	return record;
}

std::shared_ptr<SharedInstance> findSharedInstance (uint64_t number)
{
	Registry& r = registry ();
	std::lock_guard<std::mutex> guard (r.lock);
	const auto it = r.listed.find (number);
	return it == r.listed.end () ? nullptr : it->second.lock ();
}

std::shared_ptr<SharedInstance> soleSharedInstance ()
{
	Registry& r = registry ();
	std::lock_guard<std::mutex> guard (r.lock);
	r.sweep ();
	return r.listed.size () == 1 ? r.listed.begin ()->second.lock () : nullptr;
}

} // namespace cadora
