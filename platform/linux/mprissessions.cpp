/*
 * Builds a snapshot of the MPRIS players for each read: connect opens or reuses the bus under the
 * reconnect gate, one batch of calls lists the bus names, and a second batch asks every player its
 * three questions at once. PlayerCalls records which reply belongs to which player and question,
 * so that playerOf can turn replies into an MprisPlayer once everything has been awaited.
 * MprisSessionList then answers the caller's questions by index from that snapshot. The bus and
 * the gate are shared by all reads; close drops the bus, and the next read reopens it once the
 * gate allows.
 */
#include "platform/linux/mprissessions.h"

#include "platform/clock.h"
#include "platform/linux/buscalls.h"
#include "platform/linux/busproperties.h"
#include "platform/linux/procfs.h"
#include "platform/linux/utf16text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace cadora::platform {

namespace {

// Each of the two batches in read gets its own limit of this length, so one read may wait up to
// twice as long.
constexpr int64_t kAnswerLimitNs = 2'000'000'000; // per round trip
// After a failure the bus is left alone this long: a hung bus costs one wait, not one per pass.
constexpr int64_t kReconnectDelayNs = 5'000'000'000;
constexpr std::string_view kMprisPrefix = "org.mpris.MediaPlayer2.";
constexpr const char* kMprisPath = "/org/mpris/MediaPlayer2";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
// Several artists become one text, as Windows players show them.
constexpr std::string_view kArtistSeparator = "/";

// appId is always filled; status, title and artist only mean something when haveState is true.
struct MprisPlayer
{
	std::u16string appId;
	bool haveState = false; // the player's properties were read
	int32_t status = 0;
	std::u16string title;
	std::u16string artist;
};

// Index i is the player's place in the sorted name list. appId answers for every listed player;
// the state getters return false for a player that did not answer, so the caller can tell that
// apart from a status of 0.
class MprisSessionList : public MediaSessionList
{
public:
	explicit MprisSessionList (std::vector<MprisPlayer> snapshot) : players (std::move (snapshot)) {}

	bool count (uint32_t& n) override
	{
		n = static_cast<uint32_t> (players.size ());
		return true;
	}
	bool appId (uint32_t i, std::u16string& id) override
	{
		if (i >= players.size ())
			return false;
		id = players[i].appId;
		return true;
	}
	bool playbackStatus (uint32_t i, int32_t& status) override
	{
		if (!hasState (i))
			return false;
		status = players[i].status;
		return true;
	}
	bool title (uint32_t i, std::u16string& text) override
	{
		if (!hasState (i))
			return false;
		text = players[i].title;
		return true;
	}
	bool artist (uint32_t i, std::u16string& text) override
	{
		if (!hasState (i))
			return false;
		text = players[i].artist;
		return true;
	}

private:
	bool hasState (uint32_t i) const { return i < players.size () && players[i].haveState; }

	std::vector<MprisPlayer> players;
};

// Replies to the three questions asked of one player.
struct PlayerCalls
{
	// Handles returned by BusCalls::call, which are passed back to calls.reply to fetch the
	// matching answer.
	std::string busName;
	size_t ownerPid = 0, root = 0, player = 0;
};

// Empty for a null reply or one whose string array cannot be entered. The prefix test keeps, for
// example, "org.mpris.MediaPlayer2.vlc" and drops "org.freedesktop.Notifications".
std::vector<std::string> mprisNames (const SdBusApi& api, sd_bus_message* reply)
{
	std::vector<std::string> names;
	if (!reply || api.enterContainer (reply, 'a', "s") <= 0)
		return names;
	const char* name = nullptr;
	while (api.readBasic (reply, 's', &name) > 0)
		if (name && std::string_view (name).substr (0, kMprisPrefix.size ()) == kMprisPrefix)
			names.emplace_back (name);
	api.exitContainer (reply);
	// The bus lists names in no particular order; a fixed one makes "the first playing
	// session" the same from pass to pass.
	std::sort (names.begin (), names.end ());
	return names;
}

// Empty parts are skipped, so {"A", "", "B"} gives "A/B" with no doubled separator, and an empty
// list gives "".
std::string joined (const std::vector<std::string>& parts)
{
	std::string text;
	for (const auto& part : parts)
	{
		if (part.empty ())
			continue;
		if (!text.empty ())
			text += kArtistSeparator;
		text += part;
	}
	return text;
}

// Only DesktopEntry and Identity are taken; both outputs stay as they were when the reply is null.
void readRootProperties (const SdBusApi& api, sd_bus_message* reply, std::string& desktopEntry,
                         std::string& identity)
{
	if (!reply)
		return;
	forEachProperty (api, reply, [&] (std::string_view key) {
		if (key == "DesktopEntry")
			return readStringVariant (api, reply, desktopEntry);
		if (key == "Identity")
			return readStringVariant (api, reply, identity);
		return false;
	});
}

// The fields are set from whatever was read even when the walk fails. A missing PlaybackStatus
// stays "" and maps to 0; the return value becomes haveState.
bool readPlayerProperties (const SdBusApi& api, sd_bus_message* reply, MprisPlayer& player)
{
	if (!reply)
		return false;
	std::string status, title;
	std::vector<std::string> artists;
	const auto readMetadata = [&] (std::string_view key) {
		if (key == "xesam:title")
			return readStringVariant (api, reply, title);
		if (key == "xesam:artist")
			return readStringListVariant (api, reply, artists);
		return false;
	};
	const bool read = forEachProperty (api, reply, [&] (std::string_view key) {
		if (key == "PlaybackStatus")
			return readStringVariant (api, reply, status);
		if (key == "Metadata")
			return forEachPropertyInVariant (api, reply, readMetadata);
		return false;
	});
	player.status = playbackStatusOf (status);
	player.title = utf8ToUtf16 (title);
	player.artist = utf8ToUtf16 (joined (artists));
	return read;
}

// 0 means unknown, both for a null reply and for one that holds no integer; playerOf then skips
// the image lookup.
uint32_t ownerPidOf (const SdBusApi& api, sd_bus_message* reply)
{
	uint32_t pid = 0;
	if (reply && api.readBasic (reply, 'u', &pid) <= 0)
		pid = 0;
	return pid;
}

// Every reply here has already been awaited. A call that went unanswered yields a null reply: no
// root names, no owner image, or haveState false.
MprisPlayer playerOf (const SdBusApi& api, const BusCalls& calls, const PlayerCalls& asked)
{
	std::string desktopEntry, identity;
	readRootProperties (api, calls.reply (asked.root), desktopEntry, identity);
	std::u16string ownerImage;
	if (const uint32_t pid = ownerPidOf (api, calls.reply (asked.ownerPid)); pid != 0)
		processImagePathOf (pid, ownerImage);
	MprisPlayer player;
	player.appId = mprisAppId (asked.busName, desktopEntry, identity, ownerImage);
	player.haveState = readPlayerProperties (api, calls.reply (asked.player), player);
	return player;
}

// An address that makes the bus library start a program is not one a plug-in may use.
bool sessionBusAddressIsSafe ()
{
	// An unset variable passes, and the library uses its own default address.
	const char* address = std::getenv ("DBUS_SESSION_BUS_ADDRESS");
	return !address || (!std::strstr (address, "unixexec:") && !std::strstr (address, "autolaunch:"));
}

} // namespace

