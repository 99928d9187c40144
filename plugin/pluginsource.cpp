/*
 * Answers the dashboard's questions from inside the plug-in. Status and redetection go through the
 * finder to the processor's SharedInstance on every call. The song card comes from the editor's
 * detector, and the clock, logos and maker's page are passed straight to the platform and resource
 * helpers. With no finder, or no record found, status returns a default StatusReading and
 * redetection does nothing.
 */
#include "plugin/pluginsource.h"

#include "editor/logos.h"
#include "platform/clock.h"
#include "platform/openurl.h"
#include "players/songdetector.h"
#include "plugin/ids.h"

namespace cadora {

// The editor's reading has a place for every band the board holds.
static_assert (std::tuple_size<decltype (StatusReading::bandLevels)>::value ==
                   std::tuple_size<decltype (StatusBoard::bandLevels)>::value,
               "one band level per bar");

PluginDashboardSource::PluginDashboardSource (std::shared_ptr<SharedInstance> instance,
                                              SongDetector* detector)
: PluginDashboardSource ([instance] { return instance; }, detector)
{
}

// A redetection the worker has not taken yet hides key and tempo at once: they belong to
// the song before.
StatusReading PluginDashboardSource::status ()
{
	StatusReading r;
	const auto instance = findInstance ? findInstance () : nullptr;
	if (!instance)
		return r;
	const StatusBoard& board = instance->board;
	r.linkConnected = board.linkConnected.load (std::memory_order_relaxed);
	r.linkedHardness = board.linkedHardness.load (std::memory_order_relaxed);
	// This is read once, so key and tempo are hidden together even if the worker takes the request
	// between the loads that follow.
	const bool forgotten = instance->channel.redetectPending ();
	r.detectedKey = forgotten ? -1 : board.detectedKey.load (std::memory_order_relaxed);
	r.linkedKey = board.linkedKey.load (std::memory_order_relaxed);
	r.musicPresent = board.musicPresent.load (std::memory_order_relaxed);
	r.tempoBpm = forgotten ? 0 : board.tempoBpm.load (std::memory_order_relaxed);
	for (size_t i = 0; i < r.bandLevels.size (); ++i)
		r.bandLevels[i] = board.bandLevels[i].load (std::memory_order_relaxed);
	return r;
}

void PluginDashboardSource::requestRedetect ()
{
	if (const auto instance = findInstance ? findInstance () : nullptr)
		instance->channel.requestRedetect ();
}

void PluginDashboardSource::song (SongInfo& out)
{
	if (detector)
		detector->snapshot (out);
	else
		out = initialSongInfo ();
}

int64_t PluginDashboardSource::nowNs ()
{
	return platform::steadyNowNs ();
}

ByteSpan PluginDashboardSource::logo (const char* resourceName)
{
	return logoBytes (resourceName);
}

void PluginDashboardSource::openMakersPage ()
{
	platform::openUrl (kVendorUrl);
}

} // namespace cadora
