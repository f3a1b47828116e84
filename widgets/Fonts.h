#pragma once

#include <juce_graphics/juce_graphics.h>

/** The embedded typefaces. Each file is parsed once per process; a typeface that cannot be
    created stays null and its accessor falls back to a platform font of the same height.
*/
namespace Fonts
{
juce::Typeface::Ptr oswaldTypeface();
juce::Typeface::Ptr bebasTypeface();
juce::Typeface::Ptr righteousTypeface();
juce::Typeface::Ptr monoTypeface();
juce::Typeface::Ptr monoBoldTypeface();

/** Oswald: engraved legends, key caps, meter scales and rack lettering. */
juce::Font engraved (float height);

/** Bebas Neue: plate titles. */
juce::Font plate (float height);

/** Righteous: the brand lettering of the left rack ear and alert-window titles. */
juce::Font righteous (float height);

/** Space Mono: read-outs, combo boxes and buttons. */
juce::Font mono (float height, bool bold);
} // namespace Fonts
