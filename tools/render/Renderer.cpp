/*
 * Renders one audio file through the Brevane effect and measures the result, or lists the batch's
 * input/output pairs and prints the preset, parameter and target tables. renderFile checks the
 * paths, opens the reader and runs a render-pass lambda. Each pass builds a fresh processor,
 * applies the preset and settings, feeds the whole input plus latency and tail, quantises, writes
 * to a temporary file and meters what was written. With a loudness target, reachTarget repeats the
 * pass with a corrected Output gain. Only after every pass succeeds does the temporary file
 * replace the output. Each render thread polls the shared stopSignal once per block.
 */
#include "Renderer.h"

#include "AudioFile.h"
#include "Spectrum.h"
#include "engine/FactoryPresets.h"
#include "engine/Parameters.h"
#include "engine/PluginProcessor.h"
#include "text/NumberText.h"

#include <atomic>
#include <cmath>
#include <filesystem>

namespace
{
// Set by a signal handler, read by every render thread: a lock-free atomic is safe for both.
std::atomic<int> stopSignal { 0 };
// A signal handler may only touch lock-free atomics, so the build fails on a platform where this
// one would need a lock.
static_assert (std::atomic<int>::is_always_lock_free);

/** The controls that only the TUBE + AIR mode hears. */
const char* const tubeOnlyParameters[] = { bv::ParamIDs::tubeDrive, bv::ParamIDs::tubeBias, bv::ParamIDs::tubeTone,
                                           bv::ParamIDs::tubeMix, bv::ParamIDs::depth };

/** Word-length reduction to a signed integer format: each sample is rounded to the nearest step,
    after triangular (TPDF) dither of one step either way when asked for, so the error is a steady
    noise free of the signal and of any offset; samples beyond full scale are clipped and counted. */
class Quantiser
{
public:
    Quantiser (int bitsToWrite, bool withDither) : bits (bitsToWrite), dither (withDither) {}

    /** The sample as the file holds it, scaled back to -1..1. */
    float quantise (float x, int& into)
    {
        // For 16 bits, steps is 32768, so the codes run from -32768 to 32767, and x = 0.5 scales
        // to 16384.
        const double steps = std::ldexp (1.0, bits - 1);
        const double largest = steps - 1.0, smallest = -steps;
        const double scaled = (double) x * steps;

        // Clipping is judged on the undithered value. A sample pushed past full scale only by the
        // dither is clamped below but not counted.
        if (std::round (scaled) > largest || std::round (scaled) < smallest)
            ++clipped;

        // The difference of two uniform values in [0, 1) is triangular over (-1, 1) with zero
        // mean, so it spreads one step either way around the sample.
        const double noise = dither ? (double) random.nextFloat() - (double) random.nextFloat() : 0.0;
        // floor(v + 0.5) rounds halves upward. The clamp keeps the code in range: x = 1.0 at 16
        // bits gives 32768, which is held at 32767 and counted above.
        const double step = juce::jlimit (smallest, largest, std::floor (scaled + noise + 0.5));

        // The multiplier is 2^(32 - bits). At 24 bits, code 100 becomes 25600, and at 16 bits the
        // extremes -32768 and 32767 still fit in an int.
        into = (int) step * (1 << (32 - bits)); // left-justified, as libsndfile's integer writer takes them
        // The value returned is the one the file will hold, so the caller meters the quantised
        // signal rather than the float it started from.
        return (float) (step / steps);
    }

