#include "widgets/CachedLayer.h"

namespace
{
// Scale changes below this are rounding noise of the host's display scale, not a new display.
constexpr float scaleTolerance = 0.001f;
} // namespace

namespace Ovp::detail
{
void paintCached (juce::Graphics& g, juce::Rectangle<int> bounds, bool opaque, juce::Image& cache,
                  float& cachedScale, const std::function<void (juce::Graphics&)>& painter)
{
    // A zero-sized widget has nothing to show, and its scale factors below would divide by zero.
    if (bounds.isEmpty())
        return;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto width = (float) bounds.getWidth(), height = (float) bounds.getHeight();
    const auto pw = juce::jmax (1, juce::roundToInt (scale * width));
    const auto ph = juce::jmax (1, juce::roundToInt (scale * height));

    if (cache.isNull() || cache.getWidth() != pw || cache.getHeight() != ph
        || std::abs (scale - cachedScale) > scaleTolerance)
    {
        cache = juce::Image (juce::Image::ARGB, pw, ph, ! opaque);
        cachedScale = scale;

        if (cache.isValid())
        {
            juce::Graphics ig (cache);
            ig.addTransform (juce::AffineTransform::scale ((float) pw / width, (float) ph / height));
            ig.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            painter (ig);
        }
    }

    if (cache.isValid())
        g.drawImageTransformed (cache, juce::AffineTransform::scale (width / (float) pw, height / (float) ph));
}
} // namespace Ovp::detail
