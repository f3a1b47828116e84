#include "Renderer.h"

#include "engine/FactoryPresets.h"
#include "engine/Parameters.h"
#include "engine/PluginProcessor.h"
#include "text/NumberText.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <csignal>
#include <filesystem>

namespace
{
volatile std::sig_atomic_t stopSignal = 0;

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
        const double steps = std::ldexp (1.0, bits - 1);
        const double largest = steps - 1.0, smallest = -steps;
        const double scaled = (double) x * steps;

        if (std::round (scaled) > largest || std::round (scaled) < smallest)
            ++clipped;

        const double noise = dither ? (double) random.nextFloat() - (double) random.nextFloat() : 0.0;
        const double step = juce::jlimit (smallest, largest, std::floor (scaled + noise + 0.5));

        into = (int) step * (1 << (32 - bits)); // left-justified, as JUCE's writers take integers
        return (float) (step / steps);
    }

    juce::int64 clipped = 0;

private:
    int bits;
    bool dither;
    juce::Random random { 0x5eed }; // the same file renders the same bits every time
};

bool isSameFile (const juce::File& a, const juce::File& b)
{
    if (a == b)
        return true;

    std::error_code error;
    return a.exists() && b.exists()
        && std::filesystem::equivalent (a.getFullPathName().toStdString(), b.getFullPathName().toStdString(), error);
}

int presetIndexFor (const juce::String& text)
{
    const auto& presets = factoryPresets();

    if (text.containsOnly ("0123456789"))
    {
        const auto index = text.getIntValue();
        return juce::isPositiveAndBelow (index, (int) presets.size()) && text.length() < 4 ? index : -1;
    }

    for (size_t i = 0; i < presets.size(); ++i)
        if (text.equalsIgnoreCase (presets[i].name))
            return (int) i;

    return -1;
}

bool takesWholeNumbers (const juce::RangedAudioParameter& parameter)
{
    return dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr
        || dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr;
}

juce::String applySettings (BrevaneProcessor& processor, const RenderOptions& options, juce::StringArray& notes)
{
    if (options.preset.isNotEmpty())
    {
        const auto index = presetIndexFor (options.preset);

        if (index < 0)
            return "unknown preset '" + options.preset + "' (see --list-presets)";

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

        if (*value < range.start || *value > range.end)
            return "value " + text + " for '" + id + "' is out of range (" + juce::String (range.start) + " to "
                 + juce::String (range.end) + ")";

        if (takesWholeNumbers (*parameter) && *value != std::floor (*value))
            return "value " + text + " for '" + id + "' must be a whole number (see --list-params)";

        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) *value));
    }

    if (bv::isSwitchOn (processor.apvts.getRawParameterValue (bv::ParamIDs::phoneCheck)->load()) && ! options.allowAudition)
        return "phoneCheck=1 writes the phone-speaker audition (AUDITION ONLY on the faceplate) into the file; "
               "add --allow-audition to render it anyway";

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

    return 24;
}

/** The input's broadcast-wave fields (description, originator, time reference…) and its INFO tags
    (title, artist, ISRC…), which a WAV output can hold; loop and cue chunks are not carried over. */
juce::StringPairArray carriedMetadata (const juce::AudioFormatReader& reader)
{
    juce::StringPairArray carried;
    const auto& values = reader.metadataValues;

    for (int i = 0; i < values.size(); ++i)
    {
        const auto key = values.getAllKeys()[i];
        const bool infoTag = key.length() == 4 && key.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");

        if (key.startsWith ("bwav ") || infoTag)
            carried.set (key, values.getAllValues()[i]);
    }

    return carried;
}

