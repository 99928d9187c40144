/*
 * Turns control values into design-space geometry and back: the dial's angles and points from
 * semitones, a slider's value from a design x and its track and fill from a value, a value as a
 * whole percent, and a dragged editor width held inside the allowed range.
 */
#include "editor/controlgeometry.h"

#include "dsp/mathconstants.h"
#include "editor/editorsize.h"

#include <algorithm>
#include <cmath>

namespace cadora {

namespace {

constexpr double kSliderZeroX = 43.0;
constexpr double kSliderSpan = 414.0;

// NaN reads as 0; everything else is clamped to 0..1.
double unit (double v)
{
	return std::isnan (v) ? 0.0 : std::clamp (v, 0.0, 1.0);
}

} // namespace

double dialAngle (double semitones)
{
	// Zero semitones points straight up, at minus a half turn; positive values turn clockwise
	// because design y grows downward.
	return semitones * kRadiansPerSemitone - kHalfPi;
}

DesignPoint dialPoint (double semitones, double radius)
{
	const double a = dialAngle (semitones);
	return {kDialCentre.x + radius * std::cos (a), kDialCentre.y + radius * std::sin (a)};
}

DesignPoint dialPointerEnd (int32_t semitones)
{
	return dialPoint (semitones, kPointerLength);
}

double sliderValueAt (double designX)
{
	// For example, x 43 gives 0, x 250 gives 0.5, and x 457 or beyond gives 1.
	return unit ((designX - kSliderZeroX) / kSliderSpan);
}

SliderGeometry sliderGeometry (const DesignRect& r, double v)
{
	SliderGeometry g;
	g.track = {r.left + 14, r.bottom - 11, r.right - 14, r.bottom - 3};
	g.fillLeft = g.track.left + 1;
	g.fillRight = g.fillLeft + (g.track.right - 1 - g.fillLeft) * unit (v);
	g.centreY = (g.track.top + g.track.bottom) / 2;
	return g;
}

int32_t percentOf (double v)
{
	return static_cast<int32_t> (std::lround (unit (v) * 100.0));
}

int32_t resizeWidthFor (double startWidth, double startX, double x)
{
	// The width grows by how far the pointer has moved since the drag began, rounded to a whole
	// unit.
	const double w = std::round (startWidth + x - startX);
	return static_cast<int32_t> (std::clamp (w, double (kEditorMinWidth), double (kEditorMaxWidth)));
}

} // namespace cadora
