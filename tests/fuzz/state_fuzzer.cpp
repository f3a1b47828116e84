// Arbitrary bytes as a saved state: never a crash, never a non-finite parameter, and the next
// save and block still work.

#include "engine/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdlib>

namespace
{
// Made once and kept to the end: destroying them among the exit handlers would race JUCE's own
// shutdown of its singletons.
BrevaneProcessor& processor()
{
    static auto* juceSupport = new juce::ScopedJuceInitialiser_GUI();
    static auto* instance = [] { auto* p = new BrevaneProcessor(); p->prepareToPlay (48000.0, 64); return p; }();
    juce::ignoreUnused (juceSupport);
    return *instance;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = processor();
    p.setStateInformation (data, (int) size);

    for (auto* parameter : p.getParameters())
        if (! std::isfinite (parameter->getValue()))
            std::abort();

    if (! juce::isPositiveAndBelow (p.getCurrentProgram(), p.getNumPrograms()))
        std::abort();

    juce::MemoryBlock saved;
    p.getStateInformation (saved);

    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    block.setSample (0, 3, 0.5f);
    juce::MidiBuffer midi;
    p.processBlock (block, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            if (! std::isfinite (block.getSample (ch, i)))
                std::abort();

    return 0;
}
