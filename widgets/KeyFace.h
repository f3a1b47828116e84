#pragma once

#include <juce_graphics/juce_graphics.h>

/** Shared by the kit's key widgets only. */
namespace Ovp::detail
{
/** The legend height of a key: larger on keys taller than 22 px. */
float keyLegendHeight (float keyHeight);

/** One push key: an unlit key shows only its legend on the plate; a lit one a backlit cap with a
    soft halo and dark ink.
*/
void paintKeyFace (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& legend, bool lit,
                   juce::Colour capColour, juce::Colour legendColour, bool hover, bool pressed);
} // namespace Ovp::detail
