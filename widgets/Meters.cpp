/*
 * Draws two level meters. Vu moves a spring-and-damper needle toward `target` on its own timer and
 * repaints only when the needle moves visibly. Its dial is painted through an image cache, while
 * the needle, hub cover and glare are drawn fresh each paint. Leds eases its shown level toward
 * `target`, rising faster than it falls, and lights a share of its LEDs coloured by where each
 * sits along the bar. vuFrac maps VU decibels onto the same calibration table that places the
 * dial's marks.
 */
#include "widgets/Meters.h"

#include "widgets/CachedLayer.h"
#include "widgets/Fonts.h"
#include "widgets/FrameRate.h"

#include <array>
#include <cmath>

namespace
{
// Needle: mass-and-spring, integrated at the timer's rate.
constexpr int vuTimerMs = 22;
// Integration time step in seconds: 1/45 s is about 22.2 ms, close to the 22 ms timer interval, so
// the simulated motion runs at roughly real speed.
constexpr float vuStep = 1.0f / 45.0f;
// With unit mass the natural frequency is sqrt(230), about 15.2 rad/s. The damping ratio is 25 /
// (2 × 15.2), about 0.82, so the needle overshoots its target only slightly.
constexpr float spring = 230.0f, damping = 25.0f;
constexpr float pegStop = 1.04f;              // the needle rests against a peg just past full scale
// Smallest move per tick worth a repaint.
constexpr float vuStill = 0.0004f;
constexpr float swingDegrees = 80.0f;         // full scale sweep
constexpr float bezel = 7.0f;                 // dial inset from the meter's edge

const juce::Colour ink { 0xff2a2218 };
const juce::Colour red { 0xffc8281e };
const juce::Colour needleInk { 0xff121010 };
const juce::Colour housing { 0xff17120d };

struct VuPoint
{
    // A decibel reading and the needle position (0..1) that shows it.
    float db, position;
};

// The scale's calibration: the dial's marks and the needle share these positions.
constexpr std::array<VuPoint, 9> vuScale { { { -23.0f, 0.0f }, { -20.0f, 0.04f }, { -10.0f, 0.30f },
                                             { -7.0f, 0.46f }, { -5.0f, 0.58f }, { -3.0f, 0.70f },
                                             { 0.0f, 0.82f }, { 3.0f, 0.97f }, { 4.0f, 1.0f } } };

// Fractions of the remaining gap closed per tick when rising and when falling, and the step size
// below which no repaint is asked for.
constexpr float ledRise = 0.6f, ledFall = 0.22f, ledStill = 0.002f;
// Thresholds on an LED's index fraction along the bar, not on the level.
constexpr float amberZone = 0.6f, redZone = 0.85f;

// Indexed by `style`: row 0 for style 0, row 1 for style 1, each ordered normal, amber zone, red
// zone.
const juce::Colour ledPalettes[2][3] = {
    { juce::Colour (0xff43d8a4), juce::Colour (0xfff0b040), juce::Colour (0xffff5b4a) },
    { juce::Colour (0xffe8903a), juce::Colour (0xffd9c04a), juce::Colour (0xffc8483a) },
};

// Maps a scale position to a point on the dial. Position 0 is 40° left of vertical, 0.5 is
// straight up and 1 is 40° right. For example 0.82 gives 0.82 × 80 − 40 = 25.6°. The y term is
// subtracted because screen y grows downward.
juce::Point<float> onDial (juce::Point<float> pivot, float position, float distance)
{
    const auto a = juce::degreesToRadians (position * swingDegrees - swingDegrees * 0.5f);
    return { pivot.x + distance * std::sin (a), pivot.y - distance * std::cos (a) };
}

// Approximates an arc of the dial as a polyline of `points` samples spaced evenly between `from`
// and `to`, both ends included.
juce::Path dialArc (juce::Point<float> pivot, float radius, float from, float to, int points)
{
    juce::Path p;

    for (int i = 0; i < points; ++i)
    {
        const auto at = onDial (pivot, from + (to - from) * (float) i / (float) (points - 1), radius);

        if (i == 0)
            p.startNewSubPath (at);
        else
            p.lineTo (at);
    }

    return p;
}
} // namespace

