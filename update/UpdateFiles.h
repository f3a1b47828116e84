#pragma once

#include <juce_core/juce_core.h>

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

/** The one lock around every access to the update files, shared by all processes of the user.
    Within a process it does not exclude a second thread, which is why writes replace whole files. */
juce::InterProcessLock& fileLock();

/** Holds the update file lock for a scope. If the lock file cannot be created the access goes ahead
    without it: a lost race costs at most one repeated check, a refused access would cost the
    feature. */
struct ScopedFileLock
{
    ScopedFileLock() { fileLock().enter (-1); }
    ~ScopedFileLock() { fileLock().exit(); }

    JUCE_DECLARE_NON_COPYABLE (ScopedFileLock)
};

/** JSON text as downloaded or read from disk, parsed; void unless the bytes are UTF-8 (with or
    without a byte-order mark) and JSON. Bytes that are not UTF-8 are refused before parsing: the
    parser would read past the end of a truncated multi-byte character. */
juce::var parseJsonBytes (const void* data, size_t size);

/** The parsed content of a small JSON file, or void when it is missing, a folder, larger than the
    cap or not JSON. Call with the file lock held. */
juce::var readJsonFile (const juce::File& file);

/** Replaces the whole file with the value in JSON's multi-line layout. Call with the file lock held. */
bool writeJsonFile (const juce::File& file, const juce::var& value);

/** True for a JSON object. (juce::var::isObject also holds for arrays, which have no members to
    set.) */
inline bool isJsonObject (const juce::var& value) { return value.getDynamicObject() != nullptr; }

/** A whole number from a JSON value: integers as they are, finite numbers (also written as strings)
    within range truncated, anything else (other strings, infinities, absurd magnitudes) the fallback. (Converting an infinite or
    huge double to an integer is undefined, and JUCE's integer reading of strings overflows.) */
juce::int64 jsonWholeNumber (const juce::var& value, juce::int64 fallback);

/** A yes/no from a JSON value: booleans as they are, numbers true when not zero, the strings "true"
    and "1" true and "false" and "0" false, anything else the fallback. */
bool jsonFlag (const juce::var& value, bool fallback);

/** The state object (never void: an unreadable file gives an empty object). Takes the file lock. */
juce::var readState();
} // namespace ovupdate
