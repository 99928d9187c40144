// Two instances of the plug-in in one process, as a host runs them on two tracks: each
// processor and controller made by the module's factory, initialised with a host context
// and connected to each other as a host connects them, with real worker threads. One plays
// G major at 120 BPM, the other E-flat minor at 96 BPM, and one auto-tune is in the host.
// Each controller's window, drawn offscreen, shows its own key, tempo, bands and link
// state; a third instance made, run and destroyed meanwhile changes neither. Run under
// ThreadSanitizer too (threaded tests).
#include "../autotune/fixturemodule.h"
#include "../keydetect/testsignals.h"
#include "editor/dashboard.h"
#include "editor/offscreenrender.h"
#include "keydetect/keymodel.h"
#include "plugin/controller.h"
#include "plugin/factory.h"
#include "plugin/ids.h"
#include "plugin/pluginsource.h"
#include "plugin/processor.h"
#include "plugin/vantoeditor.h"
#include "tools/host/blockdata.h"
#include "tools/host/demomusic.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Built with ThreadSanitizer (GCC says so with a macro, clang with a feature).
#if defined(__SANITIZE_THREAD__)
#define CADORA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CADORA_THREAD_SANITIZER 1
#endif
#endif

#if defined(CADORA_THREAD_SANITIZER)
// The offscreen drawing's fonts come from pango, which starts fontconfig on a thread of its
// own ("[pango] FcInit") and waits for it through GLib. Neither library is instrumented, so
// ThreadSanitizer takes their hand-over for a race; nothing of ours is involved.
extern "C" __attribute__ ((visibility ("default"))) const char* __tsan_default_suppressions ()
{
	return "race:libfontconfig.so\n";
}
#endif

namespace cadora {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr int kBlock = 512;
constexpr int32_t kGMajor = 20;
constexpr int32_t kEbMinor = 13;

// Built with AddressSanitizer.
#if defined(__SANITIZE_ADDRESS__)
#define CADORA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CADORA_ADDRESS_SANITIZER 1
#endif
#endif

// Under either sanitizer the auto-tune search, which reads every writable region of the
// process, would read its shadow memory too (terabytes; tests/sanitizer-exclusions): those
// runs go without the auto-tune, and both instances stay unlinked.
#if defined(CADORA_THREAD_SANITIZER) || defined(CADORA_ADDRESS_SANITIZER)
constexpr bool kWithAutoTune = false;
#else
constexpr bool kWithAutoTune = true;
#endif

template <typename Interface>
IPtr<Interface> create (const FUID& cid)
{
	TUID id;
	cid.toTUID (id);
	void* object = nullptr;
	if (pluginFactory ()->createInstance (id, Interface::iid, &object) != kResultOk)
		return nullptr;
	return owned (static_cast<Interface*> (object));
}

// Stereo music looped from a clip, block by block.
struct Music
{
	std::vector<float> left, right;
	size_t position = 0;

	void next (std::vector<float>& l, std::vector<float>& r)
	{
		for (int j = 0; j < kBlock; ++j, position = (position + 1) % left.size ())
		{
			l[j] = left[position];
			r[j] = right[position];
		}
	}
};

Music gMajorMusic ()
{
	const DemoClip clip = makeDemoClip (16.0);
	Music m;
	for (size_t i = 0; i < clip.frames (); ++i)
	{
		m.left.push_back (clip.interleaved[2 * i]);
		m.right.push_back (clip.interleaved[2 * i + 1]);
	}
	return m;
}

Music ebMinorMusic ()
{
	std::vector<test::Chord> sequence;
	for (int bar = 0; bar < 5; ++bar)
		for (const test::Chord& chord : test::cadence (63, true))
			sequence.push_back (chord);
	const std::vector<float> harmony = test::chords (sequence, 1.0, kRate);
	const std::vector<float> mono = test::mixed (harmony, test::clickTrack (96.0, 20.0, kRate));
	return {mono, mono};
}

// One instance as a host holds it: processor and controller from the factory, connected.
class Instance
{
public:
	explicit Instance (FUnknown* host)
	: component (create<IComponent> (kProcessorUID)), controller (create<IEditController> (kControllerUID))
	{
		if (!component || !controller || component->initialize (host) != kResultOk ||
		    controller->initialize (host) != kResultOk)
			return;
		processorSide = FUnknownPtr<IConnectionPoint> (component);
		controllerSide = FUnknownPtr<IConnectionPoint> (controller);
		processorSide->connect (controllerSide);
		controllerSide->connect (processorSide);
		audio = FUnknownPtr<IAudioProcessor> (component);
		ProcessSetup setup {kRealtime, kSample32, kBlock, double (kRate)};
		ready = audio->setupProcessing (setup) == kResultOk && component->setActive (true) == kResultOk;
		audio->setProcessing (true); // the SDK's base answers "not implemented"
	}
	~Instance ()
	{
		stop ();
		if (processorSide && controllerSide)
		{
			processorSide->disconnect (controllerSide);
			controllerSide->disconnect (processorSide);
		}
		if (controller)
			controller->terminate ();
		if (component)
			component->terminate ();
	}
	void stop ()
	{
		if (ready)
		{
			audio->setProcessing (false);
			component->setActive (false);
			ready = false;
		}
	}

