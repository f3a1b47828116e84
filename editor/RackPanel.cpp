/*
 * Paints a rack faceplate behind the editor's controls. paint() sizes an offscreen image to the
 * component at the context's physical pixel scale, and rebuilds it only when that size or scale
 * changes or the image has been dropped. It then draws the image scaled back to logical size.
 * renderFaceplate() paints the plate, ears or cheeks, title band and rule in logical coordinates,
 * then calls renderSection() for each entry of sections in array order, so later sections paint
 * over earlier ones.
 */
#include "editor/RackPanel.h"

#include "widgets/OvTheme.h"

#include <cmath>

namespace
{
const juce::Colour behindPlate { 0xff0a0a0b };

constexpr float lightPlateBrightness = 0.55f;
constexpr float lightRecessBrightness = 0.6f;
constexpr float cacheScaleTolerance = 0.001f;   // ignores rounding noise in the display scale

constexpr float earWidth = 30.0f;
constexpr float cheekWidth = 22.0f;
constexpr float plateCorner = 2.0f;

constexpr float maxBandHeight = 40.0f;
constexpr float titleInset = 14.0f;             // from the ear to the title and the rule
constexpr float titleReserve = 92.0f;           // body width the title may not use
constexpr float maxTitleHeight = 30.0f;
constexpr float ruleY = 53.0f;

constexpr juce::int64 brushSeed = 725556;

juce::Colour black (juce::uint8 alpha) { return juce::Colours::black.withAlpha (alpha); }
juce::Colour white (juce::uint8 alpha) { return juce::Colours::white.withAlpha (alpha); }
} // namespace

RackPanel::RackPanel (juce::String titleText, juce::String subtitleText, juce::String leftEar,
                      juce::String rightEar, const Ov::Finish& plateFinish)
    : title (std::move (titleText)),
      subtitle (std::move (subtitleText)),
      leftEarText (std::move (leftEar)),
      rightEarText (std::move (rightEar)),
      finish (plateFinish)
{
}

void RackPanel::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    // A panel without area has nothing to show, and its pixel ratio would divide by zero.
    if (w <= 0 || h <= 0)
        return;

    const auto p = g.getInternalContext().getPhysicalPixelScaleFactor();
    // jmax keeps the image at least one pixel wide and tall even when a tiny width times the scale
    // rounds to zero. For example, w = 400 at scale 2 gives pw = 800.
    const auto pw = juce::jmax (1, juce::roundToInt (p * (float) w));
    const auto ph = juce::jmax (1, juce::roundToInt (p * (float) h));

    // The tolerance keeps rounding jitter in the reported scale from forcing a rebuild on every
    // paint. dropCache() leaves the image null, which also forces a rebuild here.
    if (cache.isNull() || cache.getWidth() != pw || cache.getHeight() != ph
        || std::abs (p - cacheScale) > cacheScaleTolerance)
    {
        cache = juce::Image (juce::Image::ARGB, pw, ph, false);
        cacheScale = p;

        juce::Graphics cacheGraphics (cache);
        // Maps logical units onto cache pixels, so renderFaceplate can work in component
        // coordinates. With w = 400 and pw = 800 the scale is 2.
        cacheGraphics.addTransform (juce::AffineTransform::scale ((float) pw / (float) w, (float) ph / (float) h));
        renderFaceplate (cacheGraphics, (float) w, (float) h);
    }

    // The cache is still rebuilt when nothing is visible, so a later paint only needs to draw. The
    // inverse scale, 400 / 800 = 0.5, lays the image back onto the logical bounds.
    if (! g.isClipEmpty())
        g.drawImageTransformed (cache, juce::AffineTransform::scale ((float) w / (float) pw, (float) h / (float) ph));
}

