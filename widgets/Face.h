#pragma once

#include "widgets/KeyHalos.h"
#include "widgets/Widget.h"

#include <vector>

namespace Ovp
{
/** The photographed faceplate with its printed legends, rendered once per size, pixel scale and
    skin and afterwards drawn as one image.
*/
class Face : public Widget
{
public:
    explicit Face (Look& lookToUse);

    void paint (juce::Graphics&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** The last rendering, for callers that check it is reused. */
    const juce::Image& getCache() const noexcept { return cache; }

    /** Filled once by the editor, before the first paint. */
    std::vector<Text> texts;

    /** The glow of the lit keys that sit on this face, painted on the plate under them. */
    KeyHalos keyHalos;

private:
    juce::Image cache;
    float cacheScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Face)
};
} // namespace Ovp
