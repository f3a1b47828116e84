#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <ebur128.h>

#include <memory>

/** Sample peak, true peak and integrated loudness of a stream, measured with libebur128. */
class LoudnessMeter
{
public:
    LoudnessMeter (int numChannels, double sampleRate);
    ~LoudnessMeter();

    void add (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    struct Reading
    {
        double samplePeakDb, truePeakDb, integratedLufs;
    };

    /** Levels in dBFS, dBTP and LUFS; -inf for silence. */
    Reading reading() const;

private:
    struct StateDeleter
    {
        void operator() (ebur128_state*) const;
    };

    std::unique_ptr<ebur128_state, StateDeleter> state;
    int channels;
    juce::HeapBlock<float> interleaved;
    int interleavedCapacity = 0;
};
