#include "engine/TubeStage.h"

#include "engine/LanePow.h"
#include "engine/LaneTanh.h"

namespace bv
{
namespace
{
constexpr float neutralTone = 0.5f;
constexpr float initialBias = 0.5f;
constexpr float tiltDbPerTone = 8.0f; // +-4 dB at the ends of the tone control
constexpr float tiltSlope = 0.7f;
constexpr float tiltLowHz = 500.0f;
constexpr float tiltHighHz = 3000.0f;
constexpr float topLowPassHz = 16000.0f, topLowPassQ = 0.6f;
} // namespace

void TubeStage::prepare (double oversampledRate) noexcept
{
    sampleRate = oversampledRate;

    for (auto* smoother : { &driveSmoother, &biasSmoother, &toneSmoother, &mixSmoother })
        smoother->prepare (sampleRate, smoothingMs);

    driveSmoother.setCurrentAndTarget (0.0f);
    biasSmoother.setCurrentAndTarget (initialBias);
    toneSmoother.setCurrentAndTarget (neutralTone);
    mixSmoother.setCurrentAndTarget (1.0f);

    lastTone = neutralTone;
    dcBlock.prepare (sampleRate);

    tiltLowAngle = BiquadAngle::of (tiltLowHz, sampleRate);
    tiltHighAngle = BiquadAngle::of (tiltHighHz, sampleRate);
    tiltLow.designLowShelf (tiltLowAngle, tiltSlope, 0.0f);
    tiltHigh.designHighShelf (tiltHighAngle, tiltSlope, 0.0f);
    topLowPass.designLowPass (topLowPassHz, sampleRate, topLowPassQ);

    for (auto* filter : { &tiltLow, &tiltHigh, &topLowPass })
        filter->reset();

    glow = 0.0f;
    envelope = 0.0f;
    driveCache = {};
    shapeWatch.reset();
    toneWatch.reset();
}

void TubeStage::updateCoeffs (float tone) noexcept
{
    lastTone = tone;
    const float t = (tone - neutralTone) * tiltDbPerTone;
    tiltLow.designLowShelf (tiltLowAngle, tiltSlope, -t);
    tiltHigh.designHighShelf (tiltHighAngle, tiltSlope, t);
}

void TubeStage::processStereo (TubeStage& left, TubeStage& right, float* leftSamples, float* rightSamples,
                               const float* crossfade, int numSamples) noexcept
{
    // Each chunk runs in four steps: the controls and the driven samples; the valve curve's
    // tanh for all of them at once, four lanes at a time; the rest of the valve; then the tone
    // filters and the blends. While the controls glide, the next chunk's steps run in this
    // chunk's tone pass: both are chains of dependent operations, and side by side they take
    // the time of one. The two passes with recursive filters run watched (see FlushWatch).
    constexpr int chunkSize = 64;
    float driven[2 * chunkSize], curved[2 * chunkSize], shaped[2 * chunkSize]; // left and right interleaved
    float compensationArguments[chunkSize], offsets[chunkSize];
    float compensationTanhs[chunkSize], offsetTanhs[chunkSize];
    float toneChunks[2][chunkSize], mixChunks[2][chunkSize], gains[chunkSize];

    OnePole drive = left.driveSmoother, bias = left.biasSmoother, tone = left.toneSmoother, mix = left.mixSmoother;
    float lastTone = left.lastTone;
    DriveCache driveCache = left.driveCache;

    StereoDcBlocker dcBlock (left.dcBlock, right.dcBlock);
    StereoBiquad topLowPass (left.topLowPass, right.topLowPass);
    StereoBiquad tiltLow (left.tiltLow, right.tiltLow);
    StereoBiquad tiltHigh (left.tiltHigh, right.tiltHigh);
    Stereo envelope = Stereo::of (left.envelope, right.envelope);
    Stereo glow = Stereo::of (left.glow, right.glow);

    // One step of every control, for sample i of a chunk; notes whether the drive and the bias
    // offset moved.
    const auto stepControls = [&] (float* toneChunk, float* mixChunk, int i, bool& driveMoved, bool& offsetMoved) noexcept
    {
        const float d = drive.step();
        const float beta = bias.step();
        toneChunk[i] = tone.step();
        mixChunk[i] = mix.step();

        driveMoved = differs (d, driveCache.computedForDrive) || driveMoved;
        driveCache.computedForDrive = d;
        gains[i] = DriveCache::gainExponent (d);

        const float o = maxBiasOffset * beta;
        offsetMoved = driveCache.noteOffset (o) || offsetMoved;
        offsets[i] = o;
    };

    // Whether this chunk's steps already ran, in the previous chunk's tone pass, and what moved.
    bool stepped = false, steppedDriveMoved = false, steppedOffsetMoved = false;

    for (int start = 0, chunk = 0; start < numSamples; start += chunkSize, ++chunk)
    {
        const int count = std::min (chunkSize, numSamples - start);
        const int nextCount = std::min (chunkSize, numSamples - start - chunkSize);
        float* const l = leftSamples + start;
        float* const r = rightSamples + start;
        const float* const k = crossfade + start;
        float* const toneChunk = toneChunks[chunk % 2];
        float* const mixChunk = mixChunks[chunk % 2];

        // While the drive or the bias glides, its tanh values are computed per sample, in
        // lanes too; once both have settled the cached ones serve the whole chunk.
        bool controlsMoved = false;

        if (! stepped && drive.isSettled() && bias.isSettled() && tone.isSettled() && mix.isSettled())
        {
            // Every step would return the same values: the chunk takes them as they are.
            controlsMoved = driveCache.refreshGain (drive.getCurrent());
            const float o = maxBiasOffset * bias.getCurrent();
            controlsMoved = driveCache.noteOffset (o) || controlsMoved;
            const float gain = driveCache.gain;

            std::fill_n (toneChunk, count, tone.getCurrent());
            std::fill_n (mixChunk, count, mix.getCurrent());
            std::fill_n (compensationArguments, count, compensationLevel * gain);
            std::fill_n (offsets, count, o);

            for (int i = 0; i < count; ++i)
            {
                driven[2 * i] = gain * l[i] + o;
                driven[2 * i + 1] = gain * r[i] + o;
            }
        }
        else
        {
            // The steps first, then the drive's gains four at a time, then the driven samples.
            bool driveMoved = steppedDriveMoved;
            controlsMoved = steppedOffsetMoved;

            if (! stepped)
                for (int i = 0; i < count; ++i)
                    stepControls (toneChunk, mixChunk, i, driveMoved, controlsMoved);

            if (driveMoved)
            {
                powOfTenEach (gains, gains, count);
                driveCache.gain = gains[count - 1];
                controlsMoved = true;
            }
            else
            {
                std::fill_n (gains, count, driveCache.gain);
            }

            for (int i = 0; i < count; ++i)
            {
                compensationArguments[i] = compensationLevel * gains[i];
                const Stereo h = gains[i] * Stereo::of (l[i], r[i]) + offsets[i];
                h.toPair (driven + 2 * i);
            }
        }

        tanhEach (driven, curved, 2 * count);

        if (controlsMoved)
        {
            tanhEach (compensationArguments, compensationTanhs, count, TanhRange::awayFromZero);
            tanhEach (offsets, offsetTanhs, count, TanhRange::nearZero);
            driveCache.compensationTanh = compensationTanhs[count - 1];
            driveCache.tanhOfOffset = offsetTanhs[count - 1];
        }

        left.shapeWatch.run ([&] (auto flush) noexcept
        {
            for (int i = 0; i < count; ++i)
            {
                const float compensationTanh = controlsMoved ? compensationTanhs[i] : driveCache.compensationTanh;
                const float tanhOfOffset = controlsMoved ? offsetTanhs[i] : driveCache.tanhOfOffset;

                // waveshape() per lane.
                const Stereo h = Stereo::fromPair (driven + 2 * i);
                const Stereo bent = Stereo::fromPair (curved + 2 * i) - tanhOfOffset;
                Stereo y = selectAbove (h, foldStart, bent - foldSlope * (h - foldStart), bent);

                y = dcBlock.process (y, flush);
                y = y * compensationLevel / compensationTanh;
                y.toPair (shaped + 2 * i);

                envelope = maxOf (glowDecay * envelope, absOf (h));
                const Stereo c = clampTo ((envelope - glowThreshold) * glowScale, 0.0f, 1.0f);
                glow = glowDecay * glow + glowGain * c;
            }

            return clearOfFlush (dcBlock);
        }, dcBlock, envelope, glow);

        // The tone filters and the blends in a pass of their own: each pass is a short chain per
        // sample, so the processor overlaps many samples. The controls' state is now the next
        // chunk's: if they glide, its steps run here, where stepNext (i) puts them. The blended
        // samples go to curved, free by now, and from there to l and r, so that a watched pass
        // that must run again still finds its input.
        const auto tonePass = [&] (auto flush, auto stepNext) noexcept
        {
            // A new tilt design where sample j's tone calls for one, before the tilt shelves take j.
            const auto redesignFor = [&] (int j, StereoBiquad& low) noexcept
            {
                const float tau = toneChunk[j];

                if (std::abs (tau - lastTone) > tiltRedesignThreshold)
                {
                    left.updateCoeffs (tau);
                    lastTone = tau;
                    low.loadUpperCoefficients (left.tiltLow, left.tiltLow);
                    tiltHigh.loadCoefficients (left.tiltHigh, left.tiltHigh);
                }
            };

            // The tilt's high shelf and the blends for sample j, from its low shelf's output.
            const auto finish = [&] (int j, Stereo tilted) noexcept
            {
                const Stereo y = tiltHigh.process (tilted, flush);
                const Stereo x = Stereo::of (l[j], r[j]);
                const Stereo processed = x + (y - x) * mixChunk[j];
                const Stereo out = x + (processed - x) * k[j];
                out.toPair (curved + 2 * j);
            };

            // The top low-pass and the tilt's low shelf share four-lane steps a sample apart:
            // the low-pass takes sample i in the first two lanes while the shelf takes sample
            // i - 1, the low-pass's previous output, in the other two.
            stepNext (0);
            Stereo top = topLowPass.process (Stereo::fromPair (shaped), flush);
            StereoBiquad both = StereoBiquad::stacked (topLowPass, tiltLow);

            for (int i = 1; i < count; ++i)
            {
                stepNext (i);
                redesignFor (i - 1, both);
                top = both.process (Stereo::pair (Stereo::fromPair (shaped + 2 * i), top), flush);
                finish (i - 1, top.upperPair());
            }

            // The shelf's last sample alone.
            redesignFor (count - 1, both);
            topLowPass = both.lowerHalf();
            tiltLow = both.upperHalf();
            finish (count - 1, tiltLow.process (top, flush));

            return clearOfFlush (topLowPass, tiltLow, tiltHigh);
        };

        stepped = nextCount > 0 && ! (drive.isSettled() && bias.isSettled() && tone.isSettled() && mix.isSettled());
        steppedDriveMoved = false;
        steppedOffsetMoved = false;

        if (stepped)
        {
            left.toneWatch.run ([&, nextChunk = chunk + 1] (auto flush) noexcept
            {
                return tonePass (flush, [&] (int i) noexcept
                {
                    if (i < nextCount)
                        stepControls (toneChunks[nextChunk % 2], mixChunks[nextChunk % 2], i, steppedDriveMoved, steppedOffsetMoved);
                });
            }, topLowPass, tiltLow, tiltHigh, lastTone, drive, bias, tone, mix, driveCache, steppedDriveMoved, steppedOffsetMoved);
        }
        else
        {
            left.toneWatch.run ([&] (auto flush) noexcept { return tonePass (flush, [] (int) noexcept {}); },
                                topLowPass, tiltLow, tiltHigh, lastTone);
        }

        deinterleave (curved, l, r, count);
    }

    dcBlock.storeState (left.dcBlock, right.dcBlock);
    topLowPass.storeState (left.topLowPass, right.topLowPass);
    tiltLow.storeState (left.tiltLow, right.tiltLow);
    tiltHigh.storeState (left.tiltHigh, right.tiltHigh);
    left.envelope = envelope.left();
    right.envelope = envelope.right();
    left.glow = glow.left();
    right.glow = glow.right();

    // Both stages' controls: the right stage's followed the left one's sample for sample.
    for (auto* stage : { &left, &right })
    {
        stage->driveSmoother = drive;
        stage->biasSmoother = bias;
        stage->toneSmoother = tone;
        stage->mixSmoother = mix;
        stage->lastTone = lastTone;
        stage->driveCache = driveCache;
    }

    right.tiltLow.copyCoefficientsFrom (left.tiltLow);
    right.tiltHigh.copyCoefficientsFrom (left.tiltHigh);
}
} // namespace bv
