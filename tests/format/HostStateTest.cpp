// What a host stores and recalls: the whole state moved into a fresh instance, and every program.

#include "FormatHost.h"
#include "../MessageQueue.h"

#include <algorithm>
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

/** The plug-in's own saved state (JUCE's binary XML) inside a host's, and the host's state with
    another one put in its place. JUCE's VST3 host keeps the component's stream base64-encoded in
    the IComponent element of its own XML: our state first, the wrapper's private data after it.
    JUCE's LV2 host keeps a Turtle text whose StateString property is our state in base64. */
class OwnState
{
public:
    OwnState (const juce::MemoryBlock& hostState, bool vst3) : saved (hostState), isVst3 (vst3)
    {
        if (isVst3)
        {
            hostXml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
            auto* component = hostXml != nullptr ? hostXml->getChildByName ("IComponent") : nullptr;

            if (component == nullptr || ! stream.fromBase64Encoding (component->getAllSubText()) || stream.getSize() < 8)
                return;

            constexpr size_t headerBytes = 8; // magic number and length
            const auto length = headerBytes + juce::ByteOrder::littleEndianInt (static_cast<const char*> (stream.getData()) + 4);
            own = juce::MemoryBlock (stream.getData(), std::min (length, stream.getSize()));
            return;
        }

        text = saved.toString();
        literalStart = text.indexOfChar (std::max (0, text.indexOf ("StateString")), '"') + 1;
        literalEnd = text.indexOfChar (literalStart, '"');

        if (literalStart > 0 && literalEnd > literalStart)
            own.fromBase64Encoding (text.substring (literalStart, literalEnd));
    }

    std::unique_ptr<juce::XmlElement> xml() const
    {
        return juce::AudioProcessor::getXmlFromBinary (own.getData(), (int) own.getSize());
    }

    /** The host's state with this XML saved in place of ours. */
    juce::MemoryBlock replacedBy (const juce::XmlElement& replacement) const
    {
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (replacement, blob);

        if (isVst3)
        {
            blob.append (static_cast<const char*> (stream.getData()) + own.getSize(), stream.getSize() - own.getSize());
            auto edited = *hostXml;
            auto* component = edited.getChildByName ("IComponent");
            component->deleteAllTextElements();
            component->addTextElement (blob.toBase64Encoding());

            juce::MemoryBlock result;
            juce::AudioProcessor::copyXmlToBinary (edited, result);
            return result;
        }

        const auto edited = text.replaceSection (literalStart, literalEnd - literalStart, blob.toBase64Encoding());
        return { edited.toRawUTF8(), edited.getNumBytesAsUTF8() };
    }

private:
    juce::MemoryBlock saved, stream, own;
    bool isVst3;
    std::unique_ptr<juce::XmlElement> hostXml;
    juce::String text;
    int literalStart = -1, literalEnd = -1;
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

TEST_P (HostState, CarriesTheProgramAndTheNightChoiceIntoAFreshInstance)
{
    // A project reopens with the program last recalled and the faceplate last chosen: both ride
    // in the plug-in's own state, which each wrapper must hand on whole, in and out. The night
    // choice is put into the saved state as the editor's NIGHT key leaves it there.
    auto source = createPrepared (rate, blockSize);
    auto target = createPrepared (rate, blockSize);
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);

    const auto runBlock = [] (juce::AudioPluginInstance& p)
    { ASSERT_TRUE (allFinite (process (p, noise (2, blockSize, 0.5f), blockSize))) << "state: output"; };

    // Programs are listed in each format's own order; this one is the factory's 12.
    const juce::String programName ("Crunchy Drums");
    constexpr int factoryIndex = 12;
    int hostIndex = -1;

    for (int i = 0; i < source->getNumPrograms() && hostIndex < 0; ++i)
        if (source->getProgramName (i) == programName)
            hostIndex = i;

    ASSERT_GE (hostIndex, 0) << "state: no program named " << programName;
    source->setCurrentProgram (hostIndex);
    runBlock (*source);

    juce::MemoryBlock saved;
    source->getStateInformation (saved);
    const OwnState sourceState (saved, isVst3());
    auto own = sourceState.xml();
    ASSERT_NE (own, nullptr) << "state: the plug-in's own state is not where the wrapper keeps it";
    EXPECT_EQ (own->getIntAttribute ("program", -1), factoryIndex) << "state: the program is not saved";

    own->setAttribute ("dark", 1);
    const auto withNight = sourceState.replacedBy (*own);
    target->setStateInformation (withNight.getData(), (int) withNight.getSize());
    runBlock (*target);

    juce::MemoryBlock again;
    target->getStateInformation (again);
    const auto restored = OwnState (again, isVst3()).xml();
    ASSERT_NE (restored, nullptr) << "state: the restored instance saves no state of its own";
    EXPECT_EQ (restored->getIntAttribute ("program", -1), factoryIndex) << "state: the program did not come back";
    EXPECT_EQ (restored->getStringAttribute ("dark"), "1") << "state: the night choice did not come back";
}

INSTANTIATE_TEST_SUITE_P (Bundles, HostState, testing::ValuesIn (bundles), formatName);
} // namespace
