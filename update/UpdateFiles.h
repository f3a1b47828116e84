#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace ovupdate
{
/** The user's choices ("enabled", "skipped"). */
inline const char* const stateFileName = "state.json";

/** The last downloaded feed with its download and attempt times, shared by every process. */
inline const char* const feedFileName = "feed.json";

/** The folder of the update files, resolved anew at every call and created when missing:
    "ORVEL_UPDATE_DIR" when it holds an absolute or home-relative path, otherwise "Orvel/Updates"
    in the user's application-data folder ("Application Support" on macOS, the XDG config
    folder on Linux). */
juce::File updatesFolder();

/** The one lock around every access to the update files, shared by all processes of the user
    (and by no other user's: its name carries the user id). Within a process it does not exclude a
    second thread, which is why writes replace whole files. */
juce::InterProcessLock& fileLock();

/** How long an access waits for another process to let go of the lock. */
inline constexpr int fileLockWaitMs = 500;

/** Holds the update file lock for a scope. If the lock cannot be had within a short wait (its lock
    file cannot be created, or a stopped process holds it) the access goes ahead without it: a lost
    race costs at most one repeated check, a refused or endless wait would cost the feature or
    freeze the editor. */
struct ScopedFileLock
{
    ScopedFileLock() : held (fileLock().enter (fileLockWaitMs)) {}
    ~ScopedFileLock()
    {
        if (held)
            fileLock().exit();
    }

    const bool held;

    JUCE_DECLARE_NON_COPYABLE (ScopedFileLock)
};

/** The deepest nesting of arrays and objects read or written. A feed is four levels deep and the
    state file two; JUCE's reader recurses once per level, so a file of nothing but brackets would
    overflow the stack long before any size cap stopped it. */
inline constexpr int maxJsonNesting = 16;

/** Both files are a few kilobytes; anything larger is not ours and is not read into memory. */
inline constexpr juce::int64 maxFileBytes = 2 * 1024 * 1024;

/** The bytes of a regular file of at most maxBytes, or nothing when it is missing, larger, not a
    regular file (a folder, a FIFO that would block the reader, a device) or unreadable. */
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, juce::int64 maxBytes);

/** JSON text as downloaded or read from disk, parsed; void unless the bytes are UTF-8 (with or
    without a byte-order mark), nested at most maxJsonNesting deep, and JSON. Bytes that are not
    UTF-8 are refused before parsing: the parser would read past the end of a truncated multi-byte
    character. */
juce::var parseJsonBytes (const void* data, size_t size);

/** The parsed content of a small JSON file, or void when it is missing, not a regular file, larger
    than maxFileBytes or not JSON (see parseJsonBytes). Call with the file lock held. */
juce::var readJsonFile (const juce::File& file);

/** The value as JSON on one line, as a file holds it, or nothing when readJsonFile would refuse
    that text (larger than maxFileBytes or nested too deep). */
std::optional<juce::String> jsonFileText (const juce::var& value);

/** Replaces the whole file with jsonFileText of the value. A value without one is not written and
    false is returned, as for a failed write: the file is never replaced by one that reads as empty.
    Call with the file lock held. */
bool writeJsonFile (const juce::File& file, const juce::var& value);

/** True for a JSON object. (juce::var::isObject also holds for arrays, which have no members to
    set.) */
inline bool isJsonObject (const juce::var& value) { return value.getDynamicObject() != nullptr; }

/** A whole number from a JSON value: integers as they are, finite numbers (also written as strings)
    within range truncated, anything else (other strings, infinities, absurd magnitudes) the fallback. (Converting an infinite or
    huge double to an integer is undefined, and JUCE's integer reading of strings overflows.) */
juce::int64 jsonWholeNumber (const juce::var& value, juce::int64 fallback);

/** A yes/no from a JSON value, true only when it clearly says yes: true, a number other than zero,
    or a string that bv::isOnText reads as on. Everything else (false, null, "no", "off", other
    texts, arrays, objects) is no, so a user's opt-out never fails open. */
bool jsonFlag (const juce::var& value);

/** The state object (never void: an unreadable file gives an empty object). Takes the file lock. */
juce::var readState();
} // namespace ovupdate
