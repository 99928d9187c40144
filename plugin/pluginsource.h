// The dashboard's source inside the plug-in: the status board of the editor's own
// processor (found anew at every reading, so that a connection made after the window
// opened still counts), redetection requests into that processor's worker channel, the
// editor's song detector, the platform clock, the module's logo resources and the browser.
#pragma once

#include "editor/dashboardsource.h"
#include "plugin/instances.h"

#include <functional>
#include <memory>

namespace cadora {

class SongDetector;

class PluginDashboardSource : public DashboardSource
{
public:
	using InstanceFinder = std::function<std::shared_ptr<SharedInstance> ()>;

	// detector may be null (the song card then shows the detector's start-up record); a
	// finder that finds nothing reads as a processor that never ran.
	PluginDashboardSource (InstanceFinder finder, SongDetector* detector)
	: findInstance (std::move (finder)), detector (detector)
	{
	}
	// The given processor's record, always.
	PluginDashboardSource (std::shared_ptr<SharedInstance> instance, SongDetector* detector);

	StatusReading status () override;
	void requestRedetect () override;
	void song (SongInfo& out) override;
	int64_t nowNs () override;
	ByteSpan logo (const char* resourceName) override;
	void openMakersPage () override;

private:
	InstanceFinder findInstance;
	SongDetector* detector;
};

} // namespace cadora
