// Brevane's full chain against the open-source chain a Linux user would assemble for the same job
// (an exciter, a bass enhancer, a saturator and a peak limiter), both hosted as LV2 plug-ins the
// same way and fed the same noise. Prints each chain's cost (nine repetitions each, in random
// order; arguments given on the command line take precedence), then the ratio ours / theirs
// measured in alternation: a few blocks through one chain, then through the other, many times
// over, so that both meet the same load on the machine; the median of those ratios is printed.
//
// The peer plug-ins come from Debian's calf-plugins and x42-plugins (tools/bench.sh installs them).

#include "../NoiseSource.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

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

using Chain = std::vector<std::unique_ptr<juce::AudioPluginInstance>>;

/** Brevane on "Phone Speaker Master"; empty (with the reason in error) when it did not load. */
Chain loadBrevane (juce::LV2PluginFormat& format, juce::String& error)
{
    Chain chain;
    chain.push_back (load (format, brevaneBundle));

    if (chain.back() == nullptr)
    {
        error = "the Brevane LV2 bundle did not load";
        return {};
    }

    for (int i = 0; i < chain.back()->getNumPrograms(); ++i)
        if (chain.back()->getProgramName (i) == "Phone Speaker Master")
            chain.back()->setCurrentProgram (i);

    return chain;
}

/** The peer plug-ins in order; empty (with the reason in error) when one is missing. */
Chain loadPeers (juce::LV2PluginFormat& format, juce::String& error)
{
    Chain chain;

    for (const auto* uri : peerUris)
    {
        chain.push_back (load (format, uri));

        if (chain.back() == nullptr)
        {
            error = juce::String ("not installed: ") + uri + " (run tools/bench.sh)";
            return {};
        }
    }

    return chain;
}

template <Chain (*loadChain) (juce::LV2PluginFormat&, juce::String&)>
void timeChain (benchmark::State& state)
{
    juce::LV2PluginFormat format;
    juce::String error;
    auto chain = loadChain (format, error);

    if (chain.empty())
        state.SkipWithError (error.toRawUTF8());
    else
        runChain (state, chain);
}

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

/** CPU time per block of each chain and their ratio, from rounds in alternation: blocksPerTurn
    blocks through Brevane, as many through the peer chain. The medians over the rounds. */
struct Alternation
{
    double ours = 0.0, theirs = 0.0, ratio = 0.0;
};

Alternation alternate (int rounds, int blocksPerTurn)
{
    juce::LV2PluginFormat format;
    juce::String error;
    auto ours = loadBrevane (format, error);
    auto theirs = loadPeers (format, error);

    if (ours.empty() || theirs.empty())
        return {};

    NoiseSource noise (blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    const auto turn = [&] (Chain& chain)
    {
        double seconds = 0.0;

        for (int b = 0; b < blocksPerTurn; ++b)
        {
            noise.fillNextBlock (block);
            const double start = threadCpuSeconds();

            for (auto& plugin : chain)
                plugin->processBlock (block, midi);

            seconds += threadCpuSeconds() - start;
        }

        return seconds / blocksPerTurn;
    };

    for (auto* chain : { &ours, &theirs }) // warm up
        turn (*chain);

    std::vector<double> oursPerBlock, theirsPerBlock, ratios;

    for (int r = 0; r < rounds; ++r)
    {
        oursPerBlock.push_back (turn (ours));
        theirsPerBlock.push_back (turn (theirs));
        ratios.push_back (oursPerBlock.back() / theirsPerBlock.back());
    }

    const auto median = [] (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        const auto middle = values.size() / 2;
        return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
    };

    return { median (oursPerBlock), median (theirsPerBlock), median (ratios) };
}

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

    benchmark::RegisterBenchmark ("PeerChain/Brevane_PhoneSpeakerMaster", timeChain<loadBrevane>);
    benchmark::RegisterBenchmark ("PeerChain/Exciter_BassEnhancer_Saturator_Limiter", timeChain<loadPeers>);

    std::vector<char*> arguments { argv[0] };
    std::string repetitions = "--benchmark_repetitions=9", interleaving = "--benchmark_enable_random_interleaving=true";
    arguments.push_back (repetitions.data());
    arguments.push_back (interleaving.data());
    arguments.insert (arguments.end(), argv + 1, argv + argc);
    int argumentCount = (int) arguments.size();
    benchmark::Initialize (&argumentCount, arguments.data());

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    constexpr int rounds = 400, blocksPerTurn = 8;
    const auto alternation = alternate (rounds, blocksPerTurn);
    home.getFile().deleteRecursively();

    if (alternation.ratio > 0.0)
        std::cout << "\nIn alternation (" << rounds << " rounds of " << blocksPerTurn << " blocks each, medians of CPU time):"
                  << " Brevane " << alternation.ours * 1.0e6 << " us per block, the peer chain "
                  << alternation.theirs * 1.0e6 << " us\nBrevane costs " << alternation.ratio
                  << " x the peer chain (48 kHz stereo, block " << blockSize << ")\n";

    return 0;
}