    juce::int64 clipped = 0;

private:
    int bits;
    bool dither;
    // renderPass makes a new Quantiser for each pass, so every pass and every run draws the same
    // dither sequence.
    juce::Random random { 0x5eed }; // the same file renders the same bits every time
};

// Equal paths match at once. Otherwise both files must exist and std::filesystem must report them
// as one file, for example through a link. The error_code overload keeps a filesystem failure from
// throwing; it reads as not the same.
bool isSameFile (const juce::File& a, const juce::File& b)
{
    if (a == b)
        return true;

    std::error_code error;
    return a.exists() && b.exists()
        && std::filesystem::equivalent (a.getFullPathName().toStdString(), b.getFullPathName().toStdString(), error);
}

// Resolves a preset given as an index or a name, returning -1 when neither matches. Text made only
// of digits is always read as an index, so a preset whose name is all digits cannot be picked by
// name.
int presetIndexFor (const juce::String& text)
{
    const auto& presets = factoryPresets();

    if (text.containsOnly ("0123456789"))
    {
        const auto index = text.getIntValue();
        // The length limit of three characters rejects long digit strings before their value
        // matters. With ten presets, "3" and "03" give 3, while "12" gives -1.
        return juce::isPositiveAndBelow (index, (int) presets.size()) && text.length() < 4 ? index : -1;
    }

    // Names compare without regard to case, and the first match in list order wins.
    for (size_t i = 0; i < presets.size(); ++i)
        if (text.equalsIgnoreCase (presets[i].name))
            return (int) i;

    return -1;
}

// Choice and bool parameters accept only whole numbers, such as a choice index or 0 and 1, which
// is what --list-params prints for them.
bool takesWholeNumbers (const juce::RangedAudioParameter& parameter)
{
    return dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr
        || dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr;
}

// Returns the first error as text, or an empty string. Notes are only advisory and never fail the
// render. Each pass calls this on a fresh processor, so the result is the same every time.
juce::String applySettings (BrevaneProcessor& processor, const RenderOptions& options, juce::StringArray& notes)
{
    if (options.preset.isNotEmpty())
    {
        const auto index = presetIndexFor (options.preset);

        if (index < 0)
            return "unknown preset '" + options.preset + "' (see --list-presets)";

        // The preset goes first, so any --set value overrides it. When one ID is given twice, the
        // later value wins.
        processor.setCurrentProgram (index);
    }

    for (const auto& [id, text] : options.settings)
    {
        auto* parameter = processor.apvts.getParameter (id);

        if (parameter == nullptr)
            return "unknown parameter '" + id + "' (see --list-params)";

        const auto value = bv::parseFiniteNumber (text);

        if (! value.has_value())
            return "value '" + text + "' for '" + id + "' is not a number";

        const auto range = parameter->getNormalisableRange();

        // The range check uses the parameter's real units, before conversion to 0..1, so the
        // message can quote the same numbers the user typed.
        if (*value < range.start || *value > range.end)
            return "value " + text + " for '" + id + "' is out of range (" + juce::String (range.start) + " to "
                 + juce::String (range.end) + ")";

        if (takesWholeNumbers (*parameter) && *value != std::floor (*value))
            return "value " + text + " for '" + id + "' must be a whole number (see --list-params)";

        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) *value));
    }

    // This reads the value after the preset and the settings, so a preset that turns phoneCheck on
    // is refused as well.
    if (bv::isSwitchOn (processor.apvts.getRawParameterValue (bv::ParamIDs::phoneCheck)->load()) && ! options.allowAudition)
        return "phoneCheck=1 writes the phone-speaker audition (AUDITION ONLY on the faceplate) into the file; "
               "add --allow-audition to render it anyway";

    // A mode value below 0.5 is AIR, as the note says. contains() keeps a setting given twice from
    // being noted twice.
    if (processor.apvts.getRawParameterValue (bv::ParamIDs::mode)->load() < 0.5f)
        for (const auto& setting : options.settings)
            for (const auto* id : tubeOnlyParameters)
                if (setting.first == id && ! notes.contains (setting.first))
                    notes.add (setting.first + " has no effect in AIR mode (set mode=1 for TUBE + AIR)");

    return {};
}

