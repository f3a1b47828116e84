// The audio chain: preparation and the per-block process.

#include "engine/PluginProcessor.h"

void BrevaneProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    prepared = true;
}

void BrevaneProcessor::process (juce::AudioBuffer<float>& buffer, bool)
{
    if (! prepared || buffer.getNumSamples() == 0 || buffer.getNumChannels() == 0)
        return;
}
