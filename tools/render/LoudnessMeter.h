#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <ebur128.h>

#include <memory>
#include <vector>

/** Sample peak, true peak, integrated loudness, loudness range and short-term loudness of a stream,
    measured with libebur128. A mono stream counts as dual mono (heard on both speakers). */
class LoudnessMeter
{
public:
    LoudnessMeter (int numChannels, double sampleRate);
    ~LoudnessMeter();

    void add (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    struct Reading
    {
        double samplePeakDb, truePeakDb, integratedLufs, loudnessRangeLu, shortTermMaxLufs;
    };

    /** Levels in dBFS, dBTP, LUFS and LU; -inf for silence (the range: 0). */
    Reading reading() const;

    /** Short-term loudness (LUFS, 3 s window) every tenth of a second, -inf while silent. */
    const std::vector<float>& shortTermHistory() const { return shortTerm; }

    static constexpr double historyIntervalSeconds = 0.1;

private:
    struct StateDeleter
    {
        void operator() (ebur128_state*) const;
    };

    std::unique_ptr<ebur128_state, StateDeleter> state;
    int channels;
    juce::HeapBlock<float> interleaved;
    int interleavedCapacity = 0;
    int historyInterval = 0, sinceLastHistory = 0;
    std::vector<float> shortTerm;
    double shortTermMax;
};