int bitsFor (RenderOptions::SampleFormat format)
{
    switch (format)
    {
        case RenderOptions::SampleFormat::int16: return 16;
        case RenderOptions::SampleFormat::int24: return 24;
        case RenderOptions::SampleFormat::float32: return 32; // written as IEEE float
    }

    // Only reached for a value outside the enum; it falls back to 24 bits, the options' default.
    return 24;
}

/** The audio files a folder in a batch gives. */
const char* const readableAudioPattern = "*.wav;*.wave;*.aif;*.aiff;*.flac;*.ogg;*.oga;*.opus;*.mp3;*.w64;*.rf64";

// The target loop's limits: the output must land within 0.1 LU of the target, and no more than
// four renders are made.
constexpr double targetToleranceLu = 0.1;
constexpr int mostTargetPasses = 4;
constexpr double truePeakMarginDb = 0.1;  // aims under the limit: near the ceiling, peaks move less than the gain
constexpr double truePeakHeldWindowDb = 0.3; // peaks this close under the limit count as holding the gain back

using RenderPass = std::function<juce::String (std::optional<double>, bool, double, double)>;

/** Finds the output gain that lands the file on the target: render, measure, correct by the
    difference, until the loudness is within the tolerance (or the true-peak limit stops it). The
    ceiling bends the curve near full scale, which is why it is measured, not computed; two or
    three passes are usual. */
juce::String reachTarget (const RenderOptions& options, const RenderPass& renderPass, RenderSummary& summary)
{
    const auto target = *options.targetLufs;
    const auto limit = options.truePeakLimitDb;
    std::optional<double> gain;
    constexpr double lowestGain = -18.0, highestGain = 12.0;

    // Each pass takes a quarter of the progress range, so a target met on pass 2 leaves progress
    // at 0.5 rather than 1.
    for (int pass = 1;; ++pass)
    {
        const auto span = 1.0 / mostTargetPasses;

        // Pass 1 passes no gain, so Output stays as the preset and settings leave it. Later passes
        // set the corrected gain.
        if (auto error = renderPass (gain, pass == 1, (pass - 1) * span, span); error.isNotEmpty())
            return error;

        summary.passes = pass;
        const auto reached = summary.output.integratedLufs;

        // Silent output measures as non-finite, and no gain can fix that. The loop returns before
        // the target suffix is added.
        if (! std::isfinite (reached))
        {
            summary.targetMet = false;
            summary.targetResult = "missed: the output is silent";
            return {};
        }

        const auto loudnessError = target - reached;
        // A positive loudnessError means the output is too quiet. Without a limit, a headroom of
        // 1000 dB means the peaks never constrain the step.
        const auto headroom = limit.has_value() ? *limit - summary.output.truePeakDb : 1000.0;
        const bool peaksHold = headroom >= 0.0;

        if (std::abs (loudnessError) <= targetToleranceLu && peaksHold)
        {
            summary.targetMet = true;
            summary.targetResult = "on target";
            break;
        }

        // For a target of -14 LUFS, a reading of -16.5, a limit of -1 dBTP and a peak of -2.0, the
        // step is min(2.5, 1.0 - 0.1) = 0.9 dB. Peaks over the limit give a negative headroom and
        // so a step that lowers the gain. The gain is clamped to -18..+12 dB.
        const auto step = std::min (loudnessError, headroom - truePeakMarginDb);
        const auto next = juce::jlimit (lowestGain, highestGain, summary.outputGainDb + step);
        // The loop stops for the peaks only when the output is still too quiet and the peaks are
        // already within 0.3 dB of the limit. For example, a peak of -1.15 against a limit of -1
        // leaves 0.15 dB of headroom.
        const bool heldByPeaks = peaksHold && headroom <= truePeakHeldWindowDb && loudnessError > targetToleranceLu;

        // A gain change under 0.005 dB means the clamp has pinned the Output control. The
        // temporary file keeps the last pass, which was rendered at the current gain, not at
        // `next`.
        if (heldByPeaks || pass == mostTargetPasses || std::abs (next - summary.outputGainDb) < 0.005)
        {
            summary.targetMet = false;
            summary.targetResult = heldByPeaks ? "missed: held " + juce::String (loudnessError, 1) + " LU under by the true-peak limit"
                                 : ! peaksHold ? "missed: the true peak is over the limit"
                                 : std::abs (next - summary.outputGainDb) < 0.005 ? "missed: Output is at the end of its range"
                                                                                  : "missed after " + juce::String (pass) + " passes";
            break;
        }

        gain = next;
    }

    // This produces text such as "on target (-14.0 LUFS, -1.0 dBTP)".
    summary.targetResult << " (" << juce::String (target, 1) << " LUFS"
                         << (limit.has_value() ? ", " + juce::String (*limit, 1) + " dBTP" : juce::String()) << ")";
    return {};
}

