// What comes out of the hosted plug-in: silence and the tail after noise, the bypass against the
// reported latency, random automation, blocks larger than announced, and offline rendering.

#include "FormatHost.h"

#include <utility>
#include <vector>

namespace
{
using namespace format_test;

constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// The plug-in's declared tail. JUCE's LV2 host has no way to ask for it (it answers 0), so it is
// checked through VST3's.
constexpr double declaredTailSeconds = 0.25;

// A tail counts as gone below -100 dBFS.
constexpr float silentLevel = 1.0e-5f;

class HostAudio : public HostedPluginTest
{
};

/** Parameter settings by name, normalised. */
struct Settings
{
    const char* name;
    std::vector<std::pair<const char*, float>> values;
};

const Settings toneSettings[] = {
    { "defaults", {} },
    { "everything up", { { "Mode", 1.0f }, { "Brightness", 1.0f }, { "Warmth", 1.0f }, { "Tube Drive", 1.0f },
                         { "Tube Bias", 1.0f }, { "Tube Tone", 1.0f }, { "Depth", 1.0f },
                         { "Phone Translate", 1.0f }, { "Output", 1.0f } } },
    { "everything down, ceiling off", { { "Mode", 1.0f }, { "Brightness", 0.0f }, { "Warmth", 0.0f },
                                        { "Tube Drive", 0.0f }, { "Tube Bias", 0.0f }, { "Tube Tone", 0.0f },
                                        { "Depth", 0.0f }, { "Output", 0.0f }, { "Ceiling", 0.0f } } },
    { "phone check", { { "Mode", 1.0f }, { "Phone Check", 1.0f } } },
    { "loudest ring", { { "Mode", 1.0f }, { "Tube Drive", 1.0f }, { "Tube Bias", 1.0f }, { "Tube Tone", 0.0f },
                        { "Warmth", 1.0f }, { "Output", 1.0f }, { "Ceiling", 0.0f } } },
};

TEST_P (HostAudio, SilenceStaysSilentAndNoiseDiesAwayWithinTheTail)
{
    if (isVst3())
    {
        auto plugin = createPrepared (rate, blockSize);
        ASSERT_NE (plugin, nullptr);
        EXPECT_NEAR (plugin->getTailLengthSeconds(), declaredTailSeconds, 1.0 / rate) << "tail: reported length";
    }

    for (const auto& settings : toneSettings)
    {
        SCOPED_TRACE (settings.name);
        auto plugin = createPrepared (rate, blockSize);
        ASSERT_NE (plugin, nullptr);

        for (const auto& [name, value] : settings.values)
            setByName (*plugin, name, value);

        const auto quiet = process (*plugin, silence (2, 9600), blockSize);
        ASSERT_TRUE (allFinite (quiet)) << "silence: output";
        EXPECT_LE (peakOf (quiet), silentLevel) << "silence: silence in gave sound out";

        ASSERT_TRUE (allFinite (process (*plugin, noise (2, 9600, 0.9f), blockSize))) << "noise: output";

        const auto after = process (*plugin, silence (2, (int) ((declaredTailSeconds + 0.05) * rate)), blockSize);
        ASSERT_TRUE (allFinite (after)) << "tail: output";
        const auto tailEnd = plugin->getLatencySamples() + (int) std::ceil (declaredTailSeconds * rate);
        EXPECT_LE (peakOf (after, tailEnd), silentLevel)
            << "tail: still sounding " << tailEnd << " samples (latency and tail) after the input fell silent";
    }
}

//==============================================================================
struct BypassRoute
{
    const char* name;
    bool hostCall; // the host's bypassed processing rather than the plug-in's own parameter
};

void PrintTo (const BypassRoute& r, std::ostream* out)
{
    *out << r.name;
}

class HostBypass : public HostedPluginCaseTest<BypassRoute>
{
};

TEST_P (HostBypass, OutputIsTheInputDelayedByTheReportedLatency)
{
    // JUCE's LV2 host runs the plug-in as usual in processBlockBypassed when it has a bypass
    // port, leaving the bypass to the parameter; VST3 hosting switches the parameter itself.
    if (testCase().hostCall && ! isVst3())
        GTEST_SKIP() << "JUCE's LV2 host does not engage the plug-in's bypass in processBlockBypassed";

    constexpr double bypassRate = 44100.0;
    constexpr int oddBlock = 100;

    auto plugin = createPrepared (bypassRate, oddBlock);
    ASSERT_NE (plugin, nullptr);
    ASSERT_NE (plugin->getBypassParameter(), nullptr) << "bypass: the host found no bypass parameter";

    // The effect audibly at work first, so the bypass has something to leave out.
    setByName (*plugin, "Mode", 1.0f);
    setByName (*plugin, "Tube Drive", 1.0f);
    setByName (*plugin, "Output", 0.8f);
    ASSERT_TRUE (allFinite (process (*plugin, noise (2, 4410, 0.9f, 1), oddBlock))) << "bypass: before";

    if (! testCase().hostCall)
        plugin->getBypassParameter()->setValueNotifyingHost (1.0f);

    const auto input = noise (2, 22050, 0.9f, 2);
    const auto output = process (*plugin, input, oddBlock, {}, testCase().hostCall);
    ASSERT_TRUE (allFinite (output)) << "bypass: output";

    // The switch glides over 20 ms; from then on the input comes back untouched.
    const auto latency = plugin->getLatencySamples();
    const auto rampEnd = (int) std::ceil (0.02 * bypassRate) + oddBlock;
    ASSERT_GT (latency, 0) << "bypass: no latency reported";
    EXPECT_TRUE (sameSamples (input, output, rampEnd, latency))
        << "bypass: the output is not the input delayed by the reported " << latency << " samples";
}

const BypassRoute bypassRoutes[] = { { "Parameter", false }, { "HostBypassedProcessing", true } };

//==============================================================================
TEST_P (HostAudio, RandomAutomationKeepsTheOutputFiniteAndBounded)
{
    // Every one of our parameters jumps to a random value at every block and at random points
    // inside blocks (a host splits its blocks where its automation moves).
    constexpr int hostBlock = 512;
    constexpr float ceilingBound = 1.0f;
    constexpr float uncappedBound = 32.0f; // +30 dBFS: +12 dB of output gain over a hot valve

    auto plugin = createPrepared (rate, hostBlock);
    ASSERT_NE (plugin, nullptr);

    juce::Array<juce::AudioProcessorParameter*> automated;

    for (const auto* name : parameterNames)
        if (auto* param = findOurs (*plugin, name))
            automated.add (param);

    // LV2 bypasses through the host's own port, which overrides our Bypass property at every block.
    automated.addIfNotAlreadyThere (plugin->getBypassParameter());
    ASSERT_EQ (automated.size(), (int) std::size (parameterNames) + (isVst3() ? 0 : 1))
        << "automation: the host lacks some of our parameters";

    auto* ceiling = findByName (*plugin, "Ceiling");
    ASSERT_NE (ceiling, nullptr);

    juce::Random random (17);
    const auto input = noise (2, 3 * (int) rate, 0.9f, 5);
    auto audio = input;
    juce::MidiBuffer midi;

    for (int start = 0; start < audio.getNumSamples(); start += hostBlock)
    {
        const int end = std::min (start + hostBlock, audio.getNumSamples());
        int from = start;

        for (auto* param : automated)
            param->setValueNotifyingHost (random.nextFloat());

        while (from < end)
        {
            const int to = random.nextInt (3) == 0 ? end : std::min (end, from + 1 + random.nextInt (hostBlock));
            juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, from, to - from);
            plugin->processBlock (view, midi);

            SCOPED_TRACE ("samples " + std::to_string (from) + " to " + std::to_string (to));
            ASSERT_TRUE (allFinite (view)) << "automation: output";
            const bool capped = ceiling->getValue() >= 0.5f;
            const auto bound = capped ? ceilingBound : uncappedBound;
            ASSERT_LT (peakOf (view), bound) << "automation: output over the bound with the ceiling "
                                             << (capped ? "on" : "off");

            for (int i = 0, n = random.nextInt (4); i < n; ++i)
                automated[random.nextInt (automated.size())]->setValueNotifyingHost (random.nextFloat());

            from = to;
        }
    }
}

