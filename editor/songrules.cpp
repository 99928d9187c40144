/*
 * Turns each song snapshot into a song-change decision, ignoring the start-up record and acting
 * only on a changed title that is not the first.
 */
#include "editor/songrules.h"

#include <cstring>

namespace cadora {

namespace {

bool isStartupRecord (const SongInfo& song)
{
	static const SongInfo startup = initialSongInfo ();
	return std::memcmp (&song, &startup, sizeof (SongInfo)) == 0;
}

} // namespace

bool SongRules::apply (const SongInfo& song)
{
	if (isStartupRecord (song))
		return false;
	// The whole title buffer is compared, so a repeated title is no change and sends nothing.
	if (std::memcmp (song.title, lastTitle, sizeof (lastTitle)) == 0)
		return false;
	std::memcpy (lastTitle, song.title, sizeof (lastTitle));
	if (!titleSeeded)
	{
		titleSeeded = true;
		return false;
	}
	callbacks.editPitch (0);
	callbacks.editMuteStrength (0.0);
	source.requestRedetect ();
	return true;
}

} // namespace cadora
