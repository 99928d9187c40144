// VantoController: the edit controller. Publishes the six parameters, mirrors the
// processor's state, keeps its own state and the editor's size, and learns over the VST3
// connection which processor is its own, whose status its editor shows.
#pragma once

#include "editor/editorsize.h"
#include "plugin/ids.h"
#include "plugin/instances.h"

#include "public.sdk/source/vst/vsteditcontroller.h"

#include <memory>
#include <mutex>

namespace cadora {

struct StateFields;

class VantoController : public Steinberg::Vst::EditController
{
public:
	using tresult = Steinberg::tresult;

	static Steinberg::FUnknown* createInstance (void*)
	{
		return static_cast<Steinberg::Vst::IEditController*> (new VantoController);
	}

	tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override;
	tresult PLUGIN_API setComponentState (Steinberg::IBStream* state) override;
	tresult PLUGIN_API setState (Steinberg::IBStream* state) override;
	tresult PLUGIN_API getState (Steinberg::IBStream* state) override;
	Steinberg::IPlugView* PLUGIN_API createView (Steinberg::FIDString name) override;
	// The processor's "CadoraInstance" message; everything else as the SDK does.
	tresult PLUGIN_API notify (Steinberg::Vst::IMessage* message) override;

	// The own processor's board and channel: the one the connection named, else (a host
	// that never connected the two) the module's only processor; null when neither exists.
	std::shared_ptr<SharedInstance> instance () const;

	void getEditorSize (int32_t& width, int32_t& height) const;
	// Width clamped to 500..1000; height always follows the width (aspect 1.07).
	void setEditorSize (int32_t width, int32_t height);

private:
	void applyState (const StateFields& fields);

	EditorSize editorSize = editorSizeForWidth (kEditorMinWidth);
	mutable std::mutex instanceLock; // a host may deliver messages on another thread
	std::shared_ptr<SharedInstance> named;
};

} // namespace cadora