namespace Ovp
{
// Piecewise-linear lookup in vuScale. For example −6 dB lies between −7 (0.46) and −5 (0.58),
// giving 0.46 + 0.12 × 1/2 = 0.52. Readings at or below −23 dB give 0 and readings at or above +4
// dB give 1. A NaN fails every comparison and falls through to the final 1.
float vuFrac (float db)
{
    if (db <= vuScale.front().db)
        return 0.0f;

    if (db >= vuScale.back().db)
        return 1.0f;

    for (size_t i = 1; i < vuScale.size(); ++i)
    {
        const auto& lo = vuScale[i - 1];
        const auto& hi = vuScale[i];

        if (db <= hi.db)
            return lo.position + (hi.position - lo.position) * (db - lo.db) / (hi.db - lo.db);
    }

    return 1.0f;
}

//==============================================================================
Vu::Vu (Look& lookToUse)
    : Widget (lookToUse)
{
    // The meter is display only; clicks pass through to whatever lies beneath.
    setInterceptsMouseClicks (false, false);
    startTimer (vuTimerMs);
}

void Vu::timerCallback()
{
    // Semi-implicit Euler step. The velocity is updated first, and the new velocity then moves the
    // position.
    const auto acceleration = (target - position) * spring - velocity * damping;
    velocity += acceleration * vuStep;
    // The clamp lets the needle travel past full scale (1.0) up to the peg, never below 0.
    const auto next = juce::jlimit (0.0f, pegStop, position + velocity * vuStep);

    if (std::abs (next - position) > vuStill)
    {
        position = next;
        repaint();
    }

    // Tested on `next` so that a needle resting against either stop loses its velocity even when
    // it did not move this tick.
    if (next <= 0.0f || next >= pegStop)
        velocity = 0.0f;
}

void Vu::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Discards the cached dial image so it is not reused, then repaints.
    cache = {};
    repaint();
}

void Vu::paintDial (juce::Graphics& g, juce::Rectangle<float> dial, juce::Point<float> pivot, float radius) const
{
    const auto fw = dial.getWidth(), fh = dial.getHeight();
    const auto R = radius;

    // Warm backlight in the middle, fading to a dark rim.
    juce::ColourGradient light (juce::Colour (0x8cfff6d8), pivot.x, bezel + 0.38f * fh,
                                juce::Colour (0x806a4a14), bezel - 0.1f * fw, bezel + fh, true);
    // A fully transparent stop at 0.6 makes the warm centre fade out before the darker rim colour
    // takes over.
    light.addColour (0.6, juce::Colour (0x00e9d6a0));
    g.setGradientFill (light);
    g.fillRect (dial);

    g.setColour (ink);
    g.strokePath (dialArc (pivot, R, 0.0f, 1.0f, 61), juce::PathStrokeType (1.0f));
    g.setColour (red.withAlpha ((juce::uint8) 0xe6));
    // The red band spans 0 VU (0.82) to full scale and sits 2 px outside the main arc.
    g.strokePath (dialArc (pivot, R + 2.0f, 0.82f, 1.0f, 21), juce::PathStrokeType (4.0f));

    static const char* const labels[] = { "20", "10", "7", "5", "3", "0", "+3" };
    // These positions are vuScale's entries for −20 to +3 dB and must stay in step with that
    // table.
    constexpr float marks[] = { 0.04f, 0.30f, 0.46f, 0.58f, 0.70f, 0.82f, 0.97f };
    // Index 5 is the "0" mark, so 0 and +3 are drawn in red.
    constexpr int firstRedMark = 5;
    const auto markFont = Fonts::engraved (9.5f);

    for (int i = 0; i < 7; ++i)
    {
        g.setColour (i >= firstRedMark ? red : ink);
        g.drawLine ({ onDial (pivot, marks[i], R - 7.0f), onDial (pivot, marks[i], R) }, 1.4f);
        const auto at = onDial (pivot, marks[i], R - 15.0f);
        drawBaseline (g, labels[i], markFont, at.x, at.y + 3.0f, 1, true);
    }

    g.setColour (ink.withAlpha ((juce::uint8) 0xb2));

    for (int i = 0; i < 20; ++i)
    {
        // Minor ticks sit at odd fortieths (1/40, 3/40 … 39/40), midway between the twentieths of
        // the scale.
        const auto p = (float) (2 * i + 1) / 40.0f;
        g.drawLine ({ onDial (pivot, p, R), onDial (pivot, p, R - 3.2f) }, 0.6f);
    }

    g.setColour (ink.withAlpha ((juce::uint8) 0xd1));
    drawBaseline (g, "VU", Fonts::engraved (0.26f * fh), pivot.x, bezel + 0.82f * fh, 1, true);

    constexpr float makerSize = 6.5f;
    g.setColour (ink.withAlpha ((juce::uint8) 0x8c));
    // The extra kerning factor is a fraction of the font height, so 1.6 / makerSize adds about 1.6
    // px between letters.
    drawBaseline (g, "ORVEL", Fonts::engraved (makerSize).withExtraKerningFactor (1.6f / makerSize), 15.0f,
                  bezel + fh - 6.0f, 0, false);
}

