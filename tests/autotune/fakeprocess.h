// A process of the test's making for the auto-tune link: a module list it can change,
// a factory that hands out fixture controllers, and an arena of memory standing for the
// host's private memory, in which live controllers and decoys are placed.
#pragma once

#include "autotune/hostprocess.h"
#include "fixture/fixturecontroller.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace cadora::test {

// Hands out FixtureControllers for one row; the vendor and class name are settable. A
// throw-away may be made at a place of the test's choosing (in the scanned memory) and
// initialised, as a live controller is; it then outlives the link's release.
class FakeFactory : public Steinberg::IPluginFactory
{
public:
	int row = 0;
	std::string vendor = "cadora tests";
	std::string className = "AutoTunePro Controller";
	const char* category = kVstComponentControllerClass;
	int created = 0;
	void* throwAwayPlace = nullptr; // null: on the heap, uninitialised, as a host's factory makes it
	FixtureController* placedThrowAway = nullptr;

	Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
	{
		*obj = nullptr;
		return Steinberg::kNoInterface;
	}
	Steinberg::uint32 PLUGIN_API addRef () override { return 1; }
	Steinberg::uint32 PLUGIN_API release () override { return 1; }
	Steinberg::tresult PLUGIN_API getFactoryInfo (Steinberg::PFactoryInfo* info) override
	{
		// As strncpy would: zero-padded, and unterminated when the name fills the field.
		std::memset (info->vendor, 0, sizeof info->vendor);
		std::memcpy (info->vendor, vendor.data (), std::min (vendor.size (), sizeof info->vendor));
		return Steinberg::kResultOk;
	}
	Steinberg::int32 PLUGIN_API countClasses () override { return 1; }
	Steinberg::tresult PLUGIN_API getClassInfo (Steinberg::int32 index, Steinberg::PClassInfo* info) override
	{
		if (index != 0)
			return Steinberg::kInvalidArgument;
		std::strncpy (info->category, category, sizeof info->category - 1);
		std::strncpy (info->name, className.c_str (), sizeof info->name - 1);
		return Steinberg::kResultOk;
	}
	Steinberg::tresult PLUGIN_API createInstance (Steinberg::FIDString, Steinberg::FIDString,
	                                              void** obj) override
	{
		++created;
		if (!throwAwayPlace)
		{
			*obj = static_cast<Steinberg::Vst::IEditController*> (new FixtureController (row));
			return Steinberg::kResultOk;
		}
		placedThrowAway = new (throwAwayPlace) FixtureController (row);
		placedThrowAway->initialize (nullptr);
		placedThrowAway->addRef (); // the link's release must not free memory that is not the heap's
		*obj = static_cast<Steinberg::Vst::IEditController*> (placedThrowAway);
		return Steinberg::kResultOk;
	}
};

class FakeProcess : public HostProcess
{
public:
	static constexpr size_t kArenaBytes = 64 * 1024;

	static constexpr size_t kImageBytes = 4096;

	std::vector<platform::ModuleInfo> moduleList;
	FakeFactory factory;
	bool snapshotWorks = true;
	int snapshots = 0;
	int factoryRequests = 0;
	alignas (64) unsigned char arena[kArenaBytes] {};
	// Memory that stands for the auto-tune module's own image, where its static objects lie;
	// scanned (before the arena) only once imageIsListed () made it the module's image.
	alignas (64) unsigned char image[kImageBytes] {};
	bool scanImage = false;
	// Also scan the real memory region that holds the calling thread's stack.
	bool scanOwnStack = false;

	FakeProcess ()
	{
		moduleList.push_back ({"host", "/usr/bin/host", 0x400000, 0x10000});
		moduleList.push_back (
		    {"Auto-Tune Pro.so", "/vst3/Auto-Tune Pro.vst3/Auto-Tune Pro.so", 0x7000000, 0x20000});
	}

	bool modules (std::vector<platform::ModuleInfo>& out) override
	{
		++snapshots;
		out = snapshotWorks ? moduleList : std::vector<platform::ModuleInfo> {};
		return snapshotWorks;
	}
	Steinberg::IPluginFactory* pluginFactory (const platform::ModuleInfo&) override
	{
		++factoryRequests;
		return &factory;
	}
	void walkRegions (const platform::RegionVisitor& visit) override
	{
		const int rw = platform::kReadable | platform::kWritable;
		if (scanImage && !visit ({reinterpret_cast<uintptr_t> (image), kImageBytes, rw}))
			return;
		if (scanOwnStack && !visit (ownStackRegion ()))
			return;
		visit ({reinterpret_cast<uintptr_t> (arena), kArenaBytes, rw});
	}

	// The auto-tune module's image is `image`, and it is scanned.
	void imageIsListed ()
	{
		moduleList[1].base = reinterpret_cast<uintptr_t> (image);
		moduleList[1].size = kImageBytes;
		scanImage = true;
	}

	// The system's region that holds this thread's stack.
	static platform::MemoryRegion ownStackRegion ()
	{
		int marker = 0;
		const auto here = reinterpret_cast<uintptr_t> (&marker);
		platform::MemoryRegion found {};
		platform::walkWritableRegions ([&] (const platform::MemoryRegion& region) {
			if (here >= region.base && here - region.base < region.size)
			{
				found = region;
				return false;
			}
			return true;
		});
		return found;
	}

	// Places an initialised fixture controller at `offset` in the arena.
	FixtureController* placeController (size_t offset, int row = 0) { return placeAt (arena + offset, row); }
	static FixtureController* placeAt (void* where, int row = 0)
	{
		auto* c = new (where) FixtureController (row);
		c->initialize (nullptr);
		return c;
	}
	static void destroyController (FixtureController* c)
	{
		c->terminate ();
		c->~FixtureController ();
		std::memset (static_cast<void*> (c), 0, sizeof (FixtureController));
	}
};

} // namespace cadora::test
