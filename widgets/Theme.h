#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bv
{
/** The product theme: the colours the product look-and-feel draws with. One record per process. */
struct Theme
{
    bool night = false;
    juce::Colour background, surface, control, outline, sheen, shade, foreground, foregroundDim, accent, accentDeep,
        amber, amberDeep, green, red, capLight, capDark, knobRim, capMid, track, slate, ledOff;
};

/** The studio (light) theme. */
Theme makeLight();

/** The night theme, as the editor writes it when the graphite faceplate is chosen. */
Theme makeNight();

/** The process-wide record, created from makeLight() on first use. Writers replace it whole;
    readers read it at draw time and keep no copies.
*/
Theme& theme();
} // namespace bv
