// The dashboard's decisions without a window: the refresh tick with the song-change and seed
// rules and the tempo latch it runs, and the mouse (sliders, dial, buttons, grip, hover, menu).
#include "editor/dashboardmodel.h"
#include "fakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cadora {
namespace {

using test::FakeSource;
using test::RecordingCallbacks;
using Log = std::vector<std::string>;

// One millisecond in the clock units of FakeSource::now, which nowNs returns as nanoseconds; the
// dial test builds its gaps around the 350 ms limit from it.
constexpr int64_t kMs = 1'000'000;

// Each test sets the controller values in params and the reading or song in source, then calls
// make, because the model takes its starting values from the controller when it is built.
struct DashboardModelTest : ::testing::Test
{
	FakeSource source;
	RecordingCallbacks params;
	// Held by pointer so make can replace it mid-test, as a reopened window or a fresh dial case
	// does; declared after source and params, it is destroyed before both.
	std::unique_ptr<DashboardModel> model;

	DashboardModel& make ()
	{
		model = std::make_unique<DashboardModel> (params.make (), source);
		return *model;
	}
	// A press, in design units, on a view of the design size.
	MouseOutcome pressAt (double x, double y, bool leftOnly = true)
	{
		// The view is 500 by 535, the design size, so the fit is the identity and the point passed
		// is the design point itself; leftOnly false is a press with some other button, or with
		// more than the left one.
		return model->press ({x, y}, 500, 535, leftOnly);
	}
	SongCard drawCard () { return model->songCard (source.status ()); }
	// A refresh tick, then a drawing of the song card.
	SongCard tickAndDraw ()
	{
		// The tick comes first because the song-change and seed rules run there; the card shows
		// the song the last tick took.
		model->tick ();
		return drawCard ();
	}
};

TEST_F (DashboardModelTest, StartsFromTheControllersValues)
{
	params.pitch = 3;
	// 1.7 lies above the slider's range of 0 to 1.
	params.muteStrength = 1.7;
	make ();
	EXPECT_EQ (3, model->pitchShown);
	EXPECT_EQ (1.0, model->muteShown) << "clamped";
	// Hardness has no read callback; it starts at 0.5 until the source reports a linked value.
	EXPECT_EQ (0.5, model->hardnessShown);
}

TEST_F (DashboardModelTest, TickInvalidatesOnlyWhatChanges)
{
	make ();
	// Each dirty rectangle is reduced to its top edge, which tells the areas apart: 64 spectrum, 8
	// link status, 408 sliders, 247 dial, 17 status block.
	auto areas = [] (const std::vector<DesignRect>& rects) {
		std::vector<double> tops;
		for (const auto& r : rects)
			tops.push_back (r.top);
		return tops;
	};
	// The spectrum (top 64) every tick.
	EXPECT_EQ ((std::vector<double> {64}), areas (model->tick ()));
	source.reading.linkConnected = true;
	EXPECT_EQ ((std::vector<double> {64, 8}), areas (model->tick ())) << "link status on change";
	source.reading.linkedHardness = 0.8;
	EXPECT_EQ ((std::vector<double> {64, 408}), areas (model->tick ())) << "first slider on change";
	EXPECT_EQ (0.8, model->hardnessShown);
	// A song change during a drawing of the status block reset the pitch: the dial
	// (top 247) shows an old value until it is painted again.
	model->pitchShown = 0;
	// pitchPainted is what the dial last drew; while it differs from pitchShown the dial stays in
	// the dirty list on every tick.
	model->pitchPainted = 3;
	EXPECT_EQ ((std::vector<double> {64, 247}), areas (model->tick ()));
	// The fifth tick repaints the status block (every 350 ms).
	EXPECT_EQ ((std::vector<double> {64, 247, 17}), areas (model->tick ()));
	// Marks the dial as painted with the value it shows.
	model->pitchPainted = 0;
	// The sixth tick since make finds the dial painted and the status block not due, so only the
	// spectrum remains.
	EXPECT_EQ ((std::vector<double> {64}), areas (model->tick ()));
}

TEST_F (DashboardModelTest, HardnessReadBackRules)
{
	make ();
	const struct
	{
		const char* label;
		double readBack;
		bool dragging;
		double shown;
	} steps[] = {
	    {"never read", -1.0, false, 0.5},
	    {"a change of less than 0.002 is ignored", 0.5019, false, 0.5},
	    {"a larger change is taken", 0.7, false, 0.7},
	    {"not while the slider is dragged", 0.2, true, 0.7},
	    {"taken again after the drag", 0.2, false, 0.2},
	};
	// The steps run in order on one model, so each is judged against what the previous step left
	// shown; 0.5019 differs from 0.5 by 0.0019, under the 0.002 threshold.
	for (const auto& s : steps)
	{
		source.reading.linkedHardness = s.readBack;
		// Set directly, as a press on the first slider would set it, so the tick sees a drag in
		// progress.
		model->hardnessDragLock = s.dragging;
		model->tick ();
		EXPECT_DOUBLE_EQ (s.shown, model->hardnessShown) << s.label;
	}
}

TEST_F (DashboardModelTest, PeaksSinkPerTickBarsMovePerDrawing)
{
	make ();
	source.reading.bandLevels[4] = 0.5f;
	// advanceBars is the drawing-side step: it moves band 4 towards its level and leaves a peak
	// for the tick to lower.
	model->advanceBars (source.status ());
	const double peak = model->bars.peak[4];
	model->tick ();
	// One tick lowers the peak by exactly 0.035 with no drawing in between.
	EXPECT_NEAR (peak - 0.035, model->bars.peak[4], 1e-12);
}

// Opening the window must not reset the user's settings: the start-up record says
// nothing, the first real title only seeds, every later change is a song change.
TEST_F (DashboardModelTest, FirstTitleSeedsLaterTitlesChangeTheSong)
{
	params.pitch = 2;
	params.muteStrength = 0.6;
	make ();
	source.reading.detectedKey = 20;
	// With the reading at 0 the card's tempo comes from bpmShown, so a step that only seeds keeps
	// showing 99.
	source.reading.tempoBpm = 0;

	const struct
	{
		const char* label;
		const char* title; // null: the detector's start-up record
		bool reset;
	} steps[] = {
	    {"start-up record", nullptr, false},       {"first pass, no player", "暂无歌曲名称", false},
	    {"the same again", "暂无歌曲名称", false}, {"a song starts", "晴天", true},
	    {"the same song", "晴天", false},          {"the next song", "七里香", true},
	};
	// Each step restores the same values first, so a reset shows as pitch 0, mute 0.0 and a
	// cleared tempo, while a step that only seeds leaves them all as set.
	for (const auto& s : steps)
	{
		params.log.clear ();
		params.pitch = 2;
		params.muteStrength = 0.6;
		model->pitchShown = 2;
		model->muteShown = 0.6;
		model->bpmShown = 99;
		source.redetects = 0;
		// FakeSource::requestRedetect sets detectedKey to -1 and tempoBpm to 0, so the key is put
		// back before each step.
		source.reading.detectedKey = 20;
		// The start-up record must leave the model unseeded, so the title after it is the first
		// one and only seeds.
		if (s.title)
			source.setSong (s.title);
		else
			source.songInfo = initialSongInfo ();
		const SongCard card = tickAndDraw ();
		if (s.reset)
		{
			// Pitch is sent before Mute Strength, each once, through the edit callbacks.
			EXPECT_EQ ((Log {"pitch 0", "mute 0.000"}), params.log) << s.label;
			// The redetect clears the key and tempo in the reading, which is why the card falls
			// back to its no-key text and the text shown while no tempo is known.
			EXPECT_EQ (1, source.redetects) << s.label;
			EXPECT_EQ (0, model->pitchShown) << s.label;
			EXPECT_EQ (0.0, model->muteShown) << s.label;
			EXPECT_EQ ("测速中", card.tempo) << s.label;
			EXPECT_EQ ("等待播放", card.key) << "the key is forgotten at once: " << s.label;
		}
		else
		{
			EXPECT_TRUE (params.log.empty ()) << s.label;
			EXPECT_EQ (0, source.redetects) << s.label;
			EXPECT_EQ (2, model->pitchShown) << s.label;
			EXPECT_EQ ("99 BPM", card.tempo) << s.label;
		}
	}
}

TEST_F (DashboardModelTest, ANewDetectorAfterReopeningOnlySeeds)
{
	make ();
	source.setSong ("晴天");
	tickAndDraw ();
	// The window closes and opens again: a new model, a new detector starting over.
	source.songInfo = initialSongInfo ();
	// A new model sees the start-up record again, so its first title only seeds even though it
	// equals the title the previous model last saw; reopening on the same song sends nothing.
	make ();
	tickAndDraw ();
	source.setSong ("晴天");
	params.log.clear ();
	tickAndDraw ();
	EXPECT_TRUE (params.log.empty ());
	EXPECT_EQ (0, source.redetects);
}

// The song rules run on the refresh tick: a window that is open but covered, and so never
// drawn, still resets Pitch and Mute Strength and asks for a fresh key when the song changes.
TEST_F (DashboardModelTest, ACoveredWindowFollowsTheSong)
{
	make ();
	source.setSong ("晴天");
	// The first tick only seeds; params.pitch is then moved to 3 so the reset to 0 is a visible
	// change.
	model->tick ();
	params.pitch = 3;
	params.log.clear ();
	source.setSong ("七里香");
	// Only ticks, no drawing: the reset and the redetect must come from tick alone.
	const std::vector<DesignRect> dirty = model->tick ();
	EXPECT_EQ ((Log {"pitch 0", "mute 0.000"}), params.log);
	EXPECT_EQ (1, source.redetects);
	EXPECT_EQ (0, model->pitchShown);
	// The status block is found by its top 17, the slider pair by its full span 408 to 500.
	bool statusBlock = false, sliders = false;
	for (const DesignRect& r : dirty)
	{
		statusBlock = statusBlock || r.top == 17;
		sliders = sliders || (r.top == 408 && r.bottom == 500);
	}
	EXPECT_TRUE (statusBlock && sliders) << "what the new song changed is repainted once shown";
	params.log.clear ();
	// Same title on the next tick: the song rule fires once per change.
	model->tick ();
	EXPECT_TRUE (params.log.empty ()) << "once per song";
}

TEST_F (DashboardModelTest, TempoLatchAndKeyMovedByPitch)
{
	make ();
	source.setSong ("晴天");
	source.reading.detectedKey = 20;
	source.reading.musicPresent = true;
	// The first title seeds; with tempoBpm 0 and nothing latched, the card shows the text for a
	// tempo not yet known.
	EXPECT_EQ ("测速中", tickAndDraw ().tempo);
	source.reading.tempoBpm = 120;
	// No tick in between: the card reads the tempo straight from the reading.
	EXPECT_EQ ("120 BPM", drawCard ().tempo) << "shown as soon as it is read";
	// The tick latches 120 into bpmShown, so the card keeps it when the reading drops back to 0.
	model->tick ();
	source.reading.tempoBpm = 0;
	EXPECT_EQ ("120 BPM", tickAndDraw ().tempo) << "the last tempo stays";
	// The card shifts the detected key by readPitch at drawing time, 2 semitones here.
	params.pitch = 2;
	EXPECT_EQ ("A 大调", drawCard ().key) << "G major played 2 semitones up";
	// Once linked, the card shows linkedKey in place of the shifted detected key.
	source.reading.linkConnected = true;
	source.reading.linkedKey = 22;
	EXPECT_EQ ("Ab 大调", drawCard ().key) << "the auto-tune's own setting";
}

TEST_F (DashboardModelTest, OnlyALeftPressActs)
{
	make ();
	EXPECT_FALSE (pressAt (380, 323, false).handled);
	EXPECT_TRUE (params.log.empty ());
	EXPECT_FALSE (pressAt (500, 520).handled) << "outside every area";
	// x 30 lies left of the first slider's hit area, which starts at 32.
	EXPECT_FALSE (pressAt (30, 440).handled) << "left of the first slider";
}

TEST_F (DashboardModelTest, FirstSliderSetsAndSendsAgainOnRelease)
{
	make ();
	const struct
	{
		double x;
		const char* sent;
	} cases[] = {{40, "hardness 0.000"}, {250, "hardness 0.500"}, {460, "hardness 1.000"}};
	for (const auto& c : cases)
	{
		params.log.clear ();
		// y 437 lies in the first slider's band, 420 to 455; x 40 and 460 lie outside its value
		// span of 43 to 457 and clamp to 0 and 1.
		const MouseOutcome out = pressAt (c.x, 437);
		EXPECT_TRUE (out.handled && out.redraw);
		// The lock keeps tick from replacing hardnessShown with the read-back during the drag.
		EXPECT_TRUE (model->hardnessDragLock);
		model->release ();
		// The value goes out on the press and the same value again on release, hence two equal
		// entries.
		EXPECT_EQ ((Log {c.sent, c.sent}), params.log) << c.x;
		EXPECT_FALSE (model->hardnessDragLock);
	}
}

TEST_F (DashboardModelTest, SecondSliderDragsAndSendsNothingOnRelease)
{
	make ();
	// x 146.5 maps to (146.5 - 43) / 414 = 0.25 on the second slider.
	pressAt (146.5, 478);
	// y 300 is far off the slider, yet x 250 still sets 0.5: the drag holds the pointer until
	// release.
	EXPECT_TRUE (model->move ({250, 300}, 500, 535, true).handled) << "the drag follows x anywhere";
	model->release ();
	// The press sent 0.25 and the move 0.5; release adds nothing, unlike the first slider.
	EXPECT_EQ ((Log {"mute 0.250", "mute 0.500"}), params.log);
	EXPECT_EQ (0.5, model->muteShown);
	EXPECT_FALSE (model->move ({250, 478}, 500, 535, true).handled) << "released: hover only";
}

TEST_F (DashboardModelTest, DialDoubleClickResetsWithin350ms)
{
	const struct
	{
		int64_t gap;
		bool reset;
	} cases[] = {{300 * kMs, true}, {349 * kMs, true}, {350 * kMs, false}, {400 * kMs, false}};
	for (const auto& c : cases)
	{
		// Set before make so each case starts with pitchShown at 3.
		params.pitch = 3;
		make ();
		// (250, 318) is the dial's centre; the first press alone changes nothing.
		pressAt (250, 318);
		source.now += c.gap;
		const MouseOutcome out = pressAt (250, 318);
		EXPECT_TRUE (out.redraw) << "invalidated either way";
		// 349 ms resets and 350 does not: the gap must be strictly below 350 ms.
		EXPECT_EQ (c.reset ? Log {"pitch 0"} : Log {}, params.log) << c.gap;
		EXPECT_EQ (c.reset ? 0 : 3, model->pitchShown) << c.gap;
		params.log.clear ();
		// Pushes the clock 10 s on so each case's presses lie far from the previous case's.
		source.now += 10'000 * kMs;
	}
}

TEST_F (DashboardModelTest, PitchButtonsStepAndStopAtTheEnds)
{
	params.pitch = 4;
	make ();
	pressAt (380, 320); // plus
	// The buttons step from pitchShown and stop at ±5; the edit is sent even when the value cannot
	// move.
	pressAt (380, 320); // plus at +5: stays, still sent
	EXPECT_EQ ((Log {"pitch 5", "pitch 5"}), params.log);
	params.log.clear ();
	// Set directly to reach the lower end without presses.
	model->pitchShown = -5;
	pressAt (120, 320); // minus at -5
	EXPECT_EQ ((Log {"pitch -5"}), params.log);
}

TEST_F (DashboardModelTest, GripDragRequestsSizesOnce)
{
	make ();
	// A 600-wide view, the grip pressed and moved 700 units to the left.
	DesignFit fit = DesignFit::forView (600, 642);
	// The grip point (470, 500) is carried through the fit's scale, so at 600 wide (scale 1.2) the
	// press lands at (564, 600).
	ViewPoint grip {470 * fit.scale, 500 * fit.scale};
	EXPECT_TRUE (model->press (grip, 600, 642, true).handled);
	// 600 - 700 is clamped to the 500 minimum, and the size rule ties the height 535 to it.
	model->move ({grip.x - 700, grip.y}, 600, 642, true);
	model->release ();
	EXPECT_EQ ((Log {"size 500x535"}), params.log);

	params.log.clear ();
	fit = DesignFit::forView (990, 1059);
	grip = {470 * fit.scale, 500 * fit.scale};
	model->press (grip, 990, 1059, true);
	// The 40 units in y are ignored: only x decides the width. Both moves clamp to 1000 and yield
	// one request.
	model->move ({grip.x + 30, grip.y + 40}, 990, 1059, true);
	model->move ({grip.x + 60, grip.y}, 990, 1059, true);
	model->release ();
	EXPECT_EQ ((Log {"size 1000x1070"}), params.log) << "further movement sends nothing more";

	params.log.clear ();
	// Moving after release sends no size, even farther out.
	model->move ({grip.x + 80, grip.y}, 990, 1059, true);
	EXPECT_TRUE (params.log.empty ()) << "released";
}

TEST_F (DashboardModelTest, HoverSelectsHandCursorAndRedrawsOnChange)
{
	make ();
	const struct
	{
		double x, y;
		CursorChange cursor;
		bool redraw;
		int32_t button;
		bool logo;
	} moves[] = {
	    {420, 30, CursorChange::hand, true, 0, false},  // link status: hand, nothing to click
	    {420, 31, CursorChange::hand, false, 0, false}, // same state: no redraw
	    {50, 30, CursorChange::hand, true, 0, true},    // monogram
	    {380, 320, CursorChange::hand, true, 1, false}, // plus button
	    {250, 150, CursorChange::normal, true, 0, false},
	    {250, 440, CursorChange::hand, true, 0, false}, // slider
	};
	for (const auto& m : moves)
	{
		// The fourth argument false means no button is held, so every move is hover only.
		const MouseOutcome out = model->move ({m.x, m.y}, 500, 535, false);
		EXPECT_FALSE (out.handled);
		EXPECT_EQ (m.cursor, out.cursor) << m.x << "," << m.y;
		EXPECT_EQ (m.redraw, out.redraw) << m.x << "," << m.y;
		// pitchButtonHover is 1 over plus and 0 for every other point in the table.
		EXPECT_EQ (m.button, model->pitchButtonHover);
		EXPECT_EQ (m.logo, model->logoHover);
	}
	// Exit clears the slider hover left by the last move, which is why it asks for a redraw.
	const MouseOutcome out = model->exit ();
	EXPECT_TRUE (out.redraw);
	EXPECT_EQ (0, model->sliderHover);
	EXPECT_FALSE (model->exit ().redraw) << "nothing left to clear";
}

TEST_F (DashboardModelTest, MonogramOpensTheMakersPageLinkDoesNothing)
{
	make ();
	EXPECT_TRUE (pressAt (50, 30).handled);
	EXPECT_EQ ((std::vector<std::string> {"maker"}), source.opened);
	// The link status takes the press, but opens nothing and sends nothing.
	EXPECT_TRUE (pressAt (420, 30).handled);
	EXPECT_EQ (1u, source.opened.size ());
	EXPECT_TRUE (params.log.empty ());
}

TEST_F (DashboardModelTest, PlayerMenuChoiceAndDismissal)
{
	make ();
	// A press on the player logo only asks for the menu; nothing is sent until the menu closes.
	const MouseOutcome out = pressAt (60, 190);
	EXPECT_TRUE (out.handled && out.showPlayerMenu);
	params.playerSource = 7;
	// A controller value of 7, beyond the menu's entries, is shown as 5.
	EXPECT_EQ (5, model->playerMenuCurrent ()) << "clamped to the menu";
	model->playerMenuClosed (3);
	EXPECT_EQ ((Log {"player 3"}), params.log);
	params.log.clear ();
	// -1 and 6 lie outside the menu's choices, so both count as a dismissal.
	model->playerMenuClosed (-1);
	model->playerMenuClosed (6);
	EXPECT_TRUE (params.log.empty ()) << "dismissed: nothing changes";
}

} // namespace
} // namespace cadora
