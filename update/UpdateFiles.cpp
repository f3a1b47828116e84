#include "update/UpdateFiles.h"

#include "text/NumberText.h"
#include "text/Utf8.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ovupdate
{
namespace
{
/** True when no array or object in the JSON text is nested deeper than maxJsonNesting. Brackets
    inside strings do not count. Only the nesting is looked at: the parser checks the rest. */
bool nestingWithinLimit (const char* text, size_t size)
{
    int depth = 0;
    bool inString = false;

    for (size_t i = 0; i < size; ++i)
    {
        const auto c = text[i];

        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maxJsonNesting)
                return false;
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }

    return true;
}
} // namespace

juce::File updatesFolder()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("ORVEL_UPDATE_DIR", {}).trim();

    // A relative path would depend on the host's working folder, so only absolute or
    // home-relative paths are taken.
    auto folder = (fromEnvironment.startsWithChar ('~') || fromEnvironment.startsWithChar ('/'))
                    ? juce::File (fromEnvironment)
                    : juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                       #if JUCE_MAC
                          .getChildFile ("Application Support")
                       #endif
                          .getChildFile ("Orvel")
                          .getChildFile ("Updates");

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder;
}

juce::InterProcessLock& fileLock()
{
    // The lock file lives in a folder every user shares; another user's process must never hold
    // this user's lock.
    static juce::InterProcessLock lock ("OrvelUpdatesState-" + juce::String ((juce::int64) getuid()));
    return lock;
}

std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, juce::int64 maxBytes)
{
    // Opened without blocking and checked on the open descriptor: a FIFO put in the file's place
    // would otherwise hold the reader (and the file lock) until something writes to it.
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return std::nullopt;

    std::optional<juce::MemoryBlock> result;
    struct stat info {};

    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && (juce::int64) info.st_size <= maxBytes)
    {
        // The size is checked again while reading, since another program may grow the file meanwhile.
        juce::MemoryBlock bytes;
        constexpr size_t chunkBytes = 65536;
        char chunk[chunkBytes];
        bool failed = false;

        for (;;)
        {
            const auto got = ::read (fd, chunk, chunkBytes);

            if (got == 0)
                break;

            if (got < 0 || (juce::int64) (bytes.getSize() + (size_t) got) > maxBytes)
            {
                failed = true;
                break;
            }

            bytes.append (chunk, (size_t) got);
        }

        if (! failed)
            result = std::move (bytes);
    }

    ::close (fd);
    return result;
}

juce::var readJsonFile (const juce::File& file)
{
    const auto bytes = readRegularFile (file, maxFileBytes);

    if (! bytes.has_value())
        return {};

    return parseJsonBytes (bytes->getData(), bytes->getSize());
}

juce::var parseJsonBytes (const void* data, size_t size)
{
    auto* text = static_cast<const char*> (data);
    constexpr unsigned char byteOrderMark[] = { 0xef, 0xbb, 0xbf };

    if (size >= 3 && std::memcmp (text, byteOrderMark, 3) == 0)
    {
        text += 3;
        size -= 3;
    }

    if (size > (size_t) std::numeric_limits<int>::max()
        || ! bv::isWellFormedUtf8 (text, size)
        || ! nestingWithinLimit (text, size))
        return {};

    juce::var parsed;

    if (juce::JSON::parse (juce::String::fromUTF8 (text, (int) size), parsed).failed())
        return {};

    return parsed;
}

std::optional<juce::String> jsonFileText (const juce::var& value)
{
    // One line: JUCE's multi-line layout indents every level, which can grow a file past the read
    // cap, and a file that reads as empty would reset both download limits.
    const auto text = juce::JSON::toString (value, true);
    const auto size = text.getNumBytesAsUTF8();

    if ((juce::int64) size > maxFileBytes || ! nestingWithinLimit (text.toRawUTF8(), size))
        return std::nullopt;

    return text;
}

bool writeJsonFile (const juce::File& file, const juce::var& value)
{
    const auto text = jsonFileText (value);
    return text.has_value() && file.replaceWithText (*text);
}

juce::var readState()
{
    juce::var state;

    {
        const ScopedFileLock lock;
        state = readJsonFile (updatesFolder().getChildFile (stateFileName));
    }

    return isJsonObject (state) ? state : juce::var (new juce::DynamicObject());
}
juce::int64 jsonWholeNumber (const juce::var& value, juce::int64 fallback)
{
    if (value.isInt() || value.isInt64())
        return (juce::int64) value;

    std::optional<double> number;

    if (value.isDouble())
        number = (double) value;
    else if (value.isString())
        number = bv::parseFiniteNumber (value.toString());

    constexpr double largestExact = 9.0e18; // inside the int64 range with room to spare

    if (number.has_value() && std::isfinite (*number) && std::abs (*number) < largestExact)
        return (juce::int64) *number;

    return fallback;
}

bool jsonFlag (const juce::var& value)
{
    if (value.isBool())
        return (bool) value;

    if (value.isInt() || value.isInt64() || value.isDouble())
        return (double) value != 0.0;

    return value.isString() && bv::isOnText (value.toString());
}
} // namespace ovupdate
