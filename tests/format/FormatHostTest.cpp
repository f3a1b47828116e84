// What a host sees: the built VST3 and LV2 bundles loaded through JUCE's own hosting classes.

#include "FormatHost.h"

#include "../TempFolder.h"

#include <cstdlib>

// Last, since Xlib defines macros with common names.
#include <X11/Xlib.h>

namespace juce::detail
{
// The message loop's single step, from JUCE's Linux messaging; modal loops are off in this build,
// so the test pumps the queue itself.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace
{
/** Without a window manager, showing a window raises a harmless X error for a window-manager atom
    that does not exist yet; Xlib's default handler would end this console program. */
int ignoreXError (::Display*, ::XErrorEvent*)
{
    return 0;
}

void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
}

/** Runs every X event and every message waiting for this program, and those they post in turn,
    until nothing is left; false if the work never ran out. Each message JUCE posts (a host
    window's call on itself among them) makes the message queue's descriptor readable until it
    has run, so when a step finds nothing, no such call is still pending. */
bool pumpUntilIdle()
{
    constexpr juce::uint32 timeoutMs = 10000;
    const auto end = juce::Time::getMillisecondCounter() + timeoutMs;

    while (juce::detail::dispatchNextMessageOnSystemQueue (true))
        if (juce::Time::getMillisecondCounter() > end)
            return false;

    return true;
}

// The LV2 host scans ~/.lv2; a temporary home keeps an installed copy from shadowing the build.
class TemporaryHome : public testing::Environment
{
public:
    void SetUp() override
    {
        home = testing_support::makeTempFolder ("brevane-format-home");
        ASSERT_TRUE (home.isDirectory()) << "no temporary home could be made";
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        // The editors' update pills keep to a scratch folder and a feed that is never reachable.
        ::setenv ("ORVEL_UPDATE_DIR", home.getChildFile ("updates").getFullPathName().toRawUTF8(), 1);
        ::setenv ("ORVEL_UPDATE_FEED", "http://127.0.0.1:9/updates.json", 1);
    }

    void TearDown() override { home.deleteRecursively(); }

private:
    juce::File home;
};

[[maybe_unused]] auto* const temporaryHome = testing::AddGlobalTestEnvironment (new TemporaryHome);

const char* const defaultTexts[] = { "Air", "35 %", "25 %", "30 %", "55 %", "50 %", "100 %",
                                     "35 %", "0 %", "Off", "100 %", "0.0 dB", "-0.3 dB", "Off" };

using namespace format_test;

class PluginFormat : public HostedPluginTest
{
};

TEST_P (PluginFormat, DescribesAnEffectWithoutMidi)
{
    EXPECT_EQ (description.name, "Brevane");
    EXPECT_EQ (description.manufacturerName, "Orvel");
    EXPECT_FALSE (description.isInstrument);

    auto plugin = create();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
}

TEST_P (PluginFormat, ListsTheParametersWithTheirDefaults)
{
    auto plugin = create();
    ASSERT_NE (plugin, nullptr);
    // The wrappers add one entry of their own after ours: the program selector.
    const auto& params = plugin->getParameters();
    ASSERT_EQ (params.size(), 15);

    if (isVst3())
    {
        // VST3 hosts keep the plug-in's order and ask it for its value texts.
        for (int i = 0; i < 14; ++i)
        {
            SCOPED_TRACE (parameterNames[i]);
            EXPECT_EQ (params[i]->getName (64), parameterNames[i]);
            EXPECT_EQ (params[i]->getCurrentValueAsText(), defaultTexts[i]);
        }

        ASSERT_NE (plugin->getBypassParameter(), nullptr);
        EXPECT_EQ (plugin->getBypassParameter()->getName (64), "Bypass");
        return;
    }

    // LV2 parameters are properties named by URI; hosts sort them as they like and show plain numbers.
    juce::StringArray names;

    for (auto* param : params)
        names.add (param->getName (64));

    for (const auto* name : parameterNames)
        EXPECT_TRUE (names.contains (name)) << name;

    EXPECT_NEAR (findByName (*plugin, "Brightness")->getValue(), 0.35f, 1e-6f);
    EXPECT_NEAR (findByName (*plugin, "Output")->getValue(), 0.6f, 1e-6f);
    EXPECT_EQ (findByName (*plugin, "Ceiling")->getValue(), 1.0f);
}

TEST_P (PluginFormat, ListsTheFactoryPrograms)
{
    auto plugin = create();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getNumPrograms(), 19);