juce::String checkFiles (const RenderOptions& options)
{
    const auto& in = options.input;
    const auto& out = options.output;

    if (! in.exists())
        return "input file not found: " + in.getFullPathName();

    if (in.isDirectory())
        return "input is a folder, not an audio file: " + in.getFullPathName();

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

juce::String renderFile (const RenderOptions& options, const std::function<void (double)>& progress,
                         RenderSummary& summary)
{
    if (auto error = checkFiles (options); error.isNotEmpty())
        return error;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (options.input));

    if (reader == nullptr)
        return "cannot read " + options.input.getFullPathName() + ": not a readable " + formats.getWildcardForAllFormats()
             + " audio file";

    const auto numChannels = (int) reader->numChannels;

    if (numChannels != 1 && numChannels != 2)
        return options.input.getFileName() + " has " + juce::String (numChannels)
             + " channels; Brevane renders mono and stereo files only";

    if (reader->sampleRate <= 0.0 || reader->lengthInSamples < 0)
        return "cannot read " + options.input.getFullPathName() + ": the file's header is damaged";

    const auto sampleRate = reader->sampleRate;
    const auto blockSize = options.blockSize;
    const auto channelSet = juce::AudioChannelSet::canonicalChannelSet (numChannels);

    BrevaneProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet);
    layout.outputBuses.add (channelSet);
    processor.setBusesLayout (layout);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.setNonRealtime (true);

    if (auto error = applySettings (processor, options, summary.notes); error.isNotEmpty())
        return error;

    processor.prepareToPlay (sampleRate, blockSize);

    juce::TemporaryFile temporary (options.output);
    auto stream = temporary.getFile().createOutputStream();

    if (stream == nullptr)
        return "cannot write to " + options.output.getParentDirectory().getFullPathName() + " (is the folder writable?)";

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bitsFor (options.format),
                           carriedMetadata (*reader), 0));

    if (writer == nullptr)
        return "cannot create a WAV writer for " + options.output.getFullPathName();

    stream.release(); // now owned by the writer

    const auto latency = processor.getLatencySamples();
    const auto tail = (juce::int64) std::ceil (processor.getTailLengthSeconds() * sampleRate);
    const auto inputLength = reader->lengthInSamples;
    const auto totalToFeed = inputLength + latency + tail;

    LoudnessMeter inputMeter (numChannels, sampleRate), outputMeter (numChannels, sampleRate);
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    bool writeFailed = false;

    const auto bits = bitsFor (options.format);
    const bool integerFile = options.format != RenderOptions::SampleFormat::float32;
    Quantiser quantiser (bits, options.dither == RenderOptions::Dither::tpdf);
    juce::HeapBlock<int> integers ((size_t) (numChannels * blockSize));

    // The samples as the file will hold them, so that what is measured is what was written.
    const auto writeBlock = [&] (int start, int count)
    {
        if (! integerFile)
            return writer->writeFromAudioSampleBuffer (buffer, start, count);

        const int* channels[3] = {};

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* samples = buffer.getWritePointer (ch, start);
            auto* into = integers.get() + ch * blockSize;
            channels[ch] = into;

            for (int i = 0; i < count; ++i)
                samples[i] = quantiser.quantise (samples[i], into[i]);
        }

        return writer->write (channels, count);
    };

    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (juce::int64 fed = 0; fed < totalToFeed; fed += blockSize)
    {
        // The temporary file goes with `temporary` on the way out.
        if (stopSignal != 0)
            return "interrupted; no file was written";

        const auto n = (int) std::min<juce::int64> (blockSize, totalToFeed - fed);
        const auto fromInput = (int) juce::jlimit<juce::int64> (0, n, inputLength - fed);

        buffer.setSize (numChannels, n, false, false, true);
        buffer.clear();

        if (fromInput > 0)
        {
            reader->read (&buffer, 0, fromInput, fed, true, numChannels > 1);
            inputMeter.add (buffer, 0, fromInput);
        }

        processor.processBlock (buffer, midi);

        // The first `latency` samples out are the effect's delay, not the input's start.
        const auto skip = (int) juce::jlimit<juce::int64> (0, n, latency - fed);

        if (skip < n)
        {
            writeFailed = writeFailed || ! writeBlock (skip, n - skip);
            outputMeter.add (buffer, skip, n - skip);
            summary.outputSamples += n - skip;
        }

        if (progress)
            progress ((double) (fed + n) / (double) totalToFeed);
    }

    summary.processingSeconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    writer.reset(); // flushes and closes the file

    if (writeFailed)
        return "writing " + options.output.getFullPathName() + " failed (disk full?)";

    if (! temporary.overwriteTargetFileWithTemporary())
        return "cannot replace " + options.output.getFullPathName();

    summary.numChannels = numChannels;
    summary.sampleRate = sampleRate;
    summary.inputSamples = inputLength;
    summary.latencySamples = latency;
    summary.input = inputMeter.reading();
    summary.output = outputMeter.reading();
    summary.outputBits = bits;
    summary.clippedSamples = quantiser.clipped;
    return {};
}

void requestRenderStop (int signalNumber) noexcept
{
    stopSignal = signalNumber;
}

int renderStopSignal() noexcept
{
    return stopSignal;
}

void printPresets (std::ostream& out)
{
    const auto& presets = factoryPresets();

    for (size_t i = 0; i < presets.size(); ++i)
        out << (juce::String (i).paddedLeft (' ', 2) + "  " + juce::String (presets[i].category).paddedRight (' ', 12)
                + "  " + presets[i].name).toStdString() << "\n";
}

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
        const auto defaultValue = range.convertFrom0to1 (parameter->getDefaultValue());
        const auto textAt = [parameter] (float normalised) { return parameter->getText (normalised, 64); };

        juce::String values;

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
