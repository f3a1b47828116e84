/*
 * Provides paint helpers shared by the faceplate widgets: stacked and inner shadows, a generated
 * grain tile, cross-slot screw heads, engraved text, rack ears and wooden side cheeks. It also
 * reinterprets strings whose UTF-8 bytes were stored one per character. The grain tile and the
 * wood image are built on first use and kept in function statics. rackEar combines the grain tile,
 * phillips and engrave, and engrave passes its text through utf8 before drawing.
 */
#include "widgets/Paint.h"

#include "text/Utf8.h"
#include "widgets/Fonts.h"
#include "widgets/Palette.h"

#include "BrevaneResources.h"

#include <cmath>
#include <vector>

namespace
{
constexpr int shadowLayers = 6;
constexpr int shadowWeightSum = shadowLayers * (shadowLayers + 1) / 2; // 1 + 2 + ... + 6 = 21

constexpr int grainTileSize = 128;
// A fixed seed gives the same grain pattern on every run.
constexpr juce::int64 grainSeed = 0x5EEDD;

juce::Colour black (juce::uint8 alpha) { return juce::Colours::black.withAlpha (alpha); }
juce::Colour white (juce::uint8 alpha) { return juce::Colours::white.withAlpha (alpha); }

juce::Image makeGrainTile()
{
    juce::Image tile (juce::Image::ARGB, grainTileSize, grainTileSize, true);
    juce::Random random (grainSeed);

    for (int y = 0; y < grainTileSize; ++y)
    {
        for (int x = 0; x < grainTileSize; ++x)
        {
            const auto v = random.nextFloat();
            // Alpha is the distance of v from 0.5, scaled to 0..255. v = 0.75 gives white at 127
            // and v = 0.1 gives black at 204, so values near 0.5 are nearly transparent.
            const auto alpha = (juce::uint8) (int) (std::abs (v - 0.5f) * 2.0f * 255.0f);
            tile.setPixelAt (x, y, v > 0.5f ? white (alpha) : black (alpha));
        }
    }

    return tile;
}

void drawSlot (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float radius)
{
    // The slot width scales with the head, with a floor of 0.8 px.
    const auto thickness = juce::jmax (0.22f * radius, 0.8f);
    g.setColour (black (0xb2));
    g.drawLine ({ from, to }, thickness);

    // A thin catch-light on the lower edge of the slot.
    const juce::Point<float> lightOffset { 0.4f, 0.5f };
    g.setColour (white (0x59));
    g.drawLine ({ from + lightOffset, to + lightOffset }, juce::jmax (0.35f * thickness, 0.4f));
}
} // namespace

namespace Paint
{
// Returns the text re-read as UTF-8 when every character fits in a byte, at least one is
// non-ASCII, and the bytes form well-formed UTF-8. For example the two characters U+00C3 U+00A9
// become "é". Every other string is returned as given.
juce::String utf8 (const juce::String& s)
{
    bool anyHigh = false;

    for (auto p = s.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        // A character above 255 cannot be a stored byte, so the string is already real text.
        if (c > 255)
            return s;

        anyHigh = anyHigh || c >= 128;
    }

    // Pure ASCII reads the same either way.
    if (! anyHigh)
        return s;

    std::vector<char> bytes;
    bytes.reserve ((size_t) s.length() + 1);

    for (auto p = s.getCharPointer(); ! p.isEmpty(); ++p)
        bytes.push_back ((char) (juce::uint8) *p);

    bytes.push_back (0);

    // JUCE's own check passes a lead byte followed by bytes that are no continuation bytes (an
    // e-acute, byte E9, before " au" reads as the start of a three-byte sequence); taking such
    // bytes as UTF-8 would turn correct text into a malformed string.
    if (! bv::isWellFormedUtf8 (bytes.data(), bytes.size() - 1))
        return s;

    // The length excludes the terminating zero pushed above.
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size() - 1);
}

void softShadow (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, float alpha,
                 float spread, float verticalOffset)
{
    // Widest and faintest first; the opacities k / 21 of alpha add up to alpha.
    for (int k = 1; k <= shadowLayers; ++k)
    {
        // Layer k grows by spread × (7 − k) / 6, from the full spread at k = 1 down to a sixth of
        // it at k = 6.
        const auto grow = spread * (float) (shadowLayers + 1 - k) / (float) shadowLayers;
        const auto layer = area.expanded (grow).translated (0.0f, verticalOffset);

        g.setColour (juce::Colours::black.withAlpha (alpha * (float) k / (float) shadowWeightSum));
        // The corner radius grows with each layer so the rings stay concentric.
        g.fillRoundedRectangle (layer, juce::jmax (0.0f, cornerRadius + grow));
    }
}

