#pragma once

#include <juce_graphics/juce_graphics.h>

/** Shared by the kit's key widgets only. */
namespace Ovp::detail
{
/** The legend height of a key: larger on keys taller than 22 px. */
float keyLegendHeight (float keyHeight);

/** One push key: an unlit key shows only its legend on the plate; a lit one a backlit cap with a
    soft halo and dark ink. withHalo false leaves the halo to a layer beneath the key.
*/
void paintKeyFace (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& legend, bool lit,
                   juce::Colour capColour, juce::Colour legendColour, bool hover, bool pressed, bool withHalo = true);

/** How far a lit key's halo reaches beyond the key. */
inline constexpr float keyHaloReach = 4.2f;

/** The soft halo of a lit key: three rings in the cap colour, densest close to the cap, reaching
    keyHaloReach beyond the key's area. */
void paintKeyHalo (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour capColour);
} // namespace Ovp::detail
