/*
 * Measures peaks and loudness with a libebur128 state. add copies a planar JUCE buffer into a
 * reusable interleaved scratch block and feeds it in pieces cut at every historyInterval frames.
 * Each time a mark is reached, it appends the short-term loudness to the history and raises the
 * running maximum. reading gathers the per-channel peaks and the global figures on demand. If
 * ebur128_init fails, state is null: add then does nothing and reading reports silence.
 */
#include "LoudnessMeter.h"

#include <cmath>
#include <limits>

void LoudnessMeter::StateDeleter::operator() (ebur128_state* s) const
{
    // ebur128_destroy takes the address of the pointer rather than the pointer.
    ebur128_destroy (&s);
}

// historyInterval is the frame count per history entry, e.g. 48000 Hz × 0.1 gives 4800. The floor
// of 1 keeps the piece loop in add from getting stuck on a zero-length step. shortTermMax starts
// at -inf, so a stream shorter than one interval reads as silent.
LoudnessMeter::LoudnessMeter (int numChannels, double sampleRate)
    : state (ebur128_init ((unsigned int) numChannels, (unsigned long) std::lround (sampleRate),
                           EBUR128_MODE_I | EBUR128_MODE_S | EBUR128_MODE_LRA | EBUR128_MODE_SAMPLE_PEAK
                               | EBUR128_MODE_TRUE_PEAK)),
      channels (numChannels),
      historyInterval (juce::jmax (1, (int) std::lround (sampleRate * historyIntervalSeconds))),
      shortTermMax (-std::numeric_limits<double>::infinity())
{
    // A mono file is heard on both speakers: weight it as the recommendation does for dual mono.
    if (state != nullptr && numChannels == 1)
        ebur128_set_channel (state.get(), 0, EBUR128_DUAL_MONO);
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (state == nullptr || numSamples <= 0)
        return;

    // The scratch block only grows, to the largest numSamples seen; allocate drops the old
    // contents, which the loop below rewrites anyway.
    if (numSamples > interleavedCapacity)
    {
        interleaved.allocate ((size_t) (numSamples * channels), false);
        interleavedCapacity = numSamples;
    }

    for (int ch = 0; ch < channels; ++ch)
    {
        const auto* source = buffer.getReadPointer (ch, startSample);

        for (int i = 0; i < numSamples; ++i)
            interleaved[i * channels + ch] = source[i];
    }

    // Fed in pieces that end on the history's tenth-of-a-second marks, where the short-term
    // loudness is read.
    for (int done = 0; done < numSamples;)
    {
        // Example: with an interval of 4800, 4000 frames since the last mark and 1024 new frames,
        // the first piece is 800 and reaches the mark, and the second is 224.
        const auto piece = juce::jmin (numSamples - done, historyInterval - sinceLastHistory);
        ebur128_add_frames_float (state.get(), interleaved.get() + done * channels, (size_t) piece);
        done += piece;
        sinceLastHistory += piece;

        if (sinceLastHistory == historyInterval)
        {
            sinceLastHistory = 0;
            double loudness = 0.0;

            // A failed or non-finite reading is stored as -inf.
            if (ebur128_loudness_shortterm (state.get(), &loudness) != EBUR128_SUCCESS || ! std::isfinite (loudness))
                loudness = -std::numeric_limits<double>::infinity();

            shortTerm.push_back ((float) loudness);
            shortTermMax = std::max (shortTermMax, loudness);
        }
    }
}

LoudnessMeter::Reading LoudnessMeter::reading() const
{
    const auto toDb = [] (double gain)
    {
        return gain > 0.0 ? 20.0 * std::log10 (gain) : -std::numeric_limits<double>::infinity();
    };

    constexpr auto silent = -std::numeric_limits<double>::infinity();
    // The range starts at 0 and the other levels at -inf, which is what a failed init returns.
    Reading result { silent, silent, silent, 0.0, shortTermMax };

    if (state == nullptr)
        return result;

    double samplePeak = 0.0, truePeak = 0.0;

    // Peaks are the largest linear values across channels; a channel whose query fails adds
    // nothing.
    for (int ch = 0; ch < channels; ++ch)
    {
        double value = 0.0;

        if (ebur128_sample_peak (state.get(), (unsigned int) ch, &value) == EBUR128_SUCCESS)
            samplePeak = std::max (samplePeak, value);

        if (ebur128_true_peak (state.get(), (unsigned int) ch, &value) == EBUR128_SUCCESS)
            truePeak = std::max (truePeak, value);
    }

    result.samplePeakDb = toDb (samplePeak);
    // toDb turns zero gain into -inf, e.g. a true peak of 0.5 gives about -6.02 dBTP.
    result.truePeakDb = toDb (truePeak);

    double loudness = 0.0;

    // Left at -inf when libebur128 fails or gives a non-finite value, as it does for silence.
    if (ebur128_loudness_global (state.get(), &loudness) == EBUR128_SUCCESS && std::isfinite (loudness))
        result.integratedLufs = loudness;

    double range = 0.0;

    if (ebur128_loudness_range (state.get(), &range) == EBUR128_SUCCESS && std::isfinite (range))
        result.loudnessRangeLu = range;

    return result;
}
