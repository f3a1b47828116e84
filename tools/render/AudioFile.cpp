/*
 * Reads and writes audio through libsndfile for the render tool. outputFormats is a fixed table
 * that outputFormatFor searches, by --format name or by the output's extension, and that
 * outputFormatNames joins for messages. AudioFileReader::open scans libsndfile's log straight
 * after opening for a header that promises more sample bytes than exist. read counts frames so
 * that damage can compare them with the header's stated length, which makes damage meaningful only
 * after a full pass. AudioFileWriter::create checks the encoding with libsndfile before anything
 * is opened, then sets downgrade, clipping and metadata before any sample is written; close
 * flushes and reports failure.
 */
#include "AudioFile.h"

#include <cstring>

namespace
{
/** The kinds of text tag carried from input to output where both formats hold them. */
constexpr int carriedStrings[] = { SF_STR_TITLE, SF_STR_ARTIST, SF_STR_ALBUM, SF_STR_COPYRIGHT, SF_STR_COMMENT,
                                   SF_STR_DATE, SF_STR_TRACKNUMBER, SF_STR_GENRE };

/** libsndfile logs "data : 192000 (should be 96000)" when a WAV header promises more sample bytes
    than the file holds, and then reads what there is: a copy cut short, which must not be rendered
    as if it were the whole mix. */
juce::String headerDamageIn (SNDFILE* file, const juce::File& source)
{
    // Zero-filled, so a log libsndfile leaves untouched reads as an empty string and yields no
    // lines.
    char log[8192] {};
    sf_command (file, SFC_GET_LOG_INFO, log, (int) sizeof (log));

    for (const auto& line : juce::StringArray::fromLines (juce::String::fromUTF8 (log)))
    {
        const auto trimmed = line.trim();

        // Matches the line for WAV's data chunk and AIFF's SSND chunk; for "data : 192000 (should
        // be 96000)", promised is 192000 and held is 96000.
        if ((trimmed.startsWith ("data") || trimmed.startsWith ("SSND")) && trimmed.contains ("(should be"))
        {
            // The figure after the first colon; getLargeIntValue reads the leading digits and
            // stops at the space before "(should be".
            const auto promised = trimmed.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
            const auto held = trimmed.fromFirstOccurrenceOf ("(should be", false, false).getLargeIntValue();

            // Only a shortfall is reported; a line where held is not smaller is passed over and
            // the scan goes on.
            if (held < promised)
                return source.getFileName() + " is cut short: its header promises " + juce::String (promised)
                     + " bytes of samples but the file holds " + juce::String (held) + " (an incomplete copy?)";
        }
    }

    // Empty means the header showed no shortfall.
    return {};
}

int pcmEncoding (int bits)
{
    // Any width other than 16 becomes 24-bit PCM; 32 never arrives here, because create picks the
    // float encoding for it.
    return bits == 16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24;
}
} // namespace

