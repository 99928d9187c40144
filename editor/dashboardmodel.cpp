/*
 * Keeps the dashboard's shown values and gesture state and decides what changes, without drawing.
 * Each refresh tick takes the song record through the song rules, reads the status and returns the
 * design rectangles to repaint. Mouse calls turn a view point into a design point, find the hit
 * area and update the shown values, calling back into the plug-in for each edit. A press starts a
 * gesture (slider drag or resize), moves continue it and a release ends it. The first slider's
 * drag lock keeps the tick from overwriting hardness while the pointer holds it.
 */
#include "editor/dashboardmodel.h"

#include "editor/controlgeometry.h"
#include "editor/statustext.h"
#include "editor/editorsize.h"

#include <algorithm>
#include <cmath>

namespace cadora {

namespace {

constexpr DesignRect kSpectrumArea {25, 64, 475, 146};
constexpr DesignRect kDialArea {179, 247, 321, 389};
constexpr DesignRect kLinkArea {380, 8, 480, 48};
constexpr DesignRect kFirstSliderArea {20, 408, 480, 468};
constexpr DesignRect kStatusBlock {25, 17, 480, 218}; // header, spectrum and song card
constexpr DesignRect kSlidersArea {20, 408, 480, 500};

// The linked hardness has to move by more than this before the tick moves the slider, so small
// wobbles from the link cause no repaint.
constexpr double kHardnessEpsilon = 0.002;

double unit (double v)
{
	// NaN reads as 0; everything else is clamped to 0..1.
	return std::isnan (v) ? 0.0 : std::clamp (v, 0.0, 1.0);
}

} // namespace

DashboardModel::DashboardModel (const DashboardCallbacks& callbacks, DashboardSource& source)
: callbacks (callbacks), source (source)
{
	muteShown = unit (callbacks.readMuteStrength ());
	pitchShown = callbacks.readPitch ();
	// The song at opening only seeds the rules.
	followSong ();
}

bool DashboardModel::followSong ()
{
	source.song (song);
	// Without a new song the shown values stay; a new one zeroes tempo, pitch and mute, which also
	// overrides the values read in the constructor.
	if (!songRules.apply (song))
		return false;
	bpmShown = 0;
	pitchShown = 0;
	muteShown = 0.0;
	return true;
}

std::vector<DesignRect> DashboardModel::tick ()
{
	bars.decayPeaks ();
	// The spectrum is repainted every tick because its peaks decay here.
	std::vector<DesignRect> dirty {kSpectrumArea};
	const bool newSong = followSong ();
	// The dial changes through the mouse, which repaints everything, and through a song
	// change during some other drawing: repaint it only when it shows an old value.
	if (pitchShown != pitchPainted)
		dirty.push_back (kDialArea);
	const StatusReading status = source.status ();
	// A tempo of 0 or less (not measured yet) keeps the last one latched.
	if (status.tempoBpm > 0)
		bpmShown = status.tempoBpm;
	if (status.linkConnected != linkShown)
	{
		linkShown = status.linkConnected;
		dirty.push_back (kLinkArea);
	}
	// While the first slider is held, its position comes from the pointer, not the link.
	if (!hardnessDragLock)
	{
		const double v = status.linkedHardness;
		// A negative linked hardness is ignored.
		if (v >= 0.0 && std::abs (hardnessShown - v) > kHardnessEpsilon)
		{
			hardnessShown = v;
			dirty.push_back (kFirstSliderArea);
		}
	}
	// Five ticks of 70 ms make 350 ms; a new song repaints at once and restarts the count.
	if (++tickCount >= kStatusEveryTicks || newSong)
	{
		tickCount = 0;
		dirty.push_back (kStatusBlock);
	}
	if (newSong)
		dirty.push_back (kSlidersArea);
	return dirty;
}

// The tempo shown is the one just read, else the last one the tick latched.
SongCard DashboardModel::songCard (const StatusReading& status) const
{
	SongCard card;
	card.song = song;
	card.logo = logoIndexFor (callbacks.readPlayerSource (), card.song.playerId);
	const int32_t key =
	    shownKeyIndex (status.detectedKey, status.linkedKey, status.linkConnected, callbacks.readPitch ());
	card.key = keyText (key, status.musicPresent);
	card.tempo = tempoText (status.tempoBpm > 0 ? status.tempoBpm : bpmShown);
	return card;
}

void DashboardModel::setSliderFromPoint (double designX)
{
	const double v = sliderValueAt (designX);
	// 1 is the first (hardness) slider; any other value drives the mute slider.
	if (dragSlider == 1)
	{
		hardnessShown = v;
		callbacks.editHardness (v);
	}
	else
	{
		muteShown = v;
		callbacks.editMuteStrength (v);
	}
}

MouseOutcome DashboardModel::pressArea (HitArea area, ViewPoint point, DesignPoint p, double viewWidth)
{
	MouseOutcome out;
	out.handled = true;
	switch (area)
	{
		case HitArea::resizeGrip:
			resizing = true;
			resizeStartPoint = point;
			resizeStartWidth = viewWidth;
			break;
		case HitArea::monogram: source.openMakersPage (); break;
		case HitArea::linkStatus: break;
		case HitArea::playerLogo: out.showPlayerMenu = true; break;
		case HitArea::pitchDial:
		{
			const int64_t now = source.nowNs ();
			// Two presses within 350 ms reset the pitch to 0; every press records its time for the
			// next one.
			if (now - lastDialClick < kDoubleClickNs)
			{
				pitchShown = 0;
				callbacks.editPitch (0);
			}
			lastDialClick = now;
			out.redraw = true;
			break;
		}
		case HitArea::minusButton:
		case HitArea::plusButton:
			// For example, plus at 5 stays at 5, and the edit is still sent.
			pitchShown = std::clamp (pitchShown + (area == HitArea::plusButton ? 1 : -1), -5, 5);
			callbacks.editPitch (pitchShown);
			out.redraw = true;
			break;
		case HitArea::firstSlider:
		case HitArea::secondSlider:
			dragSlider = area == HitArea::firstSlider ? 1 : 2;
			if (dragSlider == 1)
				hardnessDragLock = true;
			setSliderFromPoint (p.x);
			out.redraw = true;
			break;
		case HitArea::none: out.handled = false; break;
	}
	return out;
}

MouseOutcome DashboardModel::press (ViewPoint point, double viewWidth, double viewHeight, bool leftOnly)
{
	if (!leftOnly)
		return {};
	const DesignPoint p = DesignFit::forView (viewWidth, viewHeight).toDesign (point.x, point.y);
	return pressArea (hitArea (p), point, p, viewWidth);
}

MouseOutcome DashboardModel::move (ViewPoint point, double viewWidth, double viewHeight, bool leftOnly)
{
	MouseOutcome out;
	// The resize runs in view units against the start point, so the design fit changing with the
	// width does not disturb it.
	if (resizing && leftOnly)
	{
		const int32_t w = resizeWidthFor (resizeStartWidth, resizeStartPoint.x, point.x);
		// A size is requested only when the rounded width changes.
		if (w != lastResizeWidth)
		{
			lastResizeWidth = w;
			const EditorSize size = editorSizeForWidth (w);
			callbacks.requestSize (size.width, size.height);
		}
		out.handled = true;
		return out;
	}
	const DesignPoint p = DesignFit::forView (viewWidth, viewHeight).toDesign (point.x, point.y);
	if (dragSlider != 0 && leftOnly)
	{
		setSliderFromPoint (p.x);
		out.handled = out.redraw = true;
		return out;
	}
	const HitArea area = hitArea (p);
	const int32_t button = area == HitArea::minusButton ? -1 : area == HitArea::plusButton ? 1 : 0;
	const bool logo = area == HitArea::monogram;
	const bool link = area == HitArea::linkStatus;
	const int32_t slider = area == HitArea::firstSlider ? 1 : area == HitArea::secondSlider ? 2 : 0;
	if (button != pitchButtonHover || logo != logoHover || link != linkHover || slider != sliderHover)
	{
		pitchButtonHover = button;
		logoHover = logo;
		linkHover = link;
		sliderHover = slider;
		out.redraw = true;
	}
	// The cursor is set on every move, hand over any interactive area.
	out.cursor = (button || logo || link || slider) ? CursorChange::hand : CursorChange::normal;
	return out;
}

MouseOutcome DashboardModel::release ()
{
	resizing = false;
	// Cleared so that the next resize requests its first width.
	lastResizeWidth = 0;
	if (dragSlider == 1)
	{
		// The final hardness is sent once more before the lock lifts and the tick may follow the
		// link again.
		callbacks.editHardness (hardnessShown);
		hardnessDragLock = false;
	}
	dragSlider = 0;
	MouseOutcome out;
	out.handled = true;
	return out;
}

MouseOutcome DashboardModel::exit ()
{
	MouseOutcome out;
	if (pitchButtonHover != 0 || logoHover || linkHover || sliderHover != 0)
	{
		pitchButtonHover = 0;
		logoHover = linkHover = false;
		sliderHover = 0;
		out.redraw = true;
	}
	out.cursor = CursorChange::normal;
	return out;
}

int32_t DashboardModel::playerMenuCurrent () const
{
	// The menu has six entries, 0 to 5.
	return std::clamp (callbacks.readPlayerSource (), 0, 5);
}

void DashboardModel::playerMenuClosed (int32_t result)
{
	// A result of -1 (nothing chosen) or anything out of range leaves the source unchanged.
	if (result >= 0 && result <= 5)
		callbacks.editPlayerSource (result);
}

} // namespace cadora
