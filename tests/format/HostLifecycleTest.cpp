// A host's dealings with the plug-in's life: creating and destroying it, preparing it at every rate
// and block size, resetting and re-preparing it mid-stream, and the channel layouts it takes.

#include "FormatHost.h"

namespace
{
using namespace format_test;

class HostLifecycle : public HostedPluginTest
{
};

/** Root-mean-square level over both channels. */
float rmsOf (const juce::AudioBuffer<float>& audio)
{
    double sum = 0.0;

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        sum += std::pow (audio.getRMSLevel (ch, 0, audio.getNumSamples()), 2.0);

    return (float) std::sqrt (sum / audio.getNumChannels());
}

TEST_P (HostLifecycle, CreatesAndDestroysRepeatedlyWithoutGrowing)
{
    const auto lifetime = [this]
    {
        auto plugin = createPrepared (48000.0, 512);
        ASSERT_NE (plugin, nullptr) << "create/destroy: no instance";
        ASSERT_TRUE (allFinite (process (*plugin, noise (2, 2048, 0.5f), 512))) << "create/destroy: output";
        plugin->releaseResources();
    };

    // The first lifetimes load the library and its fonts and fill the allocators' pools.
    for (int i = 0; i < 3; ++i)
        lifetime();

    // An instance kept alive holds 0.2 MB (LV2) to 0.8 MB (VST3): twenty leaked ones would go over
    // the bound, while twenty whole lifetimes leave next to nothing behind.
    const auto before = residentKb();
    constexpr int lifetimes = 20;
    constexpr long allowedGrowthKb = 2 * 1024;

    for (int i = 0; i < lifetimes; ++i)
    {
        SCOPED_TRACE ("lifetime " + std::to_string (i));
        lifetime();
    }

    EXPECT_LT (residentKb() - before, allowedGrowthKb) << "create/destroy: memory grew over " << lifetimes
                                                       << " lifetimes";
}

TEST_P (HostLifecycle, PreparesAndReleasesAtEveryRateAndBlockSize)
{
    const double rates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    const int blockSizes[] = { 1, 31, 64, 512, 4096 };

    auto plugin = create();
    ASSERT_NE (plugin, nullptr);
    plugin->enableAllBuses();
    int firstLatency = -1;

    for (const auto rate : rates)
    {
        for (const auto blockSize : blockSizes)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (blockSize));
            plugin->setRateAndBufferSizeDetails (rate, blockSize);
            plugin->prepareToPlay (rate, blockSize);

            const auto input = noise (2, std::max (1024, 2 * blockSize), 0.5f);
            const auto output = process (*plugin, input, blockSize);
            ASSERT_TRUE (allFinite (output)) << "rates and block sizes: output";
            EXPECT_GT (rmsOf (output), 0.5f * rmsOf (input)) << "rates and block sizes: the signal did not pass";

            // The oversampling's delay is a number of samples whatever the rate or block size.
            const auto latency = plugin->getLatencySamples();
            EXPECT_GT (latency, 0) << "rates and block sizes: no latency reported";

            if (firstLatency < 0)
                firstLatency = latency;

            EXPECT_EQ (latency, firstLatency) << "rates and block sizes: latency changed";
            plugin->releaseResources();
        }
    }
}

struct MidStreamEvent
{
    const char* name;
    double newRate; // 0 for a reset at the same rate
};

void PrintTo (const MidStreamEvent& e, std::ostream* out)
{
    *out << e.name;
}

class HostMidStream : public HostedPluginCaseTest<MidStreamEvent>
{
};