	void play (Music& music)
	{
		std::vector<float> l (kBlock), r (kBlock);
		float* channels[2] = {l.data (), r.data ()};
		music.next (l, r);
		BlockData block (channels, channels, 2, kBlock);
		audio->process (*block);
	}

	VantoProcessor& processor () { return *static_cast<VantoProcessor*> (audio.get ()); }
	VantoController& vantoController () { return *dynamic_cast<VantoController*> (controller.get ()); }
	const StatusBoard& board () { return processor ().statusBoard (); }

	bool ready = false;

private:
	IPtr<IComponent> component;
	IPtr<IEditController> controller;
	IPtr<IAudioProcessor> audio;
	IPtr<IConnectionPoint> processorSide, controllerSide;
};

// What a controller's window shows: its dashboard as the editor builds it, drawn offscreen
// after a refresh tick and enough drawings for the bars to settle.
struct Window
{
	IPtr<IPlugView> editor;
	VSTGUI::SharedPointer<CadoraDashboard> view;
	Pixels pixels;
	SongCard card;

	explicit Window (Instance& instance)
	{
		editor = owned (instance.vantoController ().createView ("editor"));
		auto* vanto = dynamic_cast<VantoEditor*> (editor.get ());
		if (!vanto)
			return;
		view = VSTGUI::owned (vanto->makeDashboard (VSTGUI::CRect (0, 0, 500, 535)));
		view->refreshTick ();
#if !defined(_WIN32)
		// Offscreen drawing under Windows needs a Direct2D device of a window; the picture
		// is checked by the Linux build.
		VSTGUI::SharedPointer<VSTGUI::CBitmap> picture;
		for (int i = 0; i < 12; ++i)
			picture = renderView (*view);
		if (picture)
			pixels = readPixels (*picture);
#endif
		card = view->model ().songCard (view->model ().readStatus ());
	}
	Rgba at (double x, double y) const
	{
		return pixels.at (static_cast<int> (std::floor (x)), static_cast<int> (std::floor (y)));
	}
	bool linkDotIsGreen () const
	{
		const Rgba p = at (404.5, 29.5);
		return p.g > 180 && p.r < 120;
	}
	// Drawn height of bar i, 0..1 of the full bar: the bar colour's extent in its middle column.
	double barHeight (int i) const
	{
		const double x = 43 + 12.5 * i + 5;
		int top = 132;
		for (int y = 131; y >= 76; --y)
		{
			const Rgba p = at (x, y + 0.5);
			if (std::abs (p.r - p.b) > 30 || p.g > 90) // violet or amber, not the card
				top = y;
		}
		return (132 - top) / 56.0;
	}
};

#if !defined(_WIN32)
// Distance between what a window draws and a board's levels as the bars show them.
double barsDistance (const Window& window, const StatusBoard& board)
{
	double sum = 0.0;
	for (int i = 0; i < kDisplayBands; ++i)
	{
		const double target = std::min (1.0, 1.8 * board.bandLevels[i].load ());
		sum += std::fabs (window.barHeight (i) - target);
	}
	return sum / kDisplayBands;
}

#endif

struct Figures
{
	std::array<float, kDisplayBands> bands {};
	int32_t key = 0;
	int32_t tempo = 0;
	bool linked = false;

