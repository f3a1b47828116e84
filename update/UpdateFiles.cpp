#include "update/UpdateFiles.h"

#include "engine/NumberText.h"
#include "engine/Utf8.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace ovupdate
{
namespace
{
/** Both files are a few kilobytes; anything larger is not ours and is not read into memory. */
constexpr juce::int64 maxFileBytes = 2 * 1024 * 1024;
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
    static juce::InterProcessLock lock ("OrvelUpdatesState");
    return lock;
}

juce::var readJsonFile (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > maxFileBytes)
        return {};

    // The size is checked again while reading, since another program may grow the file meanwhile.
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return {};

    juce::MemoryBlock bytes;

    if (in.readIntoMemoryBlock (bytes, maxFileBytes + 1) > (size_t) maxFileBytes)
        return {};

    return parseJsonBytes (bytes.getData(), bytes.getSize());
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
        || ! bv::isWellFormedUtf8 (text, size))
        return {};

    juce::var parsed;

    if (juce::JSON::parse (juce::String::fromUTF8 (text, (int) size), parsed).failed())
        return {};

    return parsed;
}

bool writeJsonFile (const juce::File& file, const juce::var& value)
{
    return file.replaceWithText (juce::JSON::toString (value));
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

bool jsonFlag (const juce::var& value, bool fallback)
{
    if (value.isBool())
        return (bool) value;

    if (value.isInt() || value.isInt64() || value.isDouble())
        return (double) value != 0.0;

    if (value.isString())
    {
        const auto text = value.toString().trim();

        if (text.equalsIgnoreCase ("true") || text == "1")
            return true;

        if (text.equalsIgnoreCase ("false") || text == "0")
            return false;
    }

    return fallback;
}
} // namespace ovupdate