void RackPanel::renderFaceplate (juce::Graphics& g, float w, float h) const
{
    // Decides the contrast of most overlays below: light plates get stronger white highlights and
    // softer black shadows.
    const auto light = finish.plateTop.getPerceivedBrightness() > lightPlateBrightness;

    g.fillAll (behindPlate);

    const auto ear = finish.woodCheeks ? cheekWidth : earWidth;
    // The body is the strip between the two ears or cheeks. Its width is clamped at zero when the
    // panel is narrower than both of them together.
    const juce::Rectangle<float> body { ear, 0.0f, juce::jmax (0.0f, w - 2.0f * ear), juce::jmax (0.0f, h) };
    const auto bodyW = body.getWidth();

    juce::Path plate;
    plate.addRoundedRectangle (body, plateCorner);

    g.setGradientFill (juce::ColourGradient (finish.plateTop, 0.0f, 0.0f, finish.plateBottom, 0.0f, h, false));
    g.fillPath (plate);

    {
        juce::Graphics::ScopedSaveState state (g);
        // Grain, brush streaks and sheen are clipped to the rounded plate, so they cannot spill
        // onto the ears or past the corners.
        g.reduceClipRegion (plate);
        g.setTiledImageFill (Paint::grainTile(), 0, 0, finish.grain);
        g.fillRect (body);

        if (h > 0.0f && finish.brushed)
        {
            // A fixed seed keeps the streaks where they were on every rebuild.
            juce::Random random (brushSeed);
            const auto maxAlpha = light ? 0.05f : 0.035f;

            // One streak per pixel row. Each starts within the first 30% of the body and runs
            // 40–100% of its width, and the plate clip trims any overhang.
            for (int y = 0; (float) y < h; ++y)
            {
                const auto a = random.nextFloat() * maxAlpha;
                const auto colour = (random.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (a);
                const auto x = ear + random.nextFloat() * bodyW * 0.3f;
                const auto length = (0.4f + 0.6f * random.nextFloat()) * bodyW;
                g.setColour (colour);
                g.fillRect (x, (float) y, length, 1.0f);
            }
        }

        // A sheen that fades from the top edge to transparent at 40% of the height.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (light ? 0.18f : 0.05f), 0.0f, 0.0f,
                                                 juce::Colours::white.withAlpha (0.0f), 0.0f, 0.4f * h, false));
        g.fillRect (body);
    }

    const auto edgeStart = ear + 2.0f;
    // The span equals bodyW − 4, keeping 2 px clear at each end. It is non-positive when the body
    // is 4 px or narrower, and then both edge lines are skipped.
    const auto edgeSpan = (ear + bodyW - 2.0f) - edgeStart;

    if (edgeSpan > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (light ? 0.55f : 0.14f));
        g.fillRect (edgeStart, 1.0f, edgeSpan, 1.0f);
        g.setColour (black (0x73));
        // The bottom shadow line is snapped to a whole row, matching the top highlight's fixed row
        // at y = 1.
        g.fillRect (edgeStart, (float) juce::roundToInt (h - 1.0f), edgeSpan, 1.0f);
    }

    g.setColour (black (0x99));
    g.strokePath (plate, juce::PathStrokeType (1.0f));

    const juce::Rectangle<float> leftArea { 0.0f, 0.0f, ear, h };
    const juce::Rectangle<float> rightArea { w - ear, 0.0f, ear, h };

    if (finish.woodCheeks)
    {
        Paint::woodCheek (g, leftArea, true);
        Paint::woodCheek (g, rightArea, false);
    }
    else
    {
        Paint::rackEar (g, leftArea, finish, true, leftEarText, true);
        Paint::rackEar (g, rightArea, finish, false, rightEarText, false);
    }

    // Title band.
    const auto bandHeight = juce::jmin (maxBandHeight, juce::jmax (0.0f, h - 10.0f));
    // Horizontal space for the title. With w = 600 and 30 px ears, bodyW = 540 and room = 448.
    const auto room = juce::jmax (0.0f, bodyW - titleReserve);
    // The font size is 78% of the band, capped at 30. A 40 px band gives min(31.2, 30) = 30.
    const auto titleFont = Fonts::plate (juce::jmin (0.78f * bandHeight, maxTitleHeight)).withExtraKerningFactor (0.04f);
    const auto titleText = Paint::utf8 (title).toUpperCase();
    // The measured width plus 4 px of slack, never more than room. A room of zero hides the title.
    const auto tw = juce::jmin (room, juce::GlyphArrangement::getStringWidth (titleFont, titleText) + 4.0f);
    const auto x = ear + titleInset;

    if (tw > 0.0f)
    {
        g.setFont (titleFont);
        g.setColour (light ? white (0x80) : black (0x99));
        // A contrasting copy 1 px lower acts as the engraving's shadow or highlight before the ink
        // is drawn at y = 10.
        g.drawText (titleText, juce::Rectangle<float> (x, 11.0f, tw, bandHeight), juce::Justification::centredLeft, false);
        g.setColour (finish.titleInk);
        g.drawText (titleText, juce::Rectangle<float> (x, 10.0f, tw, bandHeight), juce::Justification::centredLeft, false);
    }

    if (subtitle.isNotEmpty())
    {
        // If the title used up all of room, the gap and the subtitle box shrink to zero width, but
        // the divider is still drawn.
        const auto gap = juce::jmin (12.0f, room - tw);
        const auto dividerX = x + tw + gap;

        g.setColour (finish.labelInk.withAlpha ((juce::uint8) 0x99));
        // The divider sits 6 px left of the subtitle's start and is vertically placed from the
        // band's middle.
        g.fillRect (dividerX - 6.0f, 0.5f * bandHeight + 3.0f, 1.0f, 14.0f);

        Paint::engrave (g, subtitle.toUpperCase(),
                        { dividerX + 2.0f, 12.0f, juce::jmax (0.0f, room - tw - gap - 2.0f), bandHeight },
                        finish.labelInk, Fonts::engraved (11.0f), juce::Justification::centredLeft, light, 0.14f);
    }

    // The rule is inset 14 px from each side of the body and is skipped when the body is 28 px or
    // narrower.
    const auto ruleWidth = bodyW - 2.0f * titleInset;

    if (ruleWidth > 0.0f)
    {
        g.setColour (juce::Colours::black.withAlpha (light ? 0.18f : 0.5f));
        g.fillRect (ear + titleInset, ruleY, ruleWidth, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (light ? 0.5f : 0.06f));
        g.fillRect (ear + titleInset, ruleY + 1.0f, ruleWidth, 1.0f);
    }

    for (const auto& section : sections)
        renderSection (g, section, light);
}