// For "org.mpris.MediaPlayer2.vlc", "vlc", "VLC media player" and "/usr/bin/vlc" the result is
// "vlc vlc VLC media player /usr/bin/vlc". Empty parts add nothing, and a name without the prefix
// is kept whole.
std::u16string mprisAppId (std::string_view busName, std::string_view desktopEntry, std::string_view identity,
                           std::u16string_view ownerImage)
{
	if (busName.substr (0, kMprisPrefix.size ()) == kMprisPrefix)
		busName.remove_prefix (kMprisPrefix.size ());
	std::u16string id = utf8ToUtf16 (busName);
	for (const std::string_view part : {desktopEntry, identity})
		if (!part.empty ())
			id += u" " + utf8ToUtf16 (part);
	if (!ownerImage.empty ())
		(id += u" ") += ownerImage;
	return id;
}

int32_t playbackStatusOf (std::string_view status)
{
	if (status == "Playing")
		return MediaSessionList::kPlaying;
	if (status == "Paused")
		return 5;
	if (status == "Stopped")
		return 3;
	return 0;
}

MprisSessions::~MprisSessions ()
{
	close ();
}

MprisSessions::MprisSessions () : reconnect (kReconnectDelayNs) {}

// Calling this again is harmless. A bus is only set after connect has found the library, so api is
// not null here.
void MprisSessions::close ()
{
	if (!bus)
		return;
	const SdBusApi* api = sdBusApi ();
	api->close (bus);
	api->unref (bus);
	bus = nullptr;
}

// A bus the library reports closed is dropped and reopened. A failed open holds the gate, so later
// calls within the delay return false at once; an unacceptable address fails without holding it.
bool MprisSessions::connect ()
{
	const SdBusApi* api = sdBusApi ();
	if (!api)
		return false;
	if (bus && api->isOpen (bus) <= 0)
		close ();
	if (bus)
		return true;
	if (!reconnect.allows (steadyNowNs ()) || !sessionBusAddressIsSafe ())
		return false;
	// bus is reset because the failed open may have written to it.
	if (api->openUser (&bus) < 0)
	{
		bus = nullptr;
		reconnect.hold (steadyNowNs ());
	}
	return bus != nullptr;
}

// If ListNames gets no answer, the bus is treated as hung: it is closed and the gate is held.
// After that first phase, read returns a list even when some players stay silent.
std::unique_ptr<MediaSessionList> MprisSessions::read (const std::atomic<bool>& keepGoing)
{
	if (!connect ())
		return nullptr;
	const SdBusApi& api = *sdBusApi ();
	std::vector<std::string> names;
	{
		BusCalls calls (api, bus);
		const size_t list = calls.call (kBusName, kBusPath, kBusName, "ListNames");
		if (!calls.awaitAll (WaitLimit (keepGoing, kAnswerLimitNs)) || !calls.reply (list))
		{
			close ();
			reconnect.hold (steadyNowNs ());
			return nullptr;
		}
		names = mprisNames (api, calls.reply (list));
	}

	BusCalls calls (api, bus);
	std::vector<PlayerCalls> asked;
	// All three calls for every player are queued before any wait, so the second phase costs one
	// round trip however many players there are.
	for (const auto& name : names)
	{
		PlayerCalls each;
		each.busName = name;
		each.ownerPid =
		    calls.call (kBusName, kBusPath, kBusName, "GetConnectionUnixProcessID", name.c_str ());
		each.root = calls.call (name.c_str (), kMprisPath, kProperties, "GetAll", "org.mpris.MediaPlayer2");
		each.player =
		    calls.call (name.c_str (), kMprisPath, kProperties, "GetAll", "org.mpris.MediaPlayer2.Player");
		asked.push_back (std::move (each));
	}
	// A player that has not answered in time is listed without its state.
	calls.awaitAll (WaitLimit (keepGoing, kAnswerLimitNs));
	std::vector<MprisPlayer> players;
	for (const auto& each : asked)
		players.push_back (playerOf (api, calls, each));
	return std::make_unique<MprisSessionList> (std::move (players));
}

} // namespace cadora::platform
