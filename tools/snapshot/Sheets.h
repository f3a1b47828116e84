#pragma once

#include <juce_graphics/juce_graphics.h>

/** The product editor frame (rack panel and ink) at the design size, at a physical pixel scale. */
juce::Image renderRackPanel (float pixelScale);

/** Rack panels with sections, screws, raised faces, brushed metal and wooden cheeks. */
juce::Image renderRackVariants();

/** Standard JUCE controls in the house look, in each of their states. */
juce::Image renderWidgetSheet (float pixelScale);