// Returns the first problem found, or an empty string. Nothing here writes to disk.
juce::String checkFiles (const RenderOptions& options, const juce::File& in, const juce::File& out)
{
    if (! in.exists())
        return "input file not found: " + in.getFullPathName();

    if (in.isDirectory())
        return "input is a folder, not an audio file: " + in.getFullPathName();

    // This runs before the overwrite check, so --overwrite can never let the render replace its
    // own input.
    if (isSameFile (in, out))
        return "the output would overwrite the input (" + in.getFullPathName() + "); choose another output file";

    if (out.isDirectory())
        return "output is a folder: " + out.getFullPathName();

    if (! out.getParentDirectory().isDirectory())
        return "output folder does not exist: " + out.getParentDirectory().getFullPathName();

    if (out.exists() && ! options.overwrite)
        return out.getFullPathName() + " already exists; add --overwrite (or -y) to replace it";

    return {};
}
} // namespace

// The output file is only ever replaced by overwriteTargetFileWithTemporary at the end. Every
// earlier return destroys `temporary`, which removes the partly written file.
juce::String renderFile (const RenderOptions& options, const juce::File& inputFile, const juce::File& outputFile,
                         const std::function<void (double)>& progress, RenderSummary& summary)
{
    summary.inputFile = inputFile;
    summary.outputFile = outputFile;

    if (auto error = checkFiles (options, inputFile, outputFile); error.isNotEmpty())
        return error;

    const auto format = outputFormatFor (outputFile, options.formatName);

    if (! format.has_value())
        return "cannot tell the format of " + outputFile.getFileName();

    juce::String error;
    auto reader = AudioFileReader::open (inputFile, error);

    if (reader == nullptr)
        return error;

    const auto numChannels = reader->channels();

    if (numChannels != 1 && numChannels != 2)
        return inputFile.getFileName() + " has " + juce::String (numChannels)
             + " channels; Brevane renders mono and stereo files only";

    if (reader->sampleRate() <= 0.0 || reader->lengthInFrames() < 0)
        return "cannot read " + inputFile.getFullPathName() + ": the file's header is damaged";

    const auto sampleRate = reader->sampleRate();
    const auto blockSize = options.blockSize;
    const auto channelSet = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    // A lossy format is always given 32-bit float samples, whatever --bits asked for.
    const auto bits = format->lossy ? 32 : bitsFor (options.format);
    const bool integerFile = bits != 32;
    const auto metadata = reader->metadata();

    // The temporary file is created beside the output, and every pass writes it afresh.
    juce::TemporaryFile temporary (outputFile);
    const auto started = juce::Time::getMillisecondCounterHiRes();

    // One pass over the whole file at one output gain (nothing: as the settings leave it), written
    // to the temporary file and measured as written.
    const auto renderPass = [&] (std::optional<double> gainDb, bool firstPass, double progressFrom, double progressSpan) -> juce::String
    {
        // A new processor for each pass means each pass starts from the same filter state, preset
        // and settings. Only the Output gain differs between passes.
        BrevaneProcessor processor;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (channelSet);
        layout.outputBuses.add (channelSet);
        processor.setBusesLayout (layout);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.setNonRealtime (true);

        juce::StringArray notes;

        if (auto settingsError = applySettings (processor, options, notes); settingsError.isNotEmpty())
            return settingsError;

        auto* outputGain = processor.apvts.getParameter (bv::ParamIDs::outputGain);

        if (gainDb.has_value())
            outputGain->setValueNotifyingHost (outputGain->convertTo0to1 ((float) *gainDb));

        // The gain is read back from the parameter, so the summary holds the value the parameter
        // actually took after conversion, not the requested one.
        summary.outputGainDb = outputGain->convertFrom0to1 (outputGain->getValue());
        processor.prepareToPlay (sampleRate, blockSize);

        // Every pass reads the input from its start again.
        if (! reader->rewind())
            return "cannot read " + inputFile.getFullPathName() + " again";

        juce::String writeError;
        auto writer = AudioFileWriter::create (temporary.getFile(), *format, numChannels, sampleRate, bits, metadata, writeError);

        if (writer == nullptr)
            return writeError;

        const auto latency = processor.getLatencySamples();
        const auto tail = (juce::int64) std::ceil (processor.getTailLengthSeconds() * sampleRate);
        const auto inputLength = reader->lengthInFrames();
        // For example, 48000 input frames with a latency of 64 and a 0.5 s tail at 48 kHz give
        // 48000 + 64 + 24000 = 72064 frames fed. After the 64 latency frames are dropped, 72000
        // are written.
        const auto totalToFeed = inputLength + latency + tail;

        LoudnessMeter inputMeter (numChannels, sampleRate), outputMeter (numChannels, sampleRate);
        // The spectra are only drawn and written by the report, and cost as much as the effect.
        const bool analyseSpectra = options.reportImage != juce::File() || options.reportJson != juce::File();
        LongTermSpectrum inputSpectrum (sampleRate), outputSpectrum (sampleRate);
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        juce::HeapBlock<float> interleaved ((size_t) (numChannels * blockSize));
        juce::HeapBlock<int> integers ((size_t) (numChannels * blockSize));
        juce::MidiBuffer midi;
        Quantiser quantiser (bits, options.dither == RenderOptions::Dither::tpdf);
        bool writeFailed = false;
        juce::int64 written = 0;

        for (juce::int64 fed = 0; fed < totalToFeed; fed += blockSize)
        {
            // The temporary file goes with `temporary` on the way out.
            if (stopSignal.load() != 0)
                return "interrupted; no file was written";

            const auto n = (int) std::min<juce::int64> (blockSize, totalToFeed - fed);
            // Once the input runs out, wanted is 0 and the cleared buffer feeds silence to flush
            // the latency and the tail.
            const auto wanted = (int) juce::jlimit<juce::int64> (0, n, inputLength - fed);
            const auto got = wanted > 0 ? reader->read (interleaved.get(), wanted) : 0;

            buffer.setSize (numChannels, n, false, false, true);
            buffer.clear();

            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < got; ++i)
                    buffer.setSample (ch, i, interleaved[i * numChannels + ch]);

            // This break leaves the loop early; the reader's damage() text then turns the pass
            // into an error further down.
            if (got < wanted)
                break; // the input ended early: reported below, never padded with silence

            // The input is the same on every pass, so it is metered only once.
            if (firstPass && got > 0)
            {
                inputMeter.add (buffer, 0, got);

                if (analyseSpectra)
                    inputSpectrum.add (buffer, 0, got);
            }

            processor.processBlock (buffer, midi);

            // The first `latency` samples out are the effect's delay, not the input's start.
            const auto skip = (int) juce::jlimit<juce::int64> (0, n, latency - fed);
            const auto count = n - skip;

            if (count > 0)
            {
                // The samples as the file will hold them, so that what is measured is what was written.
                for (int ch = 0; ch < numChannels; ++ch)
                {
                    auto* samples = buffer.getWritePointer (ch, skip);

                    for (int i = 0; i < count; ++i)
                    {
                        // The quantised value is written back into the buffer, so both meters see
                        // the file's samples. For float files, `interleaved` is reused to hold the
                        // output, since its input has already been copied into the buffer.
                        if (integerFile)
                            samples[i] = quantiser.quantise (samples[i], integers[i * numChannels + ch]);
                        else
                            interleaved[i * numChannels + ch] = samples[i];
                    }
                }

                // A failed write does not stop the loop; it is remembered and reported after
                // close().
                const bool ok = integerFile ? writer->write (integers.get(), count) : writer->write (interleaved.get(), count);
                writeFailed = writeFailed || ! ok;
                outputMeter.add (buffer, skip, count);

                if (analyseSpectra)
                    outputSpectrum.add (buffer, skip, count);
                written += count;
            }

            if (progress)
                progress (progressFrom + progressSpan * (double) (fed + n) / (double) totalToFeed);
        }

        // close() is called even when a write has already failed.
        if (! writer->close() || writeFailed)
            return "writing " + outputFile.getFullPathName() + " failed (disk full?)";

        if (auto damage = reader->damage(); damage.isNotEmpty())
            return "cannot render " + inputFile.getFullPathName() + ": " + damage;

        // Input figures come from pass 1 only. Output figures are overwritten on each pass, so the
        // summary describes the last pass, which is the file that gets kept.
        if (firstPass)
        {
            summary.input = inputMeter.reading();
            summary.spectrumIn = inputSpectrum.bandLevelsDb();
            summary.shortTermIn = inputMeter.shortTermHistory();
            summary.inputSamples = inputLength;
            summary.latencySamples = latency;
        }

        summary.output = outputMeter.reading();
        summary.spectrumOut = outputSpectrum.bandLevelsDb();
        summary.shortTermOut = outputMeter.shortTermHistory();
        summary.outputSamples = written;
        summary.clippedSamples = quantiser.clipped;
        summary.notes = notes;
        return {};
    };

    // Without a target, there is one pass and it spans the whole progress range.
    if (! options.targetLufs.has_value())
    {
        if (auto passError = renderPass (std::nullopt, true, 0.0, 1.0); passError.isNotEmpty())
            return passError;
    }
    else if (auto targetError = reachTarget (options, renderPass, summary); targetError.isNotEmpty())
    {
        return targetError;
    }

    summary.processingSeconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    // This is the only place the real output file is touched, after every pass has succeeded.
    if (! temporary.overwriteTargetFileWithTemporary())
        return "cannot replace " + outputFile.getFullPathName();

    summary.numChannels = numChannels;
    summary.sampleRate = sampleRate;
    summary.outputBits = bits;
    return {};
}

