// VantoProcessor: the audio component. Owns the music signal path, the mono feed of key
// detection, the worker thread and the auto-tune link, and its own status board, which it
// names to its controller over the VST3 connection (plugin/instances.h).
#pragma once

#include "dsp/bandlevels.h"
#include "dsp/pitchswitch.h"
#include "dsp/pitchtransposer.h"
#include "dsp/vocalremover.h"
#include "platform/periodicthread.h"
#include "plugin/ids.h"
#include "plugin/instances.h"
#include "plugin/parameters.h"
#include "plugin/worker.h"

#include "public.sdk/source/vst/vstaudioeffect.h"

#include <array>
#include <memory>
#include <vector>

namespace cadora {

class VantoProcessor : public Steinberg::Vst::AudioEffect
{
public:
	using tresult = Steinberg::tresult;

	VantoProcessor ();
	~VantoProcessor () override;

	static Steinberg::FUnknown* createInstance (void*)
	{
		return static_cast<Steinberg::Vst::IAudioProcessor*> (new VantoProcessor);
	}

	tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override;
	tresult PLUGIN_API setActive (Steinberg::TBool state) override;
	// Tells the controller at the other end which processor it belongs to.
	tresult PLUGIN_API connect (Steinberg::Vst::IConnectionPoint* other) override;
	tresult PLUGIN_API setState (Steinberg::IBStream* state) override;
	tresult PLUGIN_API getState (Steinberg::IBStream* state) override;

	tresult PLUGIN_API setBusArrangements (Steinberg::Vst::SpeakerArrangement* inputs,
	                                       Steinberg::int32 numIns,
	                                       Steinberg::Vst::SpeakerArrangement* outputs,
	                                       Steinberg::int32 numOuts) override;
	Steinberg::uint32 PLUGIN_API getLatencySamples () override;
	tresult PLUGIN_API setupProcessing (Steinberg::Vst::ProcessSetup& setup) override;
	tresult PLUGIN_API process (Steinberg::Vst::ProcessData& data) override;

	// Read access for the command-line tool and tests.
	double parameter (ParamId id) const { return params[id]; }
	int32_t analysisSamples () const { return analysisFill; }
	bool workerIsRunning () const { return manualWorker ? manualRunning : workerThread.running (); }
	// What the worker is handed (mono ring, Hardness, requests), as the worker sees it.
	WorkerChannel& workerChannel () { return channel; }
	// What this processor's editor shows.
	StatusBoard& statusBoard () { return board; }
	// Board and channel together, as the controller finds them by the instance number.
	std::shared_ptr<SharedInstance> sharedInstance () const { return shared; }
	uint64_t instanceNumber () const { return shared->number; }

	// Runs the worker in simulated time: from the next activation on no thread is
	// started, and each runWorkerCycle is one cycle at the given clock's time. A cycle
	// that fails ends the worker until the next activation, as it ends the thread.
	void useManualWorker (SteadyClock& clock);
	void runWorkerCycle ();

private:
	void applyParameterChanges (Steinberg::Vst::IParameterChanges* changes);
	void feedMono (const Steinberg::Vst::ProcessData& data);
	void addAnalysisSample (float m);
	tresult writeOutput (Steinberg::Vst::ProcessData& data);
	tresult writeStereo (Steinberg::Vst::ProcessData& data);
	void deactivate ();
	void storeParameter (Steinberg::Vst::ParamID id, double value);
	void tellController ();

	// First: the worker and the audio path below use its board and channel.
	std::shared_ptr<SharedInstance> shared = makeSharedInstance ();
	StatusBoard& board = shared->board;
	WorkerChannel& channel = shared->channel;
	std::array<double, kParamCount> params = parameterDefaults ();
	PitchTransposer transposer;
	PitchSwitch pitchSwitch;
	std::vector<float> scratchLeft;
	std::vector<float> scratchRight;
	VocalRemover vocalRemover;
	std::array<float, kAnalysisLength> analysisBlock {};
	std::array<float, kAnalysisLength> analysisWindow = makeAnalysisWindow ();
	std::array<float, kDisplayBands> smoothedBandLevels {};
	int32_t analysisFill = 0;
	uint64_t monoWritten = 0;
	bool manualWorker = false;
	bool manualRunning = false;
	int32_t activeSampleRate = 0;
	Worker keyWorker {board};
	platform::PeriodicThread workerThread; // last: stopped before what the worker uses goes
};

} // namespace cadora
