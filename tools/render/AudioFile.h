#pragma once

// Audio files for brevane-render, read and written through libsndfile: WAV (RF64 beyond 4 GB),
// W64, AIFF, FLAC, Ogg Vorbis, Opus and MP3, with their tags and broadcast fields.

#include <juce_core/juce_core.h>

#include <sndfile.h>

#include <memory>
#include <optional>
#include <vector>

/** A file format brevane-render writes. */
struct OutputFormat
{
    const char* name;          // as --format takes it
    const char* extension;     // the usual file extension, with its dot
    int container;             // libsndfile's major format
    int floatEncoding;         // the encoding for --bits 32f, 0 when the format has none
    bool lossy;                // takes samples as they are: no word length, no dither
};

/** Every format brevane-render writes, in the order --help lists them. */
const std::vector<OutputFormat>& outputFormats();

/** The format named by --format, or else the one the output's extension stands for. */
std::optional<OutputFormat> outputFormatFor (const juce::File& output, const juce::String& formatName);

/** "wav, w64, rf64, aiff, flac, ogg, opus, mp3". */
juce::String outputFormatNames();

/** What an input carries besides its samples: text tags and, from broadcast WAV, the bext fields. */
struct FileMetadata
{
    std::vector<std::pair<int, juce::String>> strings; // libsndfile's SF_STR_… kinds
    std::optional<SF_BROADCAST_INFO> broadcast;
};

struct SndfileCloser
{
    void operator() (SNDFILE* file) const { sf_close (file); }
};

class AudioFileReader
{
public:
    /** The file opened for reading, or nothing with the reason in `error`. */
    static std::unique_ptr<AudioFileReader> open (const juce::File& file, juce::String& error);

    int channels() const { return info.channels; }
    double sampleRate() const { return info.samplerate; }
    juce::int64 lengthInFrames() const { return info.frames; }
    FileMetadata metadata() const;

    /** Back to the first sample, for another pass over the file. */
    bool rewind();

    /** Reads up to `frames` interleaved frames; returns how many came. */
    int read (float* interleaved, int frames);

    /** Why the samples cannot be trusted, empty when they can: a header that promises more than
        the file holds (a copy cut short), or a file that ended before its stated length. Known
        once the file has been read to its end. */
    juce::String damage() const;

private:
    explicit AudioFileReader (SNDFILE* opened, const SF_INFO& openedInfo, juce::String headerDamage);

    std::unique_ptr<SNDFILE, SndfileCloser> file;
    SF_INFO info;
    juce::String headerDamage;
    juce::int64 framesRead = 0;
};

class AudioFileWriter
{
public:
    /** The file created for writing, or nothing with the reason in `error`. `bits` is 16, 24 or 32
        (float); lossy formats ignore it. */
    static std::unique_ptr<AudioFileWriter> create (const juce::File& file, const OutputFormat& format, int channels,
                                                    double sampleRate, int bits, const FileMetadata& metadata,
                                                    juce::String& error);

    /** Interleaved samples: float for float and lossy files; integers (left-justified in 32 bits) for
        the others. */
    bool write (const float* interleaved, int frames);
    bool write (const int* interleaved, int frames);

    /** Writes what is buffered and closes the file; false when that failed. */
    bool close();

private:
    explicit AudioFileWriter (SNDFILE* opened) : file (opened) {}

    std::unique_ptr<SNDFILE, SndfileCloser> file;
};
