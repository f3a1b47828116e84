#pragma once

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

/** The complete product editor as a host window shows it: the given skin, the window at the given
    scale of 1040 x 440, a factory preset recalled and the meter readings held (the output peaks at
    outputLevel, every other reading at meterLevel) until the meters, lamps and valve have settled. Settings (parameter ID, value in its own units) are
    applied after the preset; an unknown ID or a value out of range gives a null image and a reason.
*/
juce::Image renderEditor (bool night, float scale, int preset, float meterLevel, float outputLevel,
                          const std::vector<std::pair<juce::String, float>>& settings, juce::String& error);

/** The application icon, size x size pixels: the night faceplate's BRIGHTNESS knob on a plate with
    rounded corners (transparent outside them), drawn by the editor itself at 512 pixels and halved
    down to the size. */
juce::Image renderIcon (int size);
