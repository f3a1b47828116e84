#include "EditorShot.h"

#include "editor/PluginEditor.h"
#include "engine/Parameters.h"
#include "engine/PluginProcessor.h"

#include <functional>

namespace
{
// Enough 33 ms steps for the VU needle, the LEDs, the jewels and the valve to come to rest.
constexpr int settleTicks = 240;

/** Runs the editor's tick and each animated widget's own timer, as the message loop would. */
void settle (BrevaneEditor& editor)
{
    std::function<void (juce::Component&)> runTimers = [&runTimers] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            // The tooltip window follows the real mouse and has no part in the picture.
            if (dynamic_cast<juce::TooltipWindow*> (child) == nullptr)
                if (auto* timer = dynamic_cast<juce::Timer*> (child))
                    timer->timerCallback();

            runTimers (*child);
        }
    };

    for (int i = 0; i < settleTicks; ++i)
    {
        editor.tick();
        runTimers (editor);
    }
}
} // namespace

juce::Image renderEditor (bool night, float scale, int preset, float meterLevel, float outputLevel,
                          const std::vector<std::pair<juce::String, float>>& settings, juce::String& error)
{
    BrevaneProcessor processor;
    processor.setCurrentProgram (preset);

    for (const auto& [id, value] : settings)
    {
        auto* parameter = processor.apvts.getParameter (id);

        if (parameter == nullptr)
        {
            error = "unknown parameter '" + id + "'";
            return {};
        }

        const auto range = parameter->getNormalisableRange().getRange();

        if (value < range.getStart() || value > range.getEnd())
        {
            error = "value " + juce::String (value) + " for '" + id + "' is outside " + juce::String (range.getStart())
                  + " to " + juce::String (range.getEnd());
            return {};
        }

        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    processor.apvts.state.setProperty (bv::StateIDs::dark, night, nullptr);

    // A level of 1 reads as a peak of 0 dBFS; the lamps and valve take it as their 0..1 reading.
    const auto peak = meterLevel;
    processor.inputPeakLeft = peak;
    processor.inputPeakRight = peak * 0.9f;   // a little stereo difference, as real material has
    processor.outputPeakLeft = outputLevel;
    processor.outputPeakRight = outputLevel * 0.9f;
    processor.airActivity = meterLevel;
    processor.tubeGlow = meterLevel;

    juce::Image image;
    {
        BrevaneEditor editor (processor);
        editor.setSize (juce::roundToInt (BrevaneEditor::plateWidth * scale),
                        juce::roundToInt (BrevaneEditor::plateHeight * scale));
        editor.setVisible (true);
        settle (editor);

        image = juce::Image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
    }

    return image;
}
