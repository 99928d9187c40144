/*
 * Answers the host's questions about the module's two classes, the processor and its controller,
 * from one table. Class info by index is filled from that table, bounded by kClassCount.
 * createInstance matches the requested class id byte for byte against each row, builds the object
 * and asks it for the requested interface. pluginFactory hands out one factory for the whole
 * process.
 */
#include "plugin/factory.h"

#include "plugin/controller.h"
#include "plugin/ids.h"
#include "plugin/processor.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/vsttypes.h"

#include <cstring>

namespace cadora {

using namespace Steinberg;

namespace {

using CreateFunction = FUnknown* (*)(void*);

// One row per exported class: its id, category, name, flags, subcategories and the function that
// builds it.
struct ClassEntry
{
	const FUID* cid;
	const char* category;
	const char* name;
	int32 classFlags;
	const char* subCategories;
	CreateFunction create;
};

// The processor is not distributable (class flags 0): its controller reads the processor's
// status board through the instance number it is told over the connection, which finds
// the processor only in the same module in the same process. A host that put the two
// apart would leave the editor without key, tempo, spectrum or link state.
const ClassEntry kClasses[] = {
    {&kProcessorUID, kVstAudioEffectClass, kProcessorName, 0, "Fx", &VantoProcessor::createInstance},
    {&kControllerUID, kVstComponentControllerClass, kControllerName, 0, "", &VantoController::createInstance},
};
// Must equal the number of rows in kClasses: countClasses and validIndex use this count, not the
// array's size.
constexpr int32 kClassCount = 2;

template <size_t N>
void copyText (char8 (&target)[N], const char* text)
{
	// strncpy leaves no terminator when the text fills the room, hence the next line. With N = 64,
	// a 70-character text keeps 63 characters and a zero at index 63.
	std::strncpy (target, text, N - 1);
	target[N - 1] = 0;
}

// The fields that PClassInfo and PClassInfo2 share.
template <typename Info>
void fillCommonFields (const ClassEntry& entry, Info& info)
{
	// Resets the whole structure first, so fields not set below read as zero or empty.
	info = Info ();
	entry.cid->toTUID (info.cid);
	info.cardinality = PClassInfo::kManyInstances;
	copyText (info.category, entry.category);
	copyText (info.name, entry.name);
}

void fillClassInfo2 (const ClassEntry& entry, PClassInfo2& info)
{
	fillCommonFields (entry, info);
	info.classFlags = static_cast<uint32> (entry.classFlags);
	copyText (info.subCategories, entry.subCategories);
	copyText (info.vendor, "");
	copyText (info.version, kPluginVersion);
	copyText (info.sdkVersion, kVstVersionString);
}

bool validIndex (int32 index)
{
	return index >= 0 && index < kClassCount;
}

} // namespace

tresult PLUGIN_API CadoraFactory::queryInterface (const TUID iid, void** obj)
{
	if (!obj)
		return kInvalidArgument;
	// A null iid fails every test and ends with a null object and kNoInterface.
	if (iid && (FUnknownPrivate::iidEqual (iid, FUnknown::iid) ||
	            FUnknownPrivate::iidEqual (iid, IPluginFactory::iid) ||
	            FUnknownPrivate::iidEqual (iid, IPluginFactory2::iid)))
	{
		*obj = static_cast<IPluginFactory2*> (this);
		return kResultOk;
	}
	*obj = nullptr;
	return kNoInterface;
}

tresult PLUGIN_API CadoraFactory::getFactoryInfo (PFactoryInfo* info)
{
	if (!info)
		return kInvalidArgument;
	*info = PFactoryInfo ();
	copyText (info->vendor, kVendor);
	copyText (info->url, kVendorUrl);
	copyText (info->email, kVendorEmail);
	info->flags = PFactoryInfo::kUnicode;
	return kResultOk;
}

int32 PLUGIN_API CadoraFactory::countClasses ()
{
	return kClassCount;
}

tresult PLUGIN_API CadoraFactory::getClassInfo (int32 index, PClassInfo* info)
{
	if (!info || !validIndex (index))
		return kInvalidArgument;
	fillCommonFields (kClasses[index], *info);
	return kResultOk;
}

tresult PLUGIN_API CadoraFactory::getClassInfo2 (int32 index, PClassInfo2* info)
{
	if (!info || !validIndex (index))
		return kInvalidArgument;
	fillClassInfo2 (kClasses[index], *info);
	return kResultOk;
}

tresult PLUGIN_API CadoraFactory::createInstance (FIDString cid, FIDString iid, void** obj)
{
	if (!obj)
		return kInvalidArgument;
	*obj = nullptr;
	if (!cid || !iid)
		return kInvalidArgument;
	for (const ClassEntry& entry : kClasses)
	{
		TUID entryId;
		entry.cid->toTUID (entryId);
		// Class ids are compared as raw 16-byte TUIDs.
		if (std::memcmp (entryId, cid, sizeof (TUID)) != 0)
			continue;
		// A row whose object cannot be built is skipped; no other row has the same id, so the call
		// ends with kNoInterface.
		FUnknown* instance = entry.create (nullptr);
		if (!instance)
			continue;
		const tresult result = instance->queryInterface (iid, obj);
		// Gives up the reference that creation returned: after a successful queryInterface the
		// caller holds the only reference left, and after a failed one the object goes away.
		instance->release ();
		if (result == kResultOk)
			return kResultOk;
	}
	*obj = nullptr;
	return kNoInterface;
}

CadoraFactory* pluginFactory ()
{
	// Built on first use and never deleted, so every call gets the same factory for the life of
	// the process.
	static CadoraFactory* factory = new CadoraFactory;
	return factory;
}

} // namespace cadora
