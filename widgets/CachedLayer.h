#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

/** Shared by the kit's widgets only: not part of what the editor uses. */
namespace Ovp::detail
{
/** Draws a static layer through a per-widget image held at the display's physical resolution.
    The painter works in component coordinates and runs only when the cache is missing, its pixel
    size no longer fits the bounds, or the pixel scale moved by more than 0.001.
*/
void paintCached (juce::Graphics& g, juce::Rectangle<int> bounds, bool opaque, juce::Image& cache,
                  float& cachedScale, const std::function<void (juce::Graphics&)>& painter);
} // namespace Ovp::detail
