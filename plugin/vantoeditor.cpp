/*
 * Implements the plug-in's editor window. It sizes the VSTGUI frame from the size the controller
 * stored, builds the dashboard on a source that asks the controller for its instance at each
 * reading, and turns the dashboard's callbacks into parameter edits through the controller. open
 * makes the frame, song detector and dashboard; close stores the final size back in the controller
 * and tears the frame down. The song detector is kept until the next open or destruction.
 */
#include "plugin/vantoeditor.h"

#include "editor/dashboard.h"
#include "editor/editorsize.h"
#include "editor/palette.h"
#include "platform/frameconfig.h"
#include "players/songdetector.h"
#include "plugin/controller.h"
#include "plugin/ids.h"
#include "plugin/parameters.h"
#include "plugin/pluginsource.h"

#include <algorithm>

namespace cadora {

using namespace Steinberg;
using namespace VSTGUI;

namespace {

// The size a host reads before it makes its window: the last size the window had, so that
// the window opens at that size (a host may ignore the resize request that follows the
// opening when the view already reports the new size).
ViewRect initialRect (Vst::EditController* controller)
{
	// Height is ignored because editorSizeForWidth derives the whole size from the width. A
	// controller of another type leaves the width at kEditorMinWidth.
	int32_t width = kEditorMinWidth, height = 0;
	if (auto* c = dynamic_cast<VantoController*> (controller))
		c->getEditorSize (width, height);
	const EditorSize size = editorSizeForWidth (width);
	return ViewRect (0, 0, size.width, size.height);
}

} // namespace

VantoEditor::VantoEditor (Vst::EditController* controller) : VSTGUIEditor (controller)
{
	setRect (initialRect (controller));
}

VantoEditor::~VantoEditor ()
{
	// A window still open at destruction is closed first, which also stores its size.
	if (frame)
		close ();
	songDetector.reset ();
}

VantoController* VantoEditor::vanto () const
{
	return dynamic_cast<VantoController*> (getController ());
}

bool PLUGIN_API VantoEditor::open (void* parent, const PlatformType& platformType)
{
	// A second open without a close is refused.
	if (frame)
		return false;
	int32_t storedWidth = kEditorMinWidth, storedHeight = 0;
	if (auto* c = vanto ())
		c->getEditorSize (storedWidth, storedHeight);
	const EditorSize size = editorSizeForWidth (storedWidth);
	std::unique_ptr<IPlatformFrameConfig> config;
	if (!platform::makeFrameConfig (plugFrame, config))
		return false;
	frame = new CFrame (CRect (0, 0, size.width, size.height), this);
	if (!frame->open (parent, platformType, config.get ()))
	{
		// A frame that would not open is released, and the editor stays without one.
		frame->forget ();
		frame = nullptr;
		return false;
	}
	// The old detector lives until the new one runs, so detection has no gap.
	songDetector = std::make_unique<SongDetector> (readPlayerSource ());
	dashboard = makeDashboard (CRect (0, 0, frame->getWidth (), frame->getHeight ()));
	frame->addView (dashboard);
	dashboard->invalid ();
	frame->invalid ();
	frame->setDirty (false);
	return true;
}

void PLUGIN_API VantoEditor::close ()
{
	if (frame)
	{
		if (auto* c = vanto ())
			c->setEditorSize (static_cast<int32_t> (frame->getWidth ()),
			                  static_cast<int32_t> (frame->getHeight ()));
		if (dashboard)
			frame->removeView (dashboard, true);
		frame->close ();
		frame = nullptr;
	}
	dashboard = nullptr;
}

tresult PLUGIN_API VantoEditor::onSize (ViewRect* newSize)
{
	// The base dereferences the size whenever a frame exists.
	if (!newSize)
		return kInvalidArgument;
	const tresult result = VSTGUIEditor::onSize (newSize);
	if (!dashboard || !frame)
		return result;
	frame->setBackgroundColor (palette::kBackground);
	dashboard->setViewSize (CRect (0, 0, newSize->getWidth (), newSize->getHeight ()), true);
	dashboard->invalid ();
	frame->invalid ();
	frame->setDirty (false);
	return result;
}

tresult PLUGIN_API VantoEditor::checkSizeConstraint (ViewRect* rect)
{
	if (!rect)
		return kInvalidArgument;
	// Only the width counts: the height becomes the one editorSizeForWidth pairs with it.
	// Subtracting in int64 keeps right - left from overflowing.
	const EditorSize size = editorSizeForWidth (int64_t (rect->right) - rect->left);
	rect->right = rect->left + size.width;
	rect->bottom = rect->top + size.height;
	return kResultTrue;
}

void VantoEditor::beginEdit (int32_t index)
{
	// Indices outside the parameter table are ignored rather than passed to the base.
	if (index >= 0 && index < static_cast<int32_t> (kParamCount))
		VSTGUIEditor::beginEdit (index);
}

void VantoEditor::endEdit (int32_t index)
{
	if (index >= 0 && index < static_cast<int32_t> (kParamCount))
		VSTGUIEditor::endEdit (index);
}

CadoraDashboard* VantoEditor::makeDashboard (const CRect& size)
{
	VantoController* controller = vanto ();
	// With no VantoController, the finder finds nothing and the dashboard shows a processor that
	// never ran.
	auto findInstance = [controller] () -> std::shared_ptr<SharedInstance> {
		return controller ? controller->instance () : nullptr;
	};
	// The source holds the detector as a raw pointer, so the detector must outlive the dashboard;
	// the destructor closes the window before resetting it.
	return new CadoraDashboard (size, dashboardCallbacks (),
	                            std::make_unique<PluginDashboardSource> (findInstance, songDetector.get ()));
}

DashboardCallbacks VantoEditor::dashboardCallbacks ()
{
	DashboardCallbacks c;
	// Every callback captures this, so the callbacks are usable only while the editor lives.
	c.requestSize = [this] (int32_t w, int32_t h) {
		requestSize (w, h);
	};
	c.editPlayerSource = [this] (int32_t kind) {
		editPlayerSource (kind);
	};
	c.readPlayerSource = [this] {
		return readPlayerSource ();
	};
	c.editHardness = [this] (double v) {
		editHardness (v);
	};
	c.editMuteStrength = [this] (double v) {
		editMuteStrength (v);
	};
	c.readMuteStrength = [this] {
		return readMuteStrength ();
	};
	c.editPitch = [this] (int32_t n) {
		editPitch (n);
	};
	c.readPitch = [this] {
		return readPitch ();
	};
	return c;
}

// The requested height is ignored. The size derived from the width is stored in the controller
// before the resize request, so it holds even if the host refuses the resize.
void VantoEditor::requestSize (int32_t width, int32_t /*height*/)
{
	const EditorSize size = editorSizeForWidth (width);
	if (auto* c = vanto ())
		c->setEditorSize (size.width, size.height);
	if (plugFrame)
	{
		ViewRect r (0, 0, size.width, size.height);
		plugFrame->resizeView (this, &r);
	}
}

// setOwnValue: the controller's own value changes before the gesture, so that the
// dashboard reads the new value at once; otherwise the host sets it.
void VantoEditor::editParameter (Vst::ParamID id, double value, bool setOwnValue)
{
	auto* c = getController ();
	if (!c)
		return;
	if (setOwnValue)
		c->setParamNormalized (id, value);
	c->beginEdit (id);
	c->performEdit (id, value);
	c->endEdit (id);
}

void VantoEditor::editPlayerSource (int32_t kind)
{
	// The detector switches player at once. The parameter carries the choice to the host and to
	// the next open, which reads it back.
	if (songDetector)
		songDetector->setPlayerKind (kind);
	// Player source and mute strength leave the controller's value to the host, while hardness and
	// pitch set it first.
	editParameter (kParamPlayerSource, sourceFromPlayerIndex (kind), false);
}

int32_t VantoEditor::readPlayerSource () const
{
	auto* c = getController ();
	return c ? playerIndexFromSource (c->getParamNormalized (kParamPlayerSource)) : 0;
}

void VantoEditor::editHardness (double value)
{
	editParameter (kParamHardness, clampedUnit (value), true);
}

void VantoEditor::editMuteStrength (double value)
{
	editParameter (kParamMuteStrength, clampedUnit (value), false);
}

double VantoEditor::readMuteStrength () const
{
	auto* c = getController ();
	return c ? c->getParamNormalized (kParamMuteStrength) : 0.0;
}

void VantoEditor::editPitch (int32_t semitones)
{
	// For example, +2 semitones gives 0.5 + 0.2 = 0.7, which readPitch turns back into +2.
	editParameter (kParamPitch, pitchFromSemitones (semitones), true);
}

int32_t VantoEditor::readPitch () const
{
	auto* c = getController ();
	return c ? semitonesFromPitch (c->getParamNormalized (kParamPitch)) : 0;
}

} // namespace cadora