// Folders give the audio files directly inside them, matched by extension. Files named on the
// command line are taken as they are. The pairs are listed in input order, and by path within each
// folder.
std::vector<std::pair<juce::File, juce::File>> batchRenders (const RenderOptions& options, juce::String& error)
{
    std::vector<std::pair<juce::File, juce::File>> renders;
    // Only the extension matters here. The dummy name makes an empty --format fall back to the
    // format a .wav name implies.
    const auto format = outputFormatFor (juce::File ("x.wav"), options.formatName);

    if (! options.outputFolder.isDirectory())
    {
        error = "output folder does not exist: " + options.outputFolder.getFullPathName();
        return {};
    }

    for (const auto& input : options.inputs)
    {
        juce::Array<juce::File> files;

        if (input.isDirectory())
            files = input.findChildFiles (juce::File::findFiles, false, readableAudioPattern);
        else
            files.add (input);

        // Sorting by path keeps the batch order the same from run to run.
        files.sort();

        for (const auto& file : files)
        {
            // The output keeps the input's name without its extension and takes the output
            // format's extension, so "take.flac" becomes "take.wav" when rendering to WAV.
            const auto output = options.outputFolder.getChildFile (file.getFileNameWithoutExtension() + format->extension);

            // Two inputs named alike ("a.wav", "a.flac") would write the same output, one over the other.
            for (const auto& [earlierInput, earlierOutput] : renders)
            {
                if (earlierOutput == output)
                {
                    error = earlierInput.getFileName() + " and " + file.getFileName() + " would both be written to "
                          + output.getFullPathName() + "; render them into different folders";
                    return {};
                }
            }

            renders.emplace_back (file, output);
        }
    }

    // Only the first input is named here, even when several inputs together gave no files.
    if (renders.empty() && error.isEmpty())
        error = "no audio files in " + options.inputs.front().getFullPathName();

    return renders;
}

