// Brevane's full chain against the open-source chain a Linux user would assemble for the same job
// (an exciter, a bass enhancer, a saturator and a peak limiter), both hosted as LV2 plug-ins the
// same way and fed the same noise. Prints each chain's cost and the ratio ours / theirs.
//
// The peer plug-ins come from Debian's calf-plugins and x42-plugins (tools/bench.sh installs them).

#include "../NoiseSource.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <map>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

const char* const peerUris[] = { "http://calf.sourceforge.net/plugins/Exciter",
                                 "http://calf.sourceforge.net/plugins/BassEnhancer",
                                 "http://calf.sourceforge.net/plugins/Saturator",
                                 "http://gareus.org/oss/lv2/dpl#stereo" };

juce::String brevaneBundle;

std::unique_ptr<juce::AudioPluginInstance> load (juce::LV2PluginFormat& format, const juce::String& identifier)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, identifier);

    if (types.isEmpty())
        return nullptr;

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);

    if (instance != nullptr)
    {
        instance->enableAllBuses();
        instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
    }

    return instance;
}

void runChain (benchmark::State& state, std::vector<std::unique_ptr<juce::AudioPluginInstance>>& chain)
{
    NoiseSource noise (blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        state.PauseTiming();
        noise.fillNextBlock (block);
        state.ResumeTiming();

        for (auto& plugin : chain)
            plugin->processBlock (block, midi);

        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    state.counters["realtime"] = benchmark::Counter ((double) blockSize / sampleRate,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

void brevaneChain (benchmark::State& state)
{
    juce::LV2PluginFormat format;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> chain;
    chain.push_back (load (format, brevaneBundle));

    if (chain.back() == nullptr)
    {
        state.SkipWithError ("the Brevane LV2 bundle did not load");
        return;
    }

    for (int i = 0; i < chain.back()->getNumPrograms(); ++i)
        if (chain.back()->getProgramName (i) == "Phone Speaker Master")
            chain.back()->setCurrentProgram (i);

    runChain (state, chain);
}

void peerChain (benchmark::State& state)
{
    juce::LV2PluginFormat format;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> chain;

    for (const auto* uri : peerUris)
    {
        chain.push_back (load (format, uri));

        if (chain.back() == nullptr)
        {
            state.SkipWithError ((juce::String ("not installed: ") + uri + " (run tools/bench.sh)").toRawUTF8());
            return;
        }
    }

    runChain (state, chain);
}

/** Remembers each benchmark's CPU time so the ratio can be printed at the end. */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (! run.error_occurred)
                cpuTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();

        ConsoleReporter::ReportRuns (runs);
    }

    std::map<std::string, double> cpuTimes;
};
} // namespace

int main (int argc, char** argv)
{
    // The LV2 host scans ~/.lv2: a temporary home keeps an installed Brevane from shadowing the build.
    juce::TemporaryFile home (juce::String(), juce::TemporaryFile::useHiddenFile);
    home.getFile().createDirectory();
    ::setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juceSupport;
    brevaneBundle = BREVANE_LV2_PATH;

    for (int i = 1; i < argc; ++i)
        if (juce::String (argv[i]).startsWith ("--brevane-lv2="))
            brevaneBundle = juce::String (argv[i]).fromFirstOccurrenceOf ("=", false, false);

    benchmark::RegisterBenchmark ("PeerChain/Brevane_PhoneSpeakerMaster", brevaneChain);
    benchmark::RegisterBenchmark ("PeerChain/Exciter_BassEnhancer_Saturator_Limiter", peerChain);
    benchmark::Initialize (&argc, argv);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    home.getFile().deleteRecursively();

    const auto ours = reporter.cpuTimes.find ("PeerChain/Brevane_PhoneSpeakerMaster");
    const auto theirs = reporter.cpuTimes.find ("PeerChain/Exciter_BassEnhancer_Saturator_Limiter");

    if (ours != reporter.cpuTimes.end() && theirs != reporter.cpuTimes.end() && theirs->second > 0.0)
        std::cout << "\nBrevane costs " << ours->second / theirs->second << " x the peer chain (48 kHz stereo, block "
                  << blockSize << ")\n";

    return 0;
}
