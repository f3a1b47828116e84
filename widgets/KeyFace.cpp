/*
 * Paints the kit's push keys: a legend height chosen from the key's height, a three-ring halo, and
 * the full key face. paintKeyFace insets a cap one pixel inside the area and builds a tracked
 * engraved font. An unlit key then gets only an optional hover wash and its legend. A lit key gets
 * the halo (unless withHalo is false), a translucent cap, a top sheen and dark ink. Layers that
 * paint halos beneath the keys call paintKeyHalo directly, so both paths share one ring geometry.
 */
#include "widgets/KeyFace.h"

#include "widgets/Fonts.h"
#include "widgets/Look.h"

namespace
{
constexpr float tallKey = 22.0f;
constexpr float legendTracking = 1.6f;       // pixels between letters
constexpr float legendDrop = 3.4f;           // baseline below the key's middle
constexpr float pressedDrop = 0.8f;          // the legend sinks with the key
constexpr float capCorner = 2.5f;
constexpr float sheenShare = 0.55f;          // the cap's upper part that catches the light

const juce::Colour hoverWash { 0x0fffffff };
const juce::Colour litInk { 0xff1b1208 };
constexpr juce::uint8 haloAlpha = 0x1a, capAlpha = 0xeb, pressedCapAlpha = 0xcc, sheenAlpha = 0x4c;
} // namespace

namespace Ovp::detail
{
float keyLegendHeight (float keyHeight)
{
    // Strictly greater, so a key exactly 22 px tall still gets the 9.5 px legend.
    return keyHeight > tallKey ? 10.5f : 9.5f;
}

void paintKeyHalo (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour capColour)
{
    // Densest close to the cap: each smaller ring adds to the ones around it.
    const juce::Rectangle<float> key { area.getX(), area.getY(), juce::jmax (0.0f, area.getWidth()),
                                       juce::jmax (0.0f, area.getHeight()) };
    g.setColour (capColour.withAlpha (haloAlpha));
    // The rings go from widest to narrowest in one translucent colour, so their overlaps stack.
    // The band within 1.4 px of the key gets three coats and the outer band only one.
    g.fillRoundedRectangle (key.expanded (keyHaloReach), 7.0f);
    g.fillRoundedRectangle (key.expanded (2.8f), 6.0f);
    g.fillRoundedRectangle (key.expanded (1.4f), 5.0f);
}

void paintKeyFace (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& legend, bool lit,
                   juce::Colour capColour, juce::Colour legendColour, bool hover, bool pressed, bool withHalo)
{
    const auto x = area.getX(), y = area.getY();
    const auto w = juce::jmax (0.0f, area.getWidth()), h = juce::jmax (0.0f, area.getHeight());
    // The cap sits one pixel inside the area on every side; a side shorter than 2 px gives zero
    // rather than a negative size.
    const juce::Rectangle<float> cap { x + 1.0f, y + 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f) };

    const auto legendHeight = keyLegendHeight (h);
    // Kerning factor is relative to font height, so 1.6 px of tracking at a 9.5 px legend becomes
    // about 0.168.
    const auto font = Fonts::engraved (legendHeight).withExtraKerningFactor (legendTracking / legendHeight);
    // Centred vertically, then lowered: for y 0 and h 20 the baseline is 13.4, or 14.2 while
    // pressed.
    const auto baseline = y + h * 0.5f + legendDrop + (pressed ? pressedDrop : 0.0f);

    // Unlit keys return here, so neither halo nor cap is drawn for them.
    if (! lit)
    {
        if (hover)
        {
            g.setColour (hoverWash);
            g.fillRoundedRectangle (cap, capCorner);
        }

        g.setColour (legendColour);
        drawBaseline (g, legend, font, x + w * 0.5f, baseline, 1, true);
        return;
    }

    if (withHalo)
        paintKeyHalo (g, area, capColour);

    g.setColour (capColour.withAlpha (pressed ? pressedCapAlpha : capAlpha));
    g.fillRoundedRectangle (cap, capCorner);

    // The gradient spans the whole key height but fills only the upper 55% of the cap, so the
    // sheen is cut off before it fully fades.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (sheenAlpha), x, y,
                                             juce::Colours::white.withAlpha ((juce::uint8) 0), x, y + h, false));
    g.fillRoundedRectangle (cap.withHeight (cap.getHeight() * sheenShare), capCorner);

    g.setColour (litInk);
    drawBaseline (g, legend, font, x + w * 0.5f, baseline, 1, true);
}
} // namespace Ovp::detail