// The signal number doubles as the stop flag: renderFile stops at its next block when the value is
// non-zero.
void requestRenderStop (int signalNumber) noexcept
{
    stopSignal.store (signalNumber);
}

// This is 0 until requestRenderStop is called. Renders poll the same value, and a caller can use
// it after the batch to report which signal stopped it.
int renderStopSignal() noexcept
{
    return stopSignal.load();
}

// Fixed-width columns: the name is padded to 11 characters, then the LUFS and dBTP values, then
// the description.
void printTargets (std::ostream& out)
{
    for (const auto& t : deliveryTargets())
        out << (juce::String (t.name).paddedRight (' ', 11) + juce::String (t.integratedLufs, 1).paddedLeft (' ', 6) + " LUFS  "
                + juce::String (t.truePeakDb, 1) + " dBTP  " + t.what).toStdString() << "\n";
}

// The index printed is the one presetIndexFor accepts for --preset.
void printPresets (std::ostream& out)
{
    const auto& presets = factoryPresets();

    for (size_t i = 0; i < presets.size(); ++i)
        out << (juce::String (i).paddedLeft (' ', 2) + "  " + juce::String (presets[i].category).paddedRight (' ', 12)
                + "  " + presets[i].name).toStdString() << "\n";
}

// A processor is built only to enumerate its parameters. Each row gives the ID that --set takes
// and its range in real units.
void printParameters (std::ostream& out)
{
    BrevaneProcessor processor;

    const auto row = [&out] (const juce::String& id, const juce::String& name, const juce::String& range,
                             const juce::String& defaultValue, const juce::String& values)
    {
        out << (id.paddedRight (' ', 16) + name.paddedRight (' ', 17) + range.paddedRight (' ', 16)
                + defaultValue.paddedRight (' ', 10) + values).toStdString() << "\n";
    };

    row ("ID", "NAME", "RANGE", "DEFAULT", "VALUE TEXTS");

    for (auto* base : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base);

        if (parameter == nullptr)
            continue;

        const auto range = parameter->getNormalisableRange();
        // getDefaultValue is normalised, so it is converted into the same units as the range
        // column.
        const auto defaultValue = range.convertFrom0to1 (parameter->getDefaultValue());
        const auto textAt = [parameter] (float normalised) { return parameter->getText (normalised, 64); };

        juce::String values;

        // Choices are listed as index = text, because a setting for a choice takes its index as a
        // whole number.
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        {
            for (int i = 0; i < choice->choices.size(); ++i)
                values << (i > 0 ? ", " : "") << i << " = " << choice->choices[i];
        }
        else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        {
            values << "0 = " << textAt (0.0f) << ", 1 = " << textAt (1.0f);
        }
        else
        {
            values << textAt (0.0f) << " .. " << textAt (1.0f) << " (default " << textAt (parameter->getDefaultValue()) << ")";
        }

        row (parameter->getParameterID(), parameter->getName (64),
             juce::String (range.start) + " .. " + juce::String (range.end), juce::String (defaultValue), values);
    }
}
