#pragma once

#include <juce_graphics/juce_graphics.h>

/** Every faceplate widget in both skins, lit and unlit, enabled and disabled, at a pixel scale. */
juce::Image renderKitSheet (float pixelScale);
