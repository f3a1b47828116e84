// What a host stores and recalls: the whole state moved into a fresh instance, and every program.

#include "FormatHost.h"
#include "../MessageQueue.h"

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace
{
using namespace format_test;

constexpr double rate = 48000.0;
constexpr int blockSize = 256;

class HostState : public HostedPluginTest
{
protected:
    /** Our parameters' values as the host sees them, in the plug-in's order. */
    std::vector<float> hostValues (juce::AudioPluginInstance& p) const
    {
        std::vector<float> values;

        for (const auto* name : parameterNames)
            if (auto* param = findOurs (p, name))
                values.push_back (param->getValue());

        return values;
    }
};

bool isSwitch (const juce::String& name)
{
    return juce::StringArray { "Mode", "Phone Check", "Ceiling", "Bypass" }.contains (name);
}

TEST_P (HostState, RestoresEveryParameterIntoAFreshInstance)
{
    auto source = createPrepared (rate, blockSize);
    auto target = createPrepared (rate, blockSize);
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);

    // LV2 hosts pass parameter changes and read them back while processing, so both instances run.
    const auto runBlock = [] (juce::AudioPluginInstance& p)
    { ASSERT_TRUE (allFinite (process (p, noise (2, blockSize, 0.5f), blockSize))) << "state: output"; };

    // Random values on each control's own grid (Output moves in tenths of a decibel over 30 dB).
    constexpr int gridSteps = 300;
    juce::Random random (23);

    for (const auto* name : parameterNames)
    {
        const auto value = isSwitch (name) ? (float) random.nextInt (2)
                                           : (float) random.nextInt (gridSteps + 1) / (float) gridSteps;
        auto* param = findOurs (*source, name);
        ASSERT_NE (param, nullptr) << "state: the host lacks " << name;
        param->setValueNotifyingHost (value);
    }

    runBlock (*source);
    const auto expected = hostValues (*source);

    juce::MemoryBlock state;
    source->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u) << "state: nothing saved";

    target->setStateInformation (state.getData(), (int) state.getSize());
    runBlock (*target);
    const auto restored = hostValues (*target);

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (restored[i], expected[i], 1e-4f) << "state: " << parameterNames[i] << " not restored";

    juce::MemoryBlock again;
    target->getStateInformation (again);
    EXPECT_EQ (again, state) << "state: the restored instance saves something else";
}

TEST_P (HostState, AProgramRecalledJustBeforeAStateRestoreDoesNotOverrideIt)
{
    // Ardour reopens a session this way: it recalls the program last picked from its preset list,
    // then restores the saved state, which holds the user's edits made after that pick. It does
    // both on a thread of its own, which is not the plug-in's message thread.
    constexpr int phoneSpeakerMaster = 13;
    auto source = createPrepared (rate, blockSize);
    auto target = createPrepared (rate, blockSize);
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);

    const auto runBlock = [] (juce::AudioPluginInstance& p)
    { ASSERT_TRUE (allFinite (process (p, noise (2, blockSize, 0.5f), blockSize))) << "state: output"; };

    source->setCurrentProgram (phoneSpeakerMaster);
    runBlock (*source);
    auto* output = findOurs (*source, "Output");
    ASSERT_NE (output, nullptr);
    output->setValueNotifyingHost (0.3f); // -9 dB
    runBlock (*source);
    const auto expected = hostValues (*source);

    juce::MemoryBlock state;
    source->getStateInformation (state);

    std::atomic<bool> restored { false };
    std::thread hostThread ([&]
    {
        target->setCurrentProgram (phoneSpeakerMaster);
        target->setStateInformation (state.getData(), (int) state.getSize());
        restored = true;
    });

    // The host's own state calls lock this (the host's message) thread, so it keeps serving them.
    testing_support::dispatchUntil ([&] { return restored.load(); });
    hostThread.join();

    // The host hears from the plug-in with the blocks that follow, and hands what it heard back.
    for (int i = 0; i < 3; ++i)
        runBlock (*target);

    const auto after = hostValues (*target);

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (after[i], expected[i], 1e-4f) << "state: " << parameterNames[i] << " after the restore";

    juce::MemoryBlock again;
    target->getStateInformation (again);
    EXPECT_EQ (again, state) << "state: the restored instance saves something else";
    EXPECT_EQ (target->getCurrentProgram(), phoneSpeakerMaster);
}

TEST_P (HostState, EveryProgramIsNamedDistinctAndPlays)
{
    auto plugin = createPrepared (rate, blockSize);
    ASSERT_NE (plugin, nullptr);
    ASSERT_GT (plugin->getNumPrograms(), 1) << "programs: none listed";

    juce::StringArray names;
    std::set<std::vector<float>> settings;

    for (int i = 0; i < plugin->getNumPrograms(); ++i)
    {
        const auto name = plugin->getProgramName (i);
        SCOPED_TRACE ("program " + std::to_string (i) + " \"" + name.toStdString() + "\"");
        EXPECT_TRUE (name.isNotEmpty()) << "programs: no name";
        EXPECT_FALSE (names.contains (name)) << "programs: name used twice";
        names.add (name);

        plugin->setCurrentProgram (i);
        const auto output = process (*plugin, noise (2, 4 * blockSize, 0.5f, i + 1), blockSize);
        ASSERT_TRUE (allFinite (output)) << "programs: output";
        EXPECT_GT (peakOf (output), 0.0f) << "programs: silent";
        EXPECT_EQ (plugin->getCurrentProgram(), i) << "programs: not selected";

        // Every program is a different setting: one that did not reach the plug-in would repeat
        // its predecessor's.
        EXPECT_TRUE (settings.insert (hostValues (*plugin)).second) << "programs: same settings as another program";
    }
}

INSTANTIATE_TEST_SUITE_P (Bundles, HostState, testing::ValuesIn (bundles), formatName);
} // namespace