void Vu::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // jmax keeps the dial from taking a negative size on a component smaller than the two bezels.
    const juce::Rectangle<float> dial { bezel, bezel, juce::jmax (0.0f, w - 2.0f * bezel),
                                        juce::jmax (0.0f, h - 2.0f * bezel) };
    const auto fw = dial.getWidth(), fh = dial.getHeight();
    // Because the pivot lies R below the arc's crown, the crown at position 0.5 sits 0.2 × fh + 4
    // px below the dial's top edge.
    const auto R = 0.62f * fw;
    const juce::Point<float> pivot { bezel + fw * 0.5f, bezel + 0.2f * fh + R + 4.0f };

    {
        // The saved state confines the clip to this block, so the outer frame drawn afterwards is
        // not clipped to the dial.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (dial.getSmallestIntegerContainer());

        detail::paintCached (g, getLocalBounds(), false, cache, cacheScale, [&] (juce::Graphics& ig)
        {
            // The cached image is drawn through its own Graphics context, which needs the same
            // clip as the outer one.
            ig.reduceClipRegion (dial.getSmallestIntegerContainer());
            paintDial (ig, dial, pivot, R);
        });

        // The needle reaches 5 px past the scale arc.
        const auto tip = onDial (pivot, position, R + 5.0f);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x47));
        g.drawLine ({ pivot + juce::Point<float> (1.5f, 1.5f), tip + juce::Point<float> (2.2f, 2.4f) }, 2.6f);
        g.setColour (needleInk);
        g.drawLine ({ pivot, tip }, 1.7f);

        constexpr float housingRadius = 17.0f;
        juce::Path cover;
        // The hub sits just below the dial's bottom edge. The pie from −90° to +90° is its upper
        // half, which hides the needle's root.
        const juce::Point<float> hub { pivot.x, bezel + fh + 1.0f };
        cover.addPieSegment (juce::Rectangle<float> (2.0f * housingRadius, 2.0f * housingRadius).withCentre (hub),
                             -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, 0.0f);
        g.setColour (housing);
        g.fillPath (cover);

        juce::Path glare;
        // A wedge over the left part of the glass, wide at the top and narrow at the bottom.
        glare.startNewSubPath (bezel, bezel);
        glare.lineTo (bezel + 0.62f * fw, bezel);
        glare.lineTo (bezel + 0.18f * fw, bezel + fh);
        glare.lineTo (bezel, bezel + fh);
        glare.closeSubPath();
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
        g.fillPath (glare);
    }

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    g.drawRect (dial, 2.0f);
}

//==============================================================================
Leds::Leds (Look& lookToUse, int ledCount, int ledGap, float rangeInDb)
    : Widget (lookToUse),
      count (ledCount),
      gap (ledGap),
      rangeDb (rangeInDb)
{
    setInterceptsMouseClicks (false, false);
    // Runs at the shared frame interval, unlike the needle's fixed physics rate.
    startTimer (Ov::frameIntervalMs);
}

void Leds::timerCallback()
{
    // Exponential approach. With target 1 from level 0, the first tick moves to 0.6. A fall from 1
    // to 0 covers only 0.22 on its first tick.
    const auto step = (target - level) * (target > level ? ledRise : ledFall);
    level += step;

    // The level keeps converging even when no repaint is requested.
    if (std::abs (step) > ledStill)
        repaint();
}

juce::Colour Leds::ledColour (int index) const
{
    // For example, with 10 LEDs index 7 gives 0.78 (amber) and index 8 gives 0.89 (red). A single
    // LED always takes the first colour.
    const auto zone = count > 1 ? (float) index / (float) (count - 1) : 0.0f;
    // Any style other than 1 uses the first palette.
    const auto& palette = ledPalettes[style == 1 ? 1 : 0];
    return zone >= redZone ? palette[2] : (zone >= amberZone ? palette[1] : palette[0]);
}

int Leds::litCount() const
{
    // Rounds count × level, for example 12 × 0.5 = 6. `level` follows `target` without clamping.
    return juce::roundToInt ((float) count * level);
}

void Leds::paint (juce::Graphics& g)
{
    // Also keeps the cell-width division below from dividing by zero.
    if (count <= 0)
        return;

    const auto h = (float) getHeight();
    // Cell width is the width left after the gaps, shared out. For example (100 − 9 × 2) / 10 =
    // 8.2 px for 10 LEDs with a 2 px gap.
    const auto c = ((float) getWidth() - (float) ((count - 1) * gap)) / (float) count;
    const auto lit = litCount();

    for (int i = 0; i < count; ++i)
    {
        // jmax stops a negative width when the gaps alone exceed the component's width.
        const juce::Rectangle<float> led { (float) i * ((float) gap + c), 0.0f, juce::jmax (0.0f, c), h };
        const auto colour = ledColour (i);

        if (i < lit)
        {
            // Two faint halos slightly larger than the LED, drawn before the bright core.
            g.setColour (colour.withAlpha ((juce::uint8) 0x33));
            g.fillRoundedRectangle (led.expanded (1.5f), 2.0f);
            g.setColour (colour.withAlpha ((juce::uint8) 0x47));
            g.fillRoundedRectangle (led.expanded (0.7f), 1.5f);
            g.setColour (colour.withAlpha ((juce::uint8) 0xf2));
        }
        else
        {
            // Unlit LEDs stay faintly visible in their zone colour.
            g.setColour (colour.withAlpha ((juce::uint8) 0x21));
        }

        g.fillRoundedRectangle (led, 1.0f);
    }
}
} // namespace Ovp
