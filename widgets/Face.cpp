/*
 * Paints the faceplate: the photo, or a flat colour, and its legends are rendered into a cached
 * image. The key halos are painted over it on every paint.
 */
#include "widgets/Face.h"

#include "widgets/CachedLayer.h"

namespace
{
// The plate shown while a skin has no photograph.
const juce::Colour flatPlate { 0xff1c1c1e };
} // namespace

namespace Ovp
{
Face::Face (Look& lookToUse)
    : Widget (lookToUse)
{
}

void Face::paint (juce::Graphics& g)
{
    detail::paintCached (g, getLocalBounds(), true, cache, cacheScale, [this] (juce::Graphics& ig)
    {
        const auto& skin = look->skin;

        if (skin.photo.isNull())
        {
            ig.fillAll (flatPlate);
        }
        else
        {
            // Separate x and y factors stretch the photo to fill the bounds exactly, even when the
            // aspect ratios differ.
            const auto sx = (float) getWidth() / (float) skin.photo.getWidth();
            const auto sy = (float) getHeight() / (float) skin.photo.getHeight();
            ig.drawImageTransformed (skin.photo, juce::AffineTransform::scale (sx, sy));
        }

        for (const auto& text : texts)
            drawEngraved (ig, skin, text, 1.0f);
    });

    keyHalos.paint (g, *this);
}

void Face::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A null cache makes paintCached run the painter again on the next paint.
    cache = {};
    repaint();
}
} // namespace Ovp
