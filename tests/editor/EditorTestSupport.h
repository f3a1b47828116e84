#pragma once

// The product editor on a real processor, with the update checker pointed at a fresh folder and
// an unreachable feed, so that no test touches the user's files or the network.

#include "ProcessorHelpers.h"
#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"
#include "update/UpdateTestSupport.h"
#include "widgets/Theme.h"

#include <gtest/gtest.h>

namespace testing_support
{
inline const juce::String unreachableFeed { "http://127.0.0.1:9/updates.json" };

/** A processor that counts the program changes asked of it and can list programs beyond the
    factory table, as a host-side preset extension would.
*/
class CountingProcessor : public BrevaneProcessor
{
public:
    void setCurrentProgram (int index) override
    {
        ++programCalls;
        BrevaneProcessor::setCurrentProgram (index);
    }

    int getNumPrograms() override { return BrevaneProcessor::getNumPrograms() + extraPrograms; }

    const juce::String getProgramName (int index) override
    {
        const auto factory = BrevaneProcessor::getNumPrograms();
        return index < factory ? BrevaneProcessor::getProgramName (index) : "Extra " + juce::String (index - factory + 1);
    }

    int programCalls = 0;
    int extraPrograms = 0;
};

/** Runs the editor's tick and every animated widget's own timer once, as 33 ms of wall time would. */
inline void runTimers (BrevaneEditor& editor, int rounds = 1)
{
    std::function<void (juce::Component&)> visit = [&visit] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            // The tooltip window follows the real mouse; it is no part of the faceplate.
            if (dynamic_cast<juce::TooltipWindow*> (child) == nullptr)
                if (auto* timer = dynamic_cast<juce::Timer*> (child))
                    timer->timerCallback();

            visit (*child);
        }
    };

    for (int i = 0; i < rounds; ++i)
    {
        editor.tick();
        visit (editor);
    }
}

class EditorTest : public ::testing::Test
{
protected:
    ~EditorTest() override
    {
        editor.reset();
        bv::theme() = bv::makeLight();
        folder.deleteRecursively();
    }

    BrevaneEditor& open()
    {
        editor.reset();
        editor = std::make_unique<BrevaneEditor> (processor);
        editor->setVisible (true);
        return *editor;
    }

    void close() { editor.reset(); }

    juce::File cacheFile() const { return folder.getChildFile ("feed.json"); }

    juce::File folder { freshTempFolder() };
    ScopedEnv dirVariable { "ORVEL_UPDATE_DIR", folder.getFullPathName() };
    ScopedEnv feedVariable { "ORVEL_UPDATE_FEED", unreachableFeed };
    CountingProcessor processor;
    std::unique_ptr<BrevaneEditor> editor;
};
} // namespace testing_support
