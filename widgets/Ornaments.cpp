/*
 * Holds two animated ornaments that work the same way. Each runs a frame timer that eases a level
 * toward what the owner sets, and repaints only while the step is noticeable. TubeWindow draws the
 * valve photo scaled to overfill the window, darkens it with a veil that thins as the glow rises,
 * and adds a filament glow and a glare on top. Jewel draws a pilot lamp whose halo and lens
 * brightness follow its level.
 */
#include "widgets/Ornaments.h"

#include "widgets/FrameRate.h"

namespace
{
// Fraction of the remaining gap closed per tick, and the step below which no repaint is requested.
constexpr float glowEase = 0.18f, glowStill = 0.003f;
constexpr float jewelEase = 0.25f, jewelStill = 0.004f;

// The valve photo is drawn larger than the window so the filament sits in its middle.
constexpr float photoOverscan = 1.38f, photoDrop = 0.54f;

const juce::Colour windowBlack { 0xff050403 };
const juce::Colour filamentHot { 0xffffaa3c };
const juce::Colour filamentEdge { 0x00ff7814 };
} // namespace

namespace Ovp
{
//==============================================================================
TubeWindow::TubeWindow (Look& lookToUse, juce::Image valvePhoto)
    : Widget (lookToUse),
      photo (std::move (valvePhoto))
{
    setInterceptsMouseClicks (false, false);
    startTimer (Ov::frameIntervalMs);
}

void TubeWindow::timerCallback()
{
    // Exponential easing. `glowLevel` keeps moving after repaints stop.
    const auto step = (target - glowLevel) * glowEase;
    glowLevel += step;

    if (std::abs (step) > glowStill)
        repaint();
}

void TubeWindow::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The clip keeps the oversized photo from painting outside the component.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (getLocalBounds());
    g.fillAll (windowBlack);

    if (photo.isValid())
    {
        // The photo is first fitted to 1.38 × the height. For example, h = 100 and a 400 × 600
        // photo give 138 × 92. If that is narrower than the window (say w = 120), the width is
        // widened to 120 and the height becomes 180.
        auto drawnHeight = photoOverscan * h;
        auto drawnWidth = drawnHeight * (float) photo.getWidth() / (float) photo.getHeight();

        if (drawnWidth < w)
        {
            drawnWidth = w;
            drawnHeight = w * (float) photo.getHeight() / (float) photo.getWidth();
        }

        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // The photo is centred horizontally. Its top sits at 0.54 × the overflow: with h = 100 and
        // a drawn height of 138 it starts at −20.5, putting slightly more of the excess above than
        // below.
        g.drawImage (photo, { (w - drawnWidth) * 0.5f, photoDrop * (h - drawnHeight), drawnWidth, drawnHeight });
    }

    // A cold valve sits in the dark; the glow lifts the veil.
    const auto veil = 1.0f - (0.55f + 0.55f * glowLevel);

    // The veil is 0.45 − 0.55 × glow: 0.45 when cold, 0.175 at the initial 0.5, and gone from
    // about 0.82 upward.
    if (veil > 0.0f)
    {
        g.setColour (juce::Colours::black.withAlpha (veil));
        g.fillAll();
    }

    // A radial glow centred at 52 % of the height, whose alpha grows with the glow and is clamped
    // to 1.
    g.setGradientFill (juce::ColourGradient (filamentHot.withAlpha (juce::jlimit (0.0f, 1.0f, 0.32f * glowLevel)),
                                             w * 0.5f, 0.52f * h, filamentEdge, 0.0f, h, true));
    g.fillAll();

    // A static glare falling off from the top-left corner over about half the width.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 0x33), 0.0f, 0.0f,
                                             juce::Colours::white.withAlpha ((juce::uint8) 0), 0.55f * w, 0.4f * h,
                                             false));
    g.fillAll();
}

//==============================================================================
Jewel::Jewel (Look& lookToUse, juce::Colour lensColour)
    : Widget (lookToUse),
      colour (lensColour)
{
    setInterceptsMouseClicks (false, false);
    startTimer (Ov::frameIntervalMs);
}

void Jewel::timerCallback()
{
    // Eases toward 1 when lit and 0 when not.
    const auto step = ((lit ? 1.0f : 0.0f) - level) * jewelEase;
    level += step;

    if (std::abs (step) > jewelStill)
        repaint();
}

void Jewel::paint (juce::Graphics& g)
{
    const auto c = getLocalBounds().toFloat().getCentre();
    const auto disc = [c] (float diameter) { return juce::Rectangle<float> (diameter, diameter).withCentre (c); };

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xb2));
    g.fillEllipse (disc (15.0f));

    // The halo is skipped once the lamp is nearly dark.
    if (level > 0.02f)
    {
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.45f * level), c.x, c.y,
                                                 colour.withAlpha ((juce::uint8) 0), c.x + 14.0f, c.y, true));
        g.fillEllipse (disc (28.0f));
    }

    // Even fully dark, the lens keeps a base brightness (white 0.25 and colour 0.35) so the lamp
    // reads as glass. Both alphas are capped at 1.
    juce::ColourGradient lens (juce::Colours::white.withAlpha (juce::jmin (1.0f, 0.65f * level + 0.25f)),
                               c.x - 2.0f, c.y - 2.0f, juce::Colours::black.withAlpha ((juce::uint8) 0x8c),
                               c.x + 5.0f, c.y + 5.0f, true);
    lens.addColour (0.4, colour.withAlpha (juce::jmin (1.0f, 0.65f * level + 0.35f)));
    g.setGradientFill (lens);
    g.fillEllipse (disc (10.8f));

    g.setColour (juce::Colours::white.withAlpha (juce::jmin (1.0f, 0.5f * level + 0.35f)));
    // A small specular highlight up and to the left of centre.
    g.fillEllipse (c.x - 3.6f, c.y - 3.4f, 4.0f, 2.6f);
}
} // namespace Ovp
