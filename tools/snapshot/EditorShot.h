#pragma once

#include <juce_graphics/juce_graphics.h>

/** The complete product editor as a host window shows it: the given skin, the window at the given
    scale of 1040 x 440, a factory preset recalled and every meter reading held at one level until
    the meters, lamps and valve have settled.
*/
juce::Image renderEditor (bool night, float scale, int preset, float meterLevel);