// Built once on first call and shared by every caller. Lossy entries carry 0 as floatEncoding
// because create uses only their container.
const std::vector<OutputFormat>& outputFormats()
{
    // WAV is written as RF64 that falls back to plain WAV below 4 GB, so a long render never wraps
    // WAV's 32-bit sizes.
    static const std::vector<OutputFormat> formats {
        { "wav", ".wav", SF_FORMAT_RF64, SF_FORMAT_FLOAT, false },
        { "w64", ".w64", SF_FORMAT_W64, SF_FORMAT_FLOAT, false },
        { "rf64", ".rf64", SF_FORMAT_RF64, SF_FORMAT_FLOAT, false },
        { "aiff", ".aiff", SF_FORMAT_AIFF, SF_FORMAT_FLOAT, false },
        { "flac", ".flac", SF_FORMAT_FLAC, 0, false },
        { "ogg", ".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0, true },
        { "opus", ".opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 0, true },
        { "mp3", ".mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 0, true },
    };

    return formats;
}

juce::String outputFormatNames()
{
    juce::StringArray names;

    for (const auto& f : outputFormats())
        names.add (f.name);

    return names.joinIntoString (", ");
}

std::optional<OutputFormat> outputFormatFor (const juce::File& output, const juce::String& formatName)
{
    const auto extension = output.getFileExtension().toLowerCase();

    for (const auto& f : outputFormats())
    {
        // A given name decides alone and the extension is ignored; otherwise the lowercased
        // extension must match, with .wave, .aif and .oga also accepted for wav, aiff and ogg. For
        // example, "mix.AIF" gives ".aif" and returns aiff, and ".wav" stops at the wav entry
        // before the rf64 one.
        const bool named = formatName.isNotEmpty() ? formatName.equalsIgnoreCase (f.name)
                                                   : extension == f.extension
                                                         || (extension == ".wave" && juce::String (f.name) == "wav")
                                                         || (extension == ".aif" && juce::String (f.name) == "aiff")
                                                         || (extension == ".oga" && juce::String (f.name) == "ogg");
        if (named)
            return f;
    }

    // Also the answer for an empty name paired with an empty or unknown extension, which lets a
    // caller test a name alone by passing an empty File.
    return std::nullopt;
}

//==============================================================================
AudioFileReader::AudioFileReader (SNDFILE* opened, const SF_INFO& openedInfo, juce::String damage)
    : file (opened), info (openedInfo), headerDamage (std::move (damage))
{
}

std::unique_ptr<AudioFileReader> AudioFileReader::open (const juce::File& source, juce::String& error)
{
    SF_INFO info {};
    auto* opened = sf_open (source.getFullPathName().toRawUTF8(), SFM_READ, &info);

    if (opened == nullptr)
    {
        // With a null handle, sf_strerror reports why the last open failed.
        error = "cannot read " + source.getFullPathName() + ": " + juce::String::fromUTF8 (sf_strerror (nullptr));
        return nullptr;
    }

    auto damage = headerDamageIn (opened, source);
    // Plain new, because the constructor is private and std::make_unique could not reach it.
    return std::unique_ptr<AudioFileReader> (new AudioFileReader (opened, info, damage));
}

FileMetadata AudioFileReader::metadata() const
{
    FileMetadata m;

    // Empty tags are skipped as well as missing ones, so the writer is never given an empty string
    // to set.
    for (auto kind : carriedStrings)
        if (const auto* text = sf_get_string (file.get(), kind); text != nullptr && *text != 0)
            m.strings.emplace_back (kind, juce::String::fromUTF8 (text));

    SF_BROADCAST_INFO broadcast {};

    // Kept only when libsndfile reports a bext chunk; otherwise broadcast stays empty and the
    // writer adds none.
    if (sf_command (file.get(), SFC_GET_BROADCAST_INFO, &broadcast, (int) sizeof (broadcast)) == SF_TRUE)
        m.broadcast = broadcast;

    return m;
}

bool AudioFileReader::rewind()
{
    // Reset so that damage compares only the latest pass with the stated length.
    framesRead = 0;
    return sf_seek (file.get(), 0, SEEK_SET) == 0;
}

int AudioFileReader::read (float* interleaved, int frames)
{
    // A negative count from libsndfile is clamped to zero, both in the running total and in the
    // result.
    const auto got = (int) sf_readf_float (file.get(), interleaved, frames);
    framesRead += juce::jmax (0, got);
    return juce::jmax (0, got);
}

juce::String AudioFileReader::damage() const
{
    // Header damage takes precedence, then a library error, then a short read.
    if (headerDamage.isNotEmpty())
        return headerDamage;

    if (sf_error (file.get()) != SF_ERR_NO_ERROR)
        return "the file is damaged: " + juce::String::fromUTF8 (sf_strerror (file.get()));

    // Skipped when the header gives no frame count. Example: 96000 frames stated and a pass that
    // stopped at 48000 gives "ended after 48000 of its 96000".
    if (info.frames > 0 && framesRead < info.frames)
        return "the file ended after " + juce::String (framesRead) + " of its " + juce::String (info.frames)
             + " samples per channel (an incomplete copy?)";

    return {};
}

//==============================================================================
std::unique_ptr<AudioFileWriter> AudioFileWriter::create (const juce::File& target, const OutputFormat& format, int channels,
                                                          double sampleRate, int bits, const FileMetadata& metadata,
                                                          juce::String& error)
{
    SF_INFO info {};
    info.channels = channels;
    // Rounded to whole hertz, e.g. 44100.4 becomes 44100.
    info.samplerate = juce::roundToInt (sampleRate);
    // Lossy formats get their container flags alone; the others add the float encoding when bits
    // is 32 and PCM otherwise.
    info.format = format.lossy ? format.container
                               : format.container | (bits == 32 ? format.floatEncoding : pcmEncoding (bits));

    // In the table only flac reaches this, being lossless with floatEncoding 0; it is refused
    // before any file is opened.
    if (! format.lossy && bits == 32 && format.floatEncoding == 0)
    {
        error = juce::String (format.name).toUpperCase() + " holds 16 or 24 bits, not 32-bit float: use --bits 16 or 24";
        return nullptr;
    }

    // Rejects the rate and channel combination before the target exists, so a refusal leaves
    // nothing on disk.
    if (sf_format_check (&info) == SF_FALSE)
    {
        error = "this system's libsndfile cannot write " + juce::String (format.name).toUpperCase() + " at "
              + juce::String (info.samplerate) + " Hz with " + juce::String (channels) + " channel(s)";
        return nullptr;
    }

    auto* opened = sf_open (target.getFullPathName().toRawUTF8(), SFM_WRITE, &info);

    if (opened == nullptr)
    {
        error = "cannot write " + target.getFullPathName() + ": " + juce::String::fromUTF8 (sf_strerror (nullptr));
        return nullptr;
    }

    // Only the wav entry gets the downgrade, making it plain WAV below 4 GB; the rf64 entry, with
    // the same container, does not.
    if ((format.container & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64 && juce::String (format.name) == "wav")
        sf_command (opened, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);

    // Integers arrive left-justified in 32 bits and go in as they are; floats are not clipped.
    sf_command (opened, SFC_SET_CLIPPING, nullptr, SF_FALSE);

    if (metadata.broadcast.has_value())
    {
        // Copied into a local, because sf_command takes a non-const pointer.
        auto broadcast = *metadata.broadcast;
        sf_command (opened, SFC_SET_BROADCAST_INFO, &broadcast, (int) sizeof (broadcast)); // where the format has a bext chunk
    }

    // sf_set_string's result is ignored, so a tag the format cannot hold is dropped and creation
    // still succeeds.
    for (const auto& [kind, text] : metadata.strings)
        sf_set_string (opened, kind, text.toRawUTF8()); // where the format holds that tag

    return std::unique_ptr<AudioFileWriter> (new AudioFileWriter (opened));
}

bool AudioFileWriter::write (const float* interleaved, int frames)
{
    // Anything short of all the frames counts as failure.
    return sf_writef_float (file.get(), interleaved, frames) == frames;
}

bool AudioFileWriter::write (const int* interleaved, int frames)
{
    return sf_writef_int (file.get(), interleaved, frames) == frames;
}

bool AudioFileWriter::close()
{
    // A writer that is already closed returns true, so close can be called twice.
    if (file == nullptr)
        return true;

    sf_write_sync (file.get());
    // release() hands the handle to sf_close, so the deleter does not close it again.
    const auto status = sf_close (file.release());
    return status == 0;
}
