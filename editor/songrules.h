// What a new song does: Pitch and Mute Strength go to 0 and key detection starts afresh,
// so that a new song starts untransposed, without vocal removal and with a fresh key. The
// dashboard runs the rules on its refresh tick, not in drawing, so that a window that is
// open but covered (and so never drawn) still follows the song. The first real title after
// the view opened only seeds: opening the window, or a new detector after reopening it, is
// no song change; the detector's start-up record says nothing about the song at all.
#pragma once

#include "editor/dashboardsource.h"

namespace cadora {

class SongRules
{
public:
	SongRules (const DashboardCallbacks& callbacks, DashboardSource& source)
	: callbacks (callbacks), source (source)
	{
	}

	// Takes this snapshot; true when it brought a new song (the edits and the request are
	// sent by then).
	bool apply (const SongInfo& song);

private:
	const DashboardCallbacks& callbacks;
	DashboardSource& source;
	char lastTitle[sizeof (SongInfo::title)] = {};
	bool titleSeeded = false;
};

} // namespace cadora