    juce::StringArray names;

    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        names.add (plugin->getProgramName (i));

    if (isVst3())
    {
        EXPECT_EQ (names[0], "Init");
        EXPECT_EQ (names[10], "Deep & Wide");
        EXPECT_EQ (names[18], "Instagram Story Voice-over");
    }
    else
    {
        // LV2 presets are listed by their URIs' order.
        for (const auto* name : { "Init", "Deep & Wide", "Instagram Story Voice-over", "TikTok / Reels Loud" })
            EXPECT_TRUE (names.contains (name)) << name;
    }
}

TEST_P (PluginFormat, PassesAudioAndReportsLatencyAfterPrepare)
{
    auto plugin = create();
    ASSERT_NE (plugin, nullptr);
    plugin->enableAllBuses();
    plugin->prepareToPlay (48000.0, 512);
    EXPECT_GE (plugin->getLatencySamples(), 0);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    double energyIn = 0.0, energyOut = 0.0;

    for (int block = 0; block < 40; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.25f * std::sin (2.0f * juce::MathConstants<float>::pi * 440.0f
                                                           * (float) (block * 512 + i) / 48000.0f));

        energyIn += buffer.getRMSLevel (0, 0, 512);
        plugin->processBlock (buffer, midi);
        energyOut += buffer.getRMSLevel (0, 0, 512);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }

    EXPECT_GT (energyOut, 0.5 * energyIn);
    plugin->releaseResources();
}

TEST_P (PluginFormat, StateSurvivesTheWrapper)
{
    auto source = create();
    auto target = create();
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);

    // LV2 hosts pass parameter changes and read them back while processing, so both instances run.
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    const auto runBlock = [&] (juce::AudioPluginInstance& p)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
    };

    for (auto* p : { source.get(), target.get() })
    {
        p->enableAllBuses();
        p->prepareToPlay (48000.0, 256);
    }

    findByName (*source, "Mix")->setValueNotifyingHost (0.25f);
    findByName (*source, "Output")->setValueNotifyingHost (0.8f);
    runBlock (*source);

    juce::MemoryBlock state;
    source->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    target->setStateInformation (state.getData(), (int) state.getSize());
    runBlock (*target);

    EXPECT_NEAR (findByName (*target, "Mix")->getValue(), 0.25f, 1e-4f);
    EXPECT_NEAR (findByName (*target, "Output")->getValue(), 0.8f, 1e-4f);

    juce::MemoryBlock again;
    target->getStateInformation (again);
    EXPECT_EQ (again, state);
}

TEST_P (PluginFormat, OpensResizesAndClosesTheEditorRepeatedly)
{
    // Both of JUCE's hosts embed the editor through an XEmbed window (the LV2 host through two,
    // one inside the other), which answers each configure event of the window it holds with an
    // asynchronous call on itself. A host that closes such a window while one of those calls is
    // still queued crashes in the call, in its own code and not the plug-in's, so this host
    // empties its message queue before closing: a fixed wait instead leaves the LV2 case
    // crashing on most runs.
    auto plugin = create();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    plugin->enableAllBuses();
    plugin->prepareToPlay (48000.0, 512);
    ::XSetErrorHandler (ignoreXError);

    const auto openOnce = [&plugin] (bool resize)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (20);
        EXPECT_GT (editor->getWidth(), 0);

        if (resize)
        {
            editor->setSize (1300, 550);
            pumpMessages (20);
            EXPECT_GT (editor->getWidth(), 0);
        }

        // JUCE's host-side XEmbed window answers each configure event of the embedded window
        // with an asynchronous call on itself; every such call must run before the window goes.
        editor->setVisible (false);
        ASSERT_TRUE (pumpUntilIdle()) << "the message queue never emptied";
        plugin->editorBeingDeleted (editor.get());
        editor.reset();
        pumpMessages (5);
    };

    // The first opening loads fonts, decodes the photo and starts the update service.
    openOnce (true);
    const auto before = residentKb();

    // Fifty more: every one is torn down completely, so memory levels off.
    constexpr int openings = 50;
    constexpr long allowedGrowthKb = 16 * 1024;

    for (int i = 0; i < openings; ++i)
        openOnce ((i % 2) == 0);

    EXPECT_LT (residentKb() - before, allowedGrowthKb);
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Bundles, PluginFormat, testing::ValuesIn (bundles), formatName);
} // namespace