// Paints one section in one of two styles, chosen by finish.raisedSections: a raised, shadowed
// panel or a recess sunk into the plate. It then adds optional corner screws and a caption.
void RackPanel::renderSection (juce::Graphics& g, const Section& section, bool lightPlate) const
{
    const auto r = section.area.toFloat();
    const auto raised = finish.raisedSections;

    if (raised)
    {
        constexpr float corner = 6.0f;
        Paint::softShadow (g, r, 4.0f, 0.35f, 5.0f, 2.0f);

        g.setGradientFill (juce::ColourGradient (finish.recess.brighter (0.1f), 0.0f, r.getY(),
                                                 finish.recess.darker (0.12f), 0.0f, r.getBottom(), false));
        g.fillRoundedRectangle (r, corner);

        {
            juce::Path face;
            face.addRoundedRectangle (r, corner);
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (face);
            g.setTiledImageFill (Paint::grainTile(), 0, 0, 0.05f);
            g.fillPath (face);
        }

        // The top highlight spans the straight edge between the corners, so it needs a width above
        // 12 px.
        if (r.getRight() - corner > r.getX() + corner)
        {
            g.setColour (white (0x40));
            g.fillRect (r.getX() + corner, (float) juce::roundToInt (r.getY() + 1.0f), r.getWidth() - 2.0f * corner, 1.0f);
        }

        g.setColour (black (0x80));
        g.drawRoundedRectangle (r, corner, 1.0f);
    }
    else
    {
        constexpr float corner = 4.0f;
        g.setColour (finish.recess);
        g.fillRoundedRectangle (r, corner);

        Paint::innerShadow (g, r, corner, lightPlate ? 0.22f : 0.55f, 6, 2);

        g.setColour (juce::Colours::black.withAlpha (lightPlate ? 0.3f : 0.65f));
        g.drawRoundedRectangle (r, corner, 1.0f);

        // The lower lip of the recess catches the light.
        g.setColour (juce::Colours::white.withAlpha (lightPlate ? 0.45f : 0.07f));
        // Offset half a pixel left and down, and grown by one, this outline shows mostly along the
        // bottom and left.
        g.drawRoundedRectangle ({ r.getX() - 0.5f, r.getY() + 0.5f,
                                  juce::jmax (0.0f, r.getWidth() + 1.0f), juce::jmax (0.0f, r.getHeight() + 1.0f) },
                                corner, 0.7f);
    }

    if (section.screws)
    {
        constexpr float inset = 7.0f, radius = 2.6f;

        for (const auto cx : { r.getX() + inset, r.getRight() - inset })
            for (const auto cy : { r.getY() + inset, r.getBottom() - inset })
                Paint::phillips (g, { cx, cy }, radius, 0.6f + 0.01f * cx);   // screws in a column share a turn
    }

    if (section.caption.isNotEmpty())
    {
        // Screwed sections push the caption in further, past the screw heads.
        const auto pad = section.screws ? 14.0f : 8.0f;
        const juce::Rectangle<float> box { r.getX() + pad, r.getY() + 4.0f, juce::jmax (0.0f, r.getWidth() - 2.0f * pad),
                                           juce::jmin (14.0f, juce::jmax (0.0f, r.getHeight() - 8.0f)) };

        const auto ink = raised ? finish.raisedLabelInk
                                : (finish.labelInkOverride.getAlpha() != 0 ? finish.labelInkOverride : finish.labelInk);
        // Raised faces judge their own recess colour against the 0.6 threshold; recesses take the
        // plate's lightness.
        const auto lightFace = raised ? finish.recess.getPerceivedBrightness() > lightRecessBrightness : lightPlate;

        Paint::engrave (g, section.caption.toUpperCase(), box, ink, Fonts::engraved (9.5f),
                        juce::Justification::centredLeft, lightFace, 0.18f);
    }
}