TEST_P (HostMidStream, KeepsTheBypassAlignedWithTheLatencyReportedAfterwards)
{
    // With the bypass on, the output is the input delayed by the reported latency: that holds the
    // reported figure to the truth after the host resets or re-prepares the plug-in while it plays.
    // JUCE's VST3 host resets by deactivating and reactivating, which prepares the plug-in again;
    // LV2 has no reset to pass on, so there the check is that nothing is disturbed.
    constexpr double firstRate = 48000.0;
    constexpr int blockSize = 256;
    const auto& event = testCase();

    auto plugin = createPrepared (firstRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    setByName (*plugin, "Mode", 1.0f);
    setByName (*plugin, "Output", 0.8f);
    ASSERT_TRUE (allFinite (process (*plugin, noise (2, 4800, 0.8f, 1), blockSize))) << "mid-stream: before";

    plugin->getBypassParameter()->setValueNotifyingHost (1.0f);
    ASSERT_TRUE (allFinite (process (*plugin, noise (2, 4800, 0.8f, 2), blockSize))) << "mid-stream: bypassing";

    const auto newRate = event.newRate > 0.0 ? event.newRate : firstRate;

    if (event.newRate > 0.0)
    {
        plugin->setRateAndBufferSizeDetails (newRate, blockSize);
        plugin->prepareToPlay (newRate, blockSize);
    }
    else
    {
        plugin->reset();
    }

    const auto input = noise (2, (int) (newRate / 10), 0.8f, 3);
    const auto output = process (*plugin, input, blockSize);
    ASSERT_TRUE (allFinite (output)) << "mid-stream: after " << event.name;

    const auto latency = plugin->getLatencySamples();
    ASSERT_GT (latency, 0) << "mid-stream: no latency reported after " << event.name;
    EXPECT_TRUE (sameSamples (input, output, latency, latency))
        << "mid-stream: the bypassed output is not the input delayed by the " << latency
        << " samples reported after " << event.name;
}

const MidStreamEvent midStreamEvents[] = {
    { "Reset", 0.0 },
    { "PrepareAt96000", 96000.0 },
    { "PrepareAt22050", 22050.0 },
};

//==============================================================================
struct LayoutCase
{
    const char* name;
    juce::AudioChannelSet input, output;
    bool acceptedAsVst3, acceptedAsLv2;
};

void PrintTo (const LayoutCase& c, std::ostream* out)
{
    *out << c.name;
}

class HostLayouts : public HostedPluginCaseTest<LayoutCase>
{
};

TEST_P (HostLayouts, TakesMatchingMonoOrStereoOnly)
{
    const auto& c = testCase();
    const bool expected = isVst3() ? c.acceptedAsVst3 : c.acceptedAsLv2;

    auto plugin = create();
    ASSERT_NE (plugin, nullptr);
    const auto original = plugin->getBusesLayout();

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (c.input);
    layout.outputBuses.add (c.output);

    EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), expected)
        << "layouts: " << c.name << (expected ? " refused" : " accepted");
    EXPECT_EQ (plugin->setBusesLayout (layout), expected)
        << "layouts: " << c.name << (expected ? " not set" : " set");

    if (! expected)
    {
        EXPECT_TRUE (plugin->getBusesLayout() == original) << "layouts: a refused layout changed the buses";
        return;
    }

    // An accepted layout processes: every output channel carries the effect's output, or silence
    // when there is no input.
    const auto inputs = c.input.size(), outputs = c.output.size();
    plugin->setRateAndBufferSizeDetails (48000.0, 512);
    plugin->prepareToPlay (48000.0, 512);
    ASSERT_EQ (plugin->getTotalNumInputChannels(), inputs) << "layouts: " << c.name;
    ASSERT_EQ (plugin->getTotalNumOutputChannels(), outputs) << "layouts: " << c.name;

    const auto output = process (*plugin, noise (std::max (inputs, outputs), 4096, 0.5f), 512);
    ASSERT_TRUE (allFinite (output)) << "layouts: " << c.name << " output";

    for (int ch = 0; ch < outputs; ++ch)
    {
        const auto level = output.getRMSLevel (ch, 0, output.getNumSamples());

        if (inputs > 0)
            EXPECT_GT (level, 0.1f) << "layouts: " << c.name << " channel " << ch << " is silent";
        else
            EXPECT_EQ (level, 0.0f) << "layouts: " << c.name << " channel " << ch << " sounds with no input";
    }

    plugin->releaseResources();
}

using Set = juce::AudioChannelSet;

// LV2 fixes a plug-in's ports in its manifest, and the bundle declares the stereo pair only. A
// VST3 host may switch any bus off, and the plug-in cannot refuse: JUCE's wrapper then hands the
// processor silence for a switched-off input and drops a switched-off output.
const LayoutCase layoutCases[] = {
    { "StereoToStereo", Set::stereo(), Set::stereo(), true, true },
    { "MonoToMono", Set::mono(), Set::mono(), true, false },
    { "MonoToStereo", Set::mono(), Set::stereo(), false, false },
    { "StereoToMono", Set::stereo(), Set::mono(), false, false },
    { "Surround51", Set::create5point1(), Set::create5point1(), false, false },
    { "StereoTo51", Set::stereo(), Set::create5point1(), false, false },
    { "NoInput", Set::disabled(), Set::stereo(), true, false },
    { "NoOutput", Set::stereo(), Set::disabled(), true, false },
};

INSTANTIATE_TEST_SUITE_P (Bundles, HostLifecycle, testing::ValuesIn (bundles), formatName);
INSTANTIATE_TEST_SUITE_P (Bundles, HostMidStream, testing::Combine (testing::ValuesIn (bundles), testing::ValuesIn (midStreamEvents)),
                          HostMidStream::nameOf);
INSTANTIATE_TEST_SUITE_P (Bundles, HostLayouts, testing::Combine (testing::ValuesIn (bundles), testing::ValuesIn (layoutCases)),
                          HostLayouts::nameOf);
} // namespace