void innerShadow (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, float alpha,
                  int blurRadius, int verticalOffset)
{
    juce::Path clip;
    // Clipping to the shape keeps only the part of the shadow that falls inside it.
    clip.addRoundedRectangle (area, cornerRadius);

    // A ring around the shape whose shadow falls inwards; the outer edge lies far enough out that
    // its own blur never reaches the shape.
    juce::Path frame;
    frame.addRectangle (area.expanded (3.0f * (float) blurRadius));
    frame.addRoundedRectangle (area, cornerRadius);
    // Even-odd filling turns the rectangle plus the rounded shape into a ring with the shape as
    // its hole.
    frame.setUsingNonZeroWinding (false);

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (clip);
    juce::DropShadow (juce::Colours::black.withAlpha (alpha), blurRadius, { 0, verticalOffset }).drawForPath (g, frame);
}

const juce::Image& grainTile()
{
    // Built once on the first call; C++ makes this static's initialisation thread-safe.
    static const juce::Image tile = makeGrainTile();
    return tile;
}

void phillips (juce::Graphics& g, juce::Point<float> centre, float radius, float angle)
{
    const auto r = radius;
    const auto head = juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre);

    g.setColour (black (0x73));
    // The shadow is offset downward and slightly larger than the head.
    g.fillEllipse (head.translated (0.0f, 0.25f * r).expanded (0.12f * r));

    // Lit from the upper left, darkening toward the lower right.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe9e9e6), centre.x - 0.5f * r, centre.y - 0.6f * r,
                                             juce::Colour (0xff6f7074), centre.x + 0.6f * r, centre.y + 0.8f * r, false));
    g.fillEllipse (head);

    g.setColour (black (0x8c));
    g.drawEllipse (head, juce::jmax (0.12f * r, 0.6f));

    const auto halfLength = 0.62f * r;

    // Two slots at right angles form the cross, turned by `angle`.
    for (const auto a : { angle, angle + juce::MathConstants<float>::halfPi })
    {
        const juce::Point<float> along { halfLength * std::cos (a), halfLength * std::sin (a) };
        drawSlot (g, centre - along, centre + along, r);
    }
}

void engrave (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour,
              juce::Font font, juce::Justification justification, bool lightFace, float kerning)
{
    const auto shown = utf8 (text);
    g.setFont (font.withExtraKerningFactor (kerning));

    // A light plate catches light on the lower lip of the cut; a dark one shows its shadow.
    if (lightFace)
    {
        g.setColour (white (0x8c));
        // The offset copy is drawn first, so the main text covers all but its lower fringe.
        g.drawText (shown, area.translated (0.0f, 0.8f), justification, false);
    }
    else
    {
        g.setColour (black (0xa6));
        g.drawText (shown, area.translated (0.0f, 0.9f), justification, false);
    }

    g.setColour (colour);
    g.drawText (shown, area, justification, false);
}

