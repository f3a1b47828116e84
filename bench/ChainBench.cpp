// The whole chain per block, in the scenarios an engineer meets: defaults, the heaviest factory
// preset with the phone check on, and every control automated every block.
// "realtime" is seconds of stereo audio processed per CPU second.

#include "NoiseSource.h"
#include "engine/PluginProcessor.h"
#include "engine/Parameters.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

namespace
{
enum Scenario
{
    defaults,
    phoneSpeakerMaster,
    automated
};

const char* scenarioName (Scenario s)
{
    switch (s)
    {
        case defaults: return "Defaults";
        case phoneSpeakerMaster: return "PhoneSpeakerMasterWithPhoneCheck";
        case automated: return "EveryControlAutomated";
    }

    return "";
}

void processChain (benchmark::State& state, Scenario scenario)
{
    const double sampleRate = (double) state.range (0);
    const int blockSize = (int) state.range (1);

    BrevaneProcessor processor;

    if (scenario == phoneSpeakerMaster)
    {
        processor.setCurrentProgram (13);
        processor.apvts.getParameter (bv::ParamIDs::phoneCheck)->setValueNotifyingHost (1.0f);
    }

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    NoiseSource noise (blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (6);
    const auto& parameters = processor.getParameters();

    for (auto _ : state)
    {
        // Copying the block in is timed (a host does as much); the host's automation is not.
        // Pausing the clock costs about a microsecond per block, so only the automated scenario
        // pays it.
        noise.fillNextBlock (block);

        if (scenario == automated)
        {
            state.PauseTiming();

            for (auto* parameter : parameters)
                if (parameter != processor.getBypassParameter())
                    parameter->setValueNotifyingHost (random.nextFloat());

            state.ResumeTiming();
        }

        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    state.counters["realtime"] = benchmark::Counter ((double) blockSize / sampleRate,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

void registerAll()
{
    for (auto scenario : { defaults, phoneSpeakerMaster, automated })
    {
        auto* b = benchmark::RegisterBenchmark ((std::string ("Chain/") + scenarioName (scenario)).c_str(),
                                                [scenario] (benchmark::State& s) { processChain (s, scenario); });
        b->ArgNames ({ "rate", "block" });

        for (int rate : { 44100, 48000, 96000 })
            for (int block : { 64, 512 })
                b->Args ({ rate, block });
    }
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceSupport;
    registerAll();
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