	static Figures of (const StatusBoard& b)
	{
		Figures f;
		for (int i = 0; i < kDisplayBands; ++i)
			f.bands[i] = b.bandLevels[i].load ();
		f.key = b.detectedKey.load ();
		f.tempo = b.tempoBpm.load ();
		f.linked = b.linkConnected.load ();
		return f;
	}
};

TEST (TwoInstances, EachWindowShowsItsOwnKeyTempoBandsAndLink)
{
	std::unique_ptr<test::FixtureModule> autotune;
	IEditController* vocal = nullptr;
	if (kWithAutoTune)
	{
		autotune = std::make_unique<test::FixtureModule> ();
		ASSERT_TRUE (autotune->loaded ());
		vocal = autotune->createController ();
	}
	// The SDK's host context counts no references (addRef and release are stubs): it
	// lives on the stack, longer than the instances that use it.
	HostApplication hostContext;
	FUnknown* host = &hostContext;

	Music gMajor = gMajorMusic (), ebMinor = ebMinorMusic ();
	auto a = std::make_unique<Instance> (host);
	auto b = std::make_unique<Instance> (host);
	ASSERT_TRUE (a->ready && b->ready);
	ASSERT_NE (a->processor ().instanceNumber (), b->processor ().instanceNumber ());
	EXPECT_EQ (a->vantoController ().instance (), a->processor ().sharedInstance ())
	    << "the connection named the controller's own processor";
	EXPECT_EQ (b->vantoController ().instance (), b->processor ().sharedInstance ());

	// About three times faster than real time, until both have their key and tempo (or four
	// minutes have passed: a sanitizer run, or Wine on a machine busy with other builds, where
	// this loop has taken over a minute).
	const auto deadline = Clock::now () + std::chrono::seconds (240);
	auto settled = [&] {
		return a->board ().detectedKey.load () == kGMajor && b->board ().detectedKey.load () == kEbMinor &&
		       a->board ().tempoBpm.load () > 0 && b->board ().tempoBpm.load () > 0 &&
		       (!kWithAutoTune || a->board ().linkConnected.load () || b->board ().linkConnected.load ());
	};
	// Throughout the run each editor reads its own processor: never the other's key, and
	// never both linked to the one auto-tune.
	PluginDashboardSource aEditor ([&] { return a->vantoController ().instance (); }, nullptr);
	PluginDashboardSource bEditor ([&] { return b->vantoController ().instance (); }, nullptr);
	int readings = 0;
	while (!settled () && Clock::now () < deadline)
	{
		for (int i = 0; i < 26; ++i) // 0.3 s of audio each
		{
			a->play (gMajor);
			b->play (ebMinor);
		}
		const StatusReading aShows = aEditor.status (), bShows = bEditor.status ();
		EXPECT_NE (kEbMinor, aShows.detectedKey) << "reading " << readings;
		EXPECT_NE (kGMajor, bShows.detectedKey) << "reading " << readings;
		EXPECT_FALSE (aShows.linkConnected && bShows.linkConnected) << "reading " << readings;
		++readings;
		std::this_thread::sleep_for (std::chrono::milliseconds (100));
	}
	ASSERT_TRUE (settled ()) << "keys " << a->board ().detectedKey.load () << " and "
	                         << b->board ().detectedKey.load () << ", tempi " << a->board ().tempoBpm.load ()
	                         << " and " << b->board ().tempoBpm.load ();
	// A worker cycle later both have read back what they could.
	std::this_thread::sleep_for (std::chrono::milliseconds (400));
	Instance& linked = a->board ().linkConnected.load () ? *a : *b;
	Instance& unlinked = &linked == a.get () ? *b : *a;
	EXPECT_FALSE (unlinked.board ().linkConnected.load ()) << "one auto-tune, driven by one instance";
	EXPECT_EQ (-1, unlinked.board ().linkedKey.load ()) << "never read back from the other's auto-tune";
	if (kWithAutoTune)
	{
		EXPECT_EQ (linked.board ().detectedKey.load (), linked.board ().linkedKey.load ());
	}

	// A third instance made, activated, fed and destroyed: the two keep their figures.
	const Figures aBefore = Figures::of (a->board ()), bBefore = Figures::of (b->board ());
	{
		Instance third (host);
		ASSERT_TRUE (third.ready);
		Music loud = gMajorMusic ();
		for (int i = 0; i < 200; ++i)
			third.play (loud);
		std::this_thread::sleep_for (std::chrono::milliseconds (300));
		EXPECT_FALSE (third.board ().linkConnected.load ())
		    << "the auto-tune stays with the one that linked it";
	}
	for (const auto& [board, before] : {std::pair<const StatusBoard*, Figures> {&a->board (), aBefore},
	                                    std::pair<const StatusBoard*, Figures> {&b->board (), bBefore}})
	{
		const Figures after = Figures::of (*board);
		EXPECT_EQ (before.bands, after.bands);
		EXPECT_EQ (before.key, after.key);
		EXPECT_EQ (before.linked, after.linked);
		EXPECT_NEAR (before.tempo, after.tempo, 1);
	}

	// Each window: its own key and tempo texts, its own link dot, its own bars.
	const Window aWindow (*a), bWindow (*b);
	EXPECT_EQ ("G 大调", aWindow.card.key);
	EXPECT_EQ ("Eb 小调", bWindow.card.key);
	EXPECT_EQ (std::to_string (a->board ().tempoBpm.load ()) + " BPM", aWindow.card.tempo);
	EXPECT_EQ (std::to_string (b->board ().tempoBpm.load ()) + " BPM", bWindow.card.tempo);
	EXPECT_NE (aWindow.card.tempo, bWindow.card.tempo);
#if !defined(_WIN32)
	ASSERT_FALSE (aWindow.pixels.data.empty () || bWindow.pixels.data.empty ());
	EXPECT_EQ (a->board ().linkConnected.load (), aWindow.linkDotIsGreen ());
	EXPECT_EQ (b->board ().linkConnected.load (), bWindow.linkDotIsGreen ());
	EXPECT_LT (barsDistance (aWindow, a->board ()), 0.5 * barsDistance (aWindow, b->board ()));
	EXPECT_LT (barsDistance (bWindow, b->board ()), 0.5 * barsDistance (bWindow, a->board ()));
#endif

	// Only the linked instance's key reached the auto-tune (read with the workers stopped).
	a->stop ();
	b->stop ();
	if (!kWithAutoTune)
		return;
	const int32_t written =
	    keyIndexFromRoot (static_cast<int32_t> (std::lround (vocal->getParamNormalized (2) * 11)),
	                      vocal->getParamNormalized (1) > 0);
	EXPECT_EQ (linked.board ().detectedKey.load (), written);
	test::FixtureModule::destroyController (vocal);
}

// The connection is what pairs them: a controller told another instance's number shows
// that one, a number that names no processor changes nothing.
TEST (TwoInstances, TheMessageNamesTheInstance)
{
	// The SDK's host context counts no references (addRef and release are stubs): it
	// lives on the stack, longer than the instances that use it.
	HostApplication hostContext;
	FUnknown* host = &hostContext;
	Instance a (host), b (host);
	ASSERT_TRUE (a.ready && b.ready);
	auto tell = [&] (Instance& to, int64 number) {
		IPtr<IMessage> message;
		TUID cid, iid;
		IMessage::iid.toTUID (cid);
		IMessage::iid.toTUID (iid);
		void* object = nullptr;
		hostContext.createInstance (cid, iid, &object);
		message = owned (static_cast<IMessage*> (object));
		message->setMessageID (kInstanceMessageId);
		message->getAttributes ()->setInt (kInstanceNumberKey, number);
		return to.vantoController ().notify (message);
	};
	EXPECT_EQ (kResultOk, tell (a, static_cast<int64> (b.processor ().instanceNumber ())));
	EXPECT_EQ (b.processor ().sharedInstance (), a.vantoController ().instance ());
	EXPECT_EQ (kResultFalse, tell (a, 999999));
	EXPECT_EQ (b.processor ().sharedInstance (), a.vantoController ().instance ());
}

} // namespace
} // namespace cadora