void rackEar (juce::Graphics& g, juce::Rectangle<float> area, const Ov::Finish& finish, bool left,
              const juce::String& label, bool displayFont)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // The gradient runs bright at the outer edge and dark at the inner edge on either side.
    const auto outerX = left ? x : x + w;
    const auto innerX = left ? x + w : x;

    g.setGradientFill (juce::ColourGradient (finish.ear.brighter (0.12f), outerX, y,
                                             finish.ear.darker (0.25f), innerX, y, false));
    g.fillRect (area);

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area.toNearestInt());
        // Grain at 6 % opacity, clipped to the ear.
        g.setTiledImageFill (Paint::grainTile(), 0, 0, 0.06f);
        g.fillRect (area);
    }

    g.setColour (black (0x8c));
    // A dark 2 px seam where the ear meets the panel and a 1 px highlight on its outer edge.
    g.fillRect (left ? x + w - 2.0f : x, y, 2.0f, h);
    g.setColour (white (0x1a));
    g.fillRect (left ? x : x + w - 1.0f, y, 1.0f, h);

    constexpr float slotMargin = 14.0f;    // from the ear's top and bottom to its slots
    constexpr float maxSlotHeight = 22.0f;
    const auto sw = 0.46f * w;
    // The slot height is 12 % of the ear's height, capped at 22 px.
    const auto sh = juce::jmin (0.12f * h, maxSlotHeight);
    const auto slotX = x + 0.5f * (w - sw);

    // Two slots, each 14 px in from the top and the bottom.
    for (const auto slotY : { y + slotMargin, y + h - slotMargin - sh })
    {
        const juce::Rectangle<float> slot { slotX, slotY, sw, sh };

        g.setColour (black (0xd9));
        // A radius of half the width rounds the slot's ends into a pill shape.
        g.fillRoundedRectangle (slot, 0.5f * sw);
        g.setColour (white (0x1f));
        g.drawRoundedRectangle (slot.translated (0.0f, 0.8f), 0.5f * sw, 0.8f);

        // The screws sit a little off centre, up on the left ear and down on the right, so the
        // two ears do not read as mirror copies.
        Paint::phillips (g, slot.getCentre().translated (0.0f, left ? -2.0f : 2.0f), 0.42f * sw, left ? 0.35f : 1.1f);
    }

    // Ears without a label still get their slots and screws.
    if (label.isEmpty())
        return;

    juce::Graphics::ScopedSaveState state (g);
    const auto centre = area.getCentre();
    // Rotates about the ear's centre so the text runs along its length: the left ear reads bottom
    // to top, the right top to bottom.
    g.addTransform (juce::AffineTransform::rotation (left ? -juce::MathConstants<float>::halfPi
                                                          : juce::MathConstants<float>::halfPi,
                                                     centre.x, centre.y));

    const auto font = displayFont ? Fonts::righteous (juce::jmin (sw, 13.0f))
                                  : Fonts::engraved (juce::jmin (0.4f * w, 11.0f));
    const auto kerning = displayFont ? 0.12f : 0.22f;
    constexpr float lettersClearOfSlots = 30.0f;
    // The text box spans the ear's height minus both slots and 30 px clearance each, for example
    // 300 − 2 × (22 + 30) = 196. Its width is the ear's width.
    const auto length = juce::jmax (0.0f, h - 2.0f * (sh + lettersClearOfSlots));
    const auto box = juce::Rectangle<float> (length, w).withCentre (centre);

    // Light ears get the light-plate catch-light treatment, dark ears the shadowed cut.
    Paint::engrave (g, label, box, finish.earInk, font, juce::Justification::centred,
                    finish.ear.getPerceivedBrightness() > 0.6f, kerning);
}

void woodCheek (juce::Graphics& g, juce::Rectangle<float> area, bool left)
{
    constexpr float cornerSize = 5.0f;
    juce::Path shape;
    // Only the outer corners are rounded: the left cheek's left pair, or the right cheek's right
    // pair.
    shape.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), cornerSize, cornerSize,
                               left, false, left, false);

    const auto outerX = left ? area.getX() : area.getRight();
    const auto innerX = left ? area.getRight() : area.getX();

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (shape);

        const auto& wood = Art::wood();

        // The wood is tiled from the cheek's own x, with a flat walnut colour when the image
        // failed to load.
        if (wood.isValid())
            g.setTiledImageFill (wood, juce::roundToInt (area.getX()), 0, 1.0f);
        else
            g.setColour (Ov::Palette::walnut);

        g.fillRect (area);

        // Side-to-side shading bright at the outer edge, followed by a top-to-bottom darkening.
        g.setGradientFill (juce::ColourGradient (white (0x2e), outerX, area.getY(), black (0x73), innerX, area.getY(), false));
        g.fillRect (area);

        g.setGradientFill (juce::ColourGradient (white (0x1a), area.getX(), area.getY(),
                                                 black (0x40), area.getX(), area.getBottom(), false));
        g.fillRect (area);
    }

    g.setColour (black (0xb2));
    // The outline is stroked after the clip is released so its full width shows.
    g.strokePath (shape, juce::PathStrokeType (1.0f));
}
} // namespace Paint

namespace Art
{
const juce::Image& wood()
{
    // Decoded from embedded data on the first call and reused afterwards.
    static const juce::Image image = juce::ImageCache::getFromMemory (BrevaneResources::fx_wood_png,
                                                                     BrevaneResources::fx_wood_pngSize);
    return image;
}
} // namespace Art
