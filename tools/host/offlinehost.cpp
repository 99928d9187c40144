/*
 * Runs one plugin processor through the VST3 lifecycle offline. The constructor creates,
 * initialises, sets up and activates the processor, and any failing step returns early with active
 * left false. The destructor undoes only the steps that succeeded. Parameter values queued between
 * blocks reach the processor at sample offset 0 of the next process call.
 */
#include "tools/host/offlinehost.h"

#include "tools/host/blockdata.h"

#include "plugin/factory.h"
#include "plugin/ids.h"
#include "plugin/processor.h"

#include "public.sdk/source/vst/hosting/parameterchanges.h"

namespace cadora {

using namespace Steinberg;
using namespace Steinberg::Vst;

OfflineHost::OfflineHost (double sampleRate, int32 maxBlock, SteadyClock* workerClock)
{
	TUID cid;
	kProcessorUID.toTUID (cid);
	void* object = nullptr;
	if (pluginFactory ()->createInstance (cid, IComponent::iid, &object) != kResultOk)
		return;
	comp = static_cast<IComponent*> (object);
	if (comp->initialize (nullptr) != kResultOk)
		return;
	if (comp->queryInterface (IAudioProcessor::iid, reinterpret_cast<void**> (&proc)) != kResultOk)
		return;
	// 32-bit samples, matching process, which only takes float buffers.
	ProcessSetup setup {kRealtime, kSample32, maxBlock, sampleRate};
	if (proc->setupProcessing (setup) != kResultOk)
		return;
	// With a clock given, the worker switches to manual mode before activation, and runWorkerCycle
	// then advances it.
	if (workerClock)
		vanto ().useManualWorker (*workerClock);
	if (comp->setActive (true) != kResultOk)
		return;
	proc->setProcessing (true);
	active = true;
}

OfflineHost::~OfflineHost ()
{
	if (active)
	{
		proc->setProcessing (false);
		comp->setActive (false);
	}
	if (proc)
		proc->release ();
	if (comp)
	{
		comp->terminate ();
		comp->release ();
	}
}

void OfflineHost::setParameter (ParamID id, double value)
{
	pending.emplace_back (id, value);
}

tresult OfflineHost::process (float* const* in, float* const* out, int32 channels, int32 numSamples)
{
	// Queue capacity is sized to the number of pending changes.
	ParameterChanges changes (static_cast<int32> (pending.size ()));
	for (const auto& [id, value] : pending)
	{
		int32 index = 0;
		if (IParamValueQueue* queue = changes.addParameterData (id, index))
			queue->addPoint (0, value, index);
	}
	// Cleared so each change is delivered in one block only.
	pending.clear ();

	// BlockData lives on the stack until process returns, as its pointers require.
	BlockData block (in, out, channels, numSamples, &changes);
	return proc->process (*block);
}

uint32 OfflineHost::latencySamples ()
{
	// Returns 0 when no processor interface was obtained.
	return proc ? proc->getLatencySamples () : 0;
}

void OfflineHost::runWorkerCycle ()
{
	vanto ().runWorkerCycle ();
}

VantoProcessor& OfflineHost::vanto ()
{
	return *static_cast<VantoProcessor*> (proc);
}

} // namespace cadora
