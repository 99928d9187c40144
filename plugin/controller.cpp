/*
 * Turns the parameter definition table into the host's parameters and mirrors state in normalized
 * values: the processor's state through setComponentState, and the controller's own state, which
 * adds the editor size, through setState and getState. createView builds the editor for the editor
 * view type only. notify records the shared instance that the processor's message names.
 * instance() hands that instance out, or falls back to the module's only one until the message
 * arrives.
 */
#include "plugin/controller.h"

#include "plugin/parameters.h"
#include "plugin/statecodec.h"
#include "plugin/vantoeditor.h"

#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <cstring>

namespace cadora {

using namespace Steinberg;
using namespace Steinberg::Vst;

tresult PLUGIN_API VantoController::initialize (FUnknown* context)
{
	const tresult result = EditController::initialize (context);
	if (result != kResultOk)
		return result;
	// A parameter's id is also its index into kParameterDefinitions, so ids run from 0 to
	// kParamCount - 1 with no gaps, and the table needs kParamCount rows.
	for (ParamID id = 0; id < kParamCount; ++id)
	{
		const ParameterDefinition& definition = kParameterDefinitions[id];
		ParameterInfo info {};
		info.id = id;
		UString (info.title, str16BufferSize (String128)).assign (definition.title);
		UString (info.units, str16BufferSize (String128)).assign (definition.units);
		info.stepCount = definition.stepCount;
		info.defaultNormalizedValue = definition.defaultValue;
		info.unitId = kRootUnitId;
		info.flags = definition.flags;
		parameters.addParameter (info);
	}
	return kResultOk;
}

// The controller shows only values fit to store: damaged ones become defaults or are clamped.
void VantoController::applyState (const StateFields& fields)
{
	for (ParamID id = 0; id < kParamCount; ++id)
		setParamNormalized (id, storableValue (id, fields.values[id]));
}

tresult PLUGIN_API VantoController::setComponentState (IBStream* state)
{
	StateFields fields;
	// On a stream that fails to read, no value changes and the host gets kResultFalse.
	if (!readState (state, kComponentStateRules, fields))
		return kResultFalse;
	applyState (fields);
	return kResultOk;
}

tresult PLUGIN_API VantoController::setState (IBStream* state)
{
	StateFields fields;
	if (!readState (state, kControllerStateRules, fields))
		return kResultFalse;
	applyState (fields);
	// Only the width counts: setEditorSize derives the height from it.
	setEditorSize (fields.editorWidth, fields.editorHeight);
	return kResultOk;
}

tresult PLUGIN_API VantoController::getState (IBStream* state)
{
	StateFields fields;
	for (ParamID id = 0; id < kParamCount; ++id)
		fields.values[id] = getParamNormalized (id);
	// The stored size was derived from a width, so restoring it gives back the same width and
	// height.
	fields.editorWidth = editorSize.width;
	fields.editorHeight = editorSize.height;
	return writeState (state, kControllerStateRules, fields) ? kResultOk : kResultFalse;
}

IPlugView* PLUGIN_API VantoController::createView (FIDString name)
{
	if (!name || std::strcmp (name, ViewType::kEditor) != 0)
		return nullptr;
	return new VantoEditor (this);
}

tresult PLUGIN_API VantoController::notify (IMessage* message)
{
	if (!message || !message->getMessageID () ||
	    std::strcmp (message->getMessageID (), kInstanceMessageId) != 0)
		return EditController::notify (message);
	int64 number = 0;
	IAttributeList* attributes = message->getAttributes ();
	// Numbers of zero or less are refused here, so the cast to uint64_t below never wraps a
	// negative value.
	if (!attributes || attributes->getInt (kInstanceNumberKey, number) != kResultOk || number <= 0)
		return kResultFalse;
	auto found = findSharedInstance (static_cast<uint64_t> (number));
	if (!found)
		return kResultFalse;
	// The lock covers only the assignment; the lookup above runs without it.
	std::lock_guard<std::mutex> guard (instanceLock);
	named = std::move (found);
	return kResultOk;
}

std::shared_ptr<SharedInstance> VantoController::instance () const
{
	{
		std::lock_guard<std::mutex> guard (instanceLock);
		if (named)
			return named;
	}
	// Runs after the lock is released, so the fallback lookup never runs under instanceLock.
	return soleSharedInstance ();
}

void VantoController::getEditorSize (int32_t& width, int32_t& height) const
{
	width = editorSize.width;
	height = editorSize.height;
}

void VantoController::setEditorSize (int32_t width, int32_t /*height*/)
{
	// The height argument is ignored; editorSizeForWidth gives the size for the width.
	editorSize = editorSizeForWidth (width);
}

} // namespace cadora
