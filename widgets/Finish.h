#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Ov
{
/** Colours and switches of a rack faceplate: the rack panel paints with it and hands it to the
    rack ears. Plain data, copied by value; the defaults are the frame's light grey-green plate.
*/
struct Finish
{
    juce::Colour plateTop { 0xffdce0d6 };
    juce::Colour plateBottom { 0xffc6ccbf };
    juce::Colour ear { 0xff97aba3 };
    juce::Colour earInk { 0xff243230 };
    juce::Colour recess { 0x13000000 };
    juce::Colour labelInk { 0xff5e655f };
    juce::Colour titleInk { 0xff1b1f1b };
    float grain = 0.035f;          // opacity of the grain tile over the plate
    bool brushed = false;          // brushed-metal streaks
    bool woodCheeks = false;       // wooden cheeks in place of rack ears
    bool raisedSections = false;   // sections stand out of the plate instead of being recessed
    juce::Colour raisedLabelInk { 0xff272c28 };
    juce::Colour labelInkOverride { 0x00000000 }; // used for recessed captions when not transparent
};
} // namespace Ov
