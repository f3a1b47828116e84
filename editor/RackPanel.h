#pragma once

#include "widgets/Finish.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's scaled content: every control lives inside it, laid out in design coordinates.
    It paints a rack-unit faceplate (engraved title band, rack ears or wooden cheeks, optional
    sections with screws), rendered once per size and physical pixel scale into an image that
    every later repaint simply draws.
*/
class RackPanel : public juce::Component
{
public:
    struct Section
    {
        juce::Rectangle<int> area;     // panel coordinates
        juce::String caption;
        bool screws = false;           // four corner screws
    };

    RackPanel (juce::String titleText, juce::String subtitleText, juce::String leftEar, juce::String rightEar,
               const Ov::Finish& plateFinish);

    void paint (juce::Graphics&) override;

    /** Call after changing the texts, the finish or the sections, so the next paint renders them. */
    void dropCache() noexcept { cache = {}; }

    /** The last rendering and the physical pixel scale it was made for. */
    const juce::Image& getCache() const noexcept { return cache; }
    float getCacheScale() const noexcept { return cacheScale; }

    juce::String title;
    juce::String subtitle;
    juce::String leftEarText;
    juce::String rightEarText;
    Ov::Finish finish;
    juce::Array<Section> sections;

private:
    void renderFaceplate (juce::Graphics&, float w, float h) const;
    void renderSection (juce::Graphics&, const Section&, bool lightPlate) const;

    juce::Image cache;
    float cacheScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackPanel)
};
