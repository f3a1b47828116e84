#pragma once

#include "widgets/Finish.h"

#include <juce_graphics/juce_graphics.h>

/** Stateless painting primitives that make the faceplate read as photographed hardware. All run
    on the message thread; none of them allocates an image per call.
*/
namespace Paint
{
/** Repairs text whose UTF-8 bytes arrived one byte per character; correct text is never altered. */
juce::String utf8 (const juce::String& s);

/** A blurred drop shadow under a rounded rectangle: six layers whose opacities add up to alpha. */
void softShadow (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, float alpha,
                 float spread, float verticalOffset);

/** A shadow cast inwards from the edge of a rounded rectangle, as in a recess. */
void innerShadow (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, float alpha,
                  int blurRadius, int verticalOffset);

/** The shared 128 x 128 film-grain tile: light and dark specks from a fixed seed. */
const juce::Image& grainTile();

/** A cross-head screw; the angle (radians) turns the cross. */
void phillips (juce::Graphics& g, juce::Point<float> centre, float radius, float angle);

/** Text that looks cut into the plate: a highlight (light face) or shadow copy under the ink. */
void engrave (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour,
              juce::Font font, juce::Justification justification, bool lightFace, float kerning);

/** One rack-mount ear with two slots, their screws and vertical lettering. */
void rackEar (juce::Graphics& g, juce::Rectangle<float> area, const Ov::Finish& finish, bool left,
              const juce::String& label, bool displayFont);

/** One wooden side cheek; the left one has its outer corners rounded. */
void woodCheek (juce::Graphics& g, juce::Rectangle<float> area, bool left);
} // namespace Paint

namespace Art
{
/** The tiling walnut texture; an invalid image if it cannot be decoded. */
const juce::Image& wood();
} // namespace Art