//==============================================================================
TEST_P (HostAudio, BlocksLargerThanPreparedMatchAnnouncedSizeProcessing)
{
    if (isVst3())
        GTEST_SKIP() << "VST3 forbids blocks over the maxSamplesPerBlock a host set up; JUCE's VST3 host passes "
                        "them on unchecked, and JUCE's VST3 wrapper overruns its buffers of the set-up size";

    constexpr int prepared = 64;
    const auto input = noise (2, 3 * 4096, 0.8f, 7);

    for (const int hostBlock : { 512, 4096 })
    {
        SCOPED_TRACE ("prepared for " + std::to_string (prepared) + ", sent " + std::to_string (hostBlock));
        auto announced = createPrepared (rate, prepared);
        auto oversized = createPrepared (rate, prepared);
        ASSERT_NE (announced, nullptr);
        ASSERT_NE (oversized, nullptr);

        // Set by name: JUCE's LV2 host recalls programs on another thread, at no fixed block.
        for (auto* p : { announced.get(), oversized.get() })
            for (const auto& [name, value] : toneSettings[1].values)
                setByName (*p, name, value);

        const auto expected = process (*announced, input, prepared);
        const auto output = process (*oversized, input, hostBlock);
        ASSERT_TRUE (allFinite (output)) << "oversized blocks: output";
        EXPECT_TRUE (sameSamples (expected, output)) << "oversized blocks: output differs from announced-size blocks";
    }
}

//==============================================================================
TEST_P (HostAudio, OfflineRenderingMatchesRealtime)
{
    // The effect renders the same sound either way: nothing in it trades quality for speed.
    auto realtime = createPrepared (rate, 512);
    auto offline = create();
    ASSERT_NE (realtime, nullptr);
    ASSERT_NE (offline, nullptr);
    offline->setNonRealtime (true);
    offline->enableAllBuses();
    offline->setRateAndBufferSizeDetails (rate, 512);
    offline->prepareToPlay (rate, 512);
    ASSERT_TRUE (offline->isNonRealtime());

    for (auto* p : { realtime.get(), offline.get() })
        for (const auto& [name, value] : toneSettings[1].values)
            setByName (*p, name, value);

    const auto input = noise (2, 24000, 0.9f, 11);
    const auto expected = process (*realtime, input, 512);
    const auto output = process (*offline, input, 512);
    ASSERT_TRUE (allFinite (output)) << "offline: output";
    EXPECT_EQ (offline->getLatencySamples(), realtime->getLatencySamples()) << "offline: latency differs";
    EXPECT_TRUE (sameSamples (expected, output)) << "offline: output differs from realtime";
}

INSTANTIATE_TEST_SUITE_P (Bundles, HostAudio, testing::ValuesIn (bundles), formatName);
INSTANTIATE_TEST_SUITE_P (Bundles, HostBypass, testing::Combine (testing::ValuesIn (bundles), testing::ValuesIn (bypassRoutes)),
                          HostBypass::nameOf);
} // namespace
