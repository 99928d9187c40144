#include "players/songdetector.h"

#include "platform/desktop.h"

namespace cadora {

SongDetector::SongDetector (int32_t playerKind) : SongDetector (playerKind, platform::openSystemDesktop ()) {}

SongDetector::SongDetector (int32_t kind, std::unique_ptr<platform::Desktop> desktopToUse,
                            PassObserver passObserver)
: playerKind (kind)
, desktop (std::move (desktopToUse))
, observer (std::move (passObserver))
, info (initialSongInfo ())
{
	platform::PeriodicThread::Body body;
	if (desktop)
	{
		body.enter = [this] {
			desktop->enterThread (thread.keepGoing ());
		};
		body.step = [this] {
			return runPass ();
		};
		body.leave = [this] {
			desktop->leaveThread ();
		};
	}
	else
		body.step = [] {
			return false;
		};
	// Woken at the start: the first two passes run back to back.
	thread.start (kPassPeriodNs, std::move (body), true);
}

SongDetector::~SongDetector ()
{
	thread.stop ();
}

// No wait here beyond the detection thread's check of its wake-up flag.
void SongDetector::setPlayerKind (int32_t kind)
{
	playerKind = kind;
	thread.wake ();
}

void SongDetector::snapshot (SongInfo& out) const
{
	std::lock_guard<std::mutex> guard (lock);
	out = info;
}

// A pass that throws ends detection; the last record stays published.
bool SongDetector::runPass ()
{
	try
	{
		SongInfo next = runDetectionPass (*desktop, state, playerKind.load ());
		{
			std::lock_guard<std::mutex> guard (lock);
			info = next;
		}
		const uint64_t done = ++passes;
		if (observer)
			observer (done, next);
		return true;
	}
	catch (...)
	{
		return false;
	}
}

} // namespace cadora
