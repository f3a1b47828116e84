// Each stage of the chain on its own, left and right together over a 48 kHz block of 512 samples
// (the valve stage over the 1024 oversampled ones), with the settings of "Phone Speaker Master",
// and the phone check's four filters over the mono sum.
// Shows where the chain's time goes; "realtime" is seconds of stereo audio per CPU second.

#include "NoiseSource.h"
#include "engine/AirBand.h"
#include "engine/Biquad.h"
#include "engine/DepthStage.h"
#include "engine/HalfBandOversampler.h"
#include "engine/PhoneTranslate.h"
#include "engine/TubeStage.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace
{
// Every stage is prepared at this rate, except the valve stage, which uses twice this rate. It is
// also the divisor in every realtime counter.
constexpr double hostRate = 48000.0;
constexpr int blockSize = 512;

// Each iteration copies the next noise block into a two-channel buffer inside the timed region,
// then passes both channel pointers and samplesPerBlock to process. The counter uses blockSize,
// not samplesPerBlock, so a 1024-sample valve iteration still counts as one 512-sample host block.
void runStage (benchmark::State& state, int samplesPerBlock, const std::function<void (float*, float*, int)>& process)
{
    // Denormals stay flushed on this thread for the whole run, so filter tails decaying toward
    // zero cannot slow down later iterations.
    juce::ScopedNoDenormals noDenormals;
    // The noise is sized to samplesPerBlock, so each fillNextBlock fills the buffer exactly.
    NoiseSource noise (samplesPerBlock);
    juce::AudioBuffer<float> block (2, samplesPerBlock);

    for (auto _ : state)
    {
        noise.fillNextBlock (block);
        process (block.getWritePointer (0), block.getWritePointer (1), samplesPerBlock);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    // The counter is multiplied by the iteration count and divided by CPU time. One block is 512 /
    // 48000 ≈ 0.0107 s, so 10000 iterations in 0.05 CPU seconds read as about 2133.
    state.counters["realtime"] = benchmark::Counter ((double) blockSize / hostRate,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

void airBand (benchmark::State& state)
{
    bv::AirBand left, right;

    for (auto* band : { &left, &right })
    {
        band->prepare (hostRate);
        band->setBrightness (0.5f);
        band->setWarmth (0.3f);
    }

    // processStereo is static and drives both per-channel instances in one call.
    runStage (state, blockSize, [&] (float* l, float* r, int n) { bv::AirBand::processStereo (left, right, l, r, n); });
}

void valveStage (benchmark::State& state)
{
    bv::TubeStage left, right;
    // Holds one value of 1.0 for each oversampled sample and is passed to processStereo with every
    // block.
    std::vector<float> crossfade (2 * blockSize, 1.0f);

    for (auto* tube : { &left, &right })
    {
        // Prepared at 96 kHz because this stage runs on the signal after 2x oversampling.
        tube->prepare (2.0 * hostRate);
        tube->setDrive (0.4f);
        tube->setBias (0.5f);
        tube->setTone (0.6f);
        tube->setMix (0.8f);
    }

    runStage (state, 2 * blockSize, [&] (float* l, float* r, int n)
              { bv::TubeStage::processStereo (left, right, l, r, crossfade.data(), n); });
}

void depthStage (benchmark::State& state)
{
    // A single instance handles both channels, unlike the paired stages.
    bv::DepthStage depth;
    depth.prepare (hostRate);
    depth.setDepth (0.5f);
    runStage (state, blockSize, [&] (float* l, float* r, int n) { depth.processStereo (l, r, n); });
}

void phoneTranslate (benchmark::State& state)
{
    bv::PhoneTranslate left, right;

    for (auto* phone : { &left, &right })
    {
        phone->prepare (hostRate);
        phone->setAmount (0.7f);
    }

    runStage (state, blockSize, [&] (float* l, float* r, int n) { bv::PhoneTranslate::processStereo (left, right, l, r, n); });
}

void oversampling (benchmark::State& state)
{
    bv::HalfBandOversampler oversampler;
    oversampler.prepare (blockSize);
    juce::AudioBuffer<float> dry (2, blockSize);

    // Upsampling and downsampling happen in the same iteration, and the down pass also gets dry's
    // two channels. The figure is therefore a full round trip over 512 host samples.
    runStage (state, blockSize, [&] (float* l, float* r, int n)
              {
                  oversampler.processUp (l, r, n);
                  oversampler.processDown (l, r, dry.getWritePointer (0), dry.getWritePointer (1), n);
              });
}

void phoneCheckFilters (benchmark::State& state)
{
    // Two identical 380 Hz high-pass sections in series double that slope. They are followed by a
    // 7.5 kHz low-pass and a peaking section at 1.5 kHz.
    bv::Biquad sections[4];
    sections[0].designHighPass (380.0f, hostRate, 0.8f);
    sections[1].designHighPass (380.0f, hostRate, 0.8f);
    sections[2].designLowPass (7500.0f, hostRate, 0.7f);
    sections[3].designPeaking (1500.0f, hostRate, 1.2f, 3.0f);
    bv::Biquad* const cascade[] = { &sections[0], &sections[1], &sections[2], &sections[3] };

    // Only the left channel is filtered, standing in for the mono sum; the right pointer is
    // ignored.
    runStage (state, blockSize, [&] (float* l, float*, int n) { bv::processCascadeOfFour (cascade, l, n); });
}
} // namespace

BENCHMARK (airBand)->Name ("Stage/AirBand");
BENCHMARK (valveStage)->Name ("Stage/ValveAt2x");
BENCHMARK (depthStage)->Name ("Stage/Depth");
BENCHMARK (phoneTranslate)->Name ("Stage/PhoneTranslate");
BENCHMARK (oversampling)->Name ("Stage/OversamplingUpAndDownWetAndDry");
BENCHMARK (phoneCheckFilters)->Name ("Stage/PhoneCheckFilters");
