/*
 * Builds the two skins and draws faceplate lettering. drawBaseline measures the visible glyph
 * extent to align a line on x, then draws it once or twice. drawEngraved rotates about the anchor
 * and picks font and tracking. It then calls drawBaseline three times: two rim copies shifted
 * vertically, then the ink in the tone colour, each opacity scaled by alpha.
 */
#include "widgets/Look.h"

#include "BrevaneResources.h"
#include "widgets/Fonts.h"

namespace
{
// The engraving's rims: offsets of the light and dark copies from the baseline, and their opacities.
constexpr float nightRimAbove = -0.8f, nightRimBelow = 0.8f, nightDarkAlpha = 0.75f, nightLightAlpha = 0.10f;
// Studio puts a strong light rim below and a faint dark one above; night reverses the balance with
// a strong dark rim above.
constexpr float studioRimBelow = 0.9f, studioRimAbove = -0.5f, studioLightAlpha = 0.70f, studioDarkAlpha = 0.18f;
constexpr float doubleStrikeOffset = 0.35f;

juce::Colour toneColour (const Ovp::Skin& skin, int tone)
{
    switch (tone)
    {
        case 1:  return skin.legendDim;
        case 2:  return skin.legendAccent;
        case 3:  return skin.scale;
        case 4:  return skin.glow;
        default: return skin.legend;
    }
}

juce::Font styleFont (int style, float size)
{
    switch (style)
    {
        case 1:  return Fonts::plate (size);
        case 2:  return Fonts::mono (size, false);
        default: return Fonts::engraved (size);
    }
}

void drawLine (juce::Graphics& g, const juce::String& text, const juce::Font& font, float x, float y)
{
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (font, text, x, y, 1.0e10f, false);
    glyphs.draw (g);
}
} // namespace

namespace Ovp
{
juce::Image embeddedImage (const char* resourceName)
{
    int size = 0;

    // A missing resource or zero size yields a null image rather than a failed decode.
    if (const auto* data = BrevaneResources::getNamedResource (resourceName, size); data != nullptr && size > 0)
        return juce::ImageCache::getFromMemory (data, size);

    return {};
}

Skin studioSkin()
{
    Skin s;
    s.photo = embeddedImage ("bv_studio_jpg");
    return s;
}

Skin nightSkin()
{
    // Only the night skin overrides colours; studio keeps the defaults declared in Skin.
    Skin s;
    s.photo = embeddedImage ("bv_night_jpg");
    s.night = true;
    s.legend = juce::Colour (0xffe8e0cc);
    s.legendDim = juce::Colour (0xff8e897c);
    s.legendAccent = juce::Colour (0xfff0a03c);
    s.scale = juce::Colour (0xffa8a291);
    s.glow = juce::Colour (0xfff6a43a);
    s.pointerOnLightCap = juce::Colour (0xff14120f);
    s.pointer = juce::Colour (0xfff6ecd8);
    return s;
}

void drawBaseline (juce::Graphics& g, const juce::String& text, const juce::Font& font, float x, float y,
                   int align, bool doubleStrike)
{
    juce::GlyphArrangement measure;
    // Laid out at the origin with a practically unlimited width, so no glyph is curtailed while
    // measuring.
    measure.addCurtailedLineOfText (font, text, 0.0f, 0.0f, 1.0e10f, false);

    juce::Rectangle<float> visible;

    for (int i = 0; i < measure.getNumGlyphs(); ++i)
    {
        const auto& glyph = measure.getGlyph (i);
        const auto bounds = glyph.getBounds();

        // Glyph boxes span the advance, so blanks have a box too: they must not shift the text.
        if (! glyph.isWhitespace() && bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
            visible = visible.isEmpty() ? bounds : visible.getUnion (bounds);
    }

    // Align 1 centres on x and 2 right-aligns; with a visible width of 40 and x 100, centring
    // draws from 80. Other values leave the text left-aligned.
    if (align == 1)
        x -= visible.getWidth() * 0.5f;
    else if (align == 2)
        x -= visible.getWidth();

    drawLine (g, text, font, x, y);

    if (doubleStrike)
        drawLine (g, text, font, x + doubleStrikeOffset, y);
}

void drawEngraved (juce::Graphics& g, const Skin& skin, const Text& t, float alpha)
{
    // Restores the transform and colour when the function returns, so the rotation does not leak
    // to later drawing.
    juce::Graphics::ScopedSaveState saved (g);

    if (t.angle != 0.0f)
        g.addTransform (juce::AffineTransform::rotation (juce::degreesToRadians (t.angle), t.x, t.y));

    auto font = styleFont (t.style, t.size);

    // Tracking is given in pixels, so it is divided by the size: 2.2 px at 9 px becomes a factor
    // of about 0.244.
    if (t.tracking != 0.0f)
        font = font.withExtraKerningFactor (t.tracking / t.size);

    const auto pass = [&] (juce::Colour colour, float baseline)
    {
        g.setColour (colour);
        drawBaseline (g, t.text, font, t.x, baseline, t.align, t.doubleStrike);
    };

    if (skin.night)
    {
        pass (juce::Colours::black.withAlpha (nightDarkAlpha * alpha), t.y + nightRimAbove);
        pass (juce::Colours::white.withAlpha (nightLightAlpha * alpha), t.y + nightRimBelow);
    }
    else
    {
        pass (juce::Colours::white.withAlpha (studioLightAlpha * alpha), t.y + studioRimBelow);
        pass (juce::Colours::black.withAlpha (studioDarkAlpha * alpha), t.y + studioRimAbove);
    }

    const auto ink = toneColour (skin, t.tone);
    // The ink's own alpha is scaled and clamped; an opaque tone at alpha 0.38 gives 97.
    const auto inkAlpha = juce::jlimit (0, 255, juce::roundToInt (alpha * (float) ink.getAlpha()));
    pass (ink.withAlpha ((juce::uint8) inkAlpha), t.y);
}
} // namespace Ovp
