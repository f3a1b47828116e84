/*
 * Reads one product's release out of a parsed release feed. releaseFromFeed checks the feed's
 * top-level shape, then looks up the product's entry and, inside it, this platform's entry. The
 * name, page, date, critical flag and notes come from the product entry. The version, address,
 * digest and size come from the platform entry. The assembled release is returned only when
 * isUsable accepts it, so every failure yields the empty Release.
 */
#include "update/Release.h"
#include "update/UpdateFiles.h"

#include "update/Addresses.h"
#include "update/Feed.h"
#include "update/Versions.h"

namespace ovupdate
{
namespace
{
/** The texts a feed shows are cut before anything measures or draws them: a feed could otherwise
    hand the faceplate megabytes of text to lay out on the message thread. The bounds are far above
    any real release's. */
constexpr int maxNameLength = 64;
constexpr int maxDateLength = 32;
constexpr int maxNoteLength = 300;
constexpr int maxNotes = 32;

juce::String cut (const juce::String& text, int maxLength)
{
    // Keeps the first maxLength characters, so a 70-character name comes back as its first 64.
    return text.length() > maxLength ? text.substring (0, maxLength) : text;
}

juce::StringArray notesFrom (const juce::var& value)
{
    juce::StringArray notes;

    if (auto* lines = value.getArray())
    {
        for (const auto& line : *lines)
        {
            // Counts kept notes only: empty lines are skipped without using up one of the 32
            // slots.
            if (notes.size() == maxNotes)
                break;

            // Cut before trimming, so leading spaces count toward the 300 characters, and a note
            // that is blank after trimming is dropped.
            const auto text = cut (line.toString(), maxNoteLength).trim();

            if (text.isNotEmpty())
                notes.add (text);
        }
    }

    return notes;
}
} // namespace

bool isUsable (const Release& release)
{
    return release.product.isNotEmpty()
        && isPlainVersion (release.version)
        && compareVersions (release.version, "0") > 0
        && acceptableUrl (release.url);
}

Release releaseFromFeed (const juce::var& feed, const juce::String& productId)
{
    if (! isValidFeed (feed) || productId.isEmpty())
        return {};

    const auto entry = feed.getProperty ("products", {}).getProperty (productId, {});

    if (! entry.isObject())
        return {};

    const auto platform = entry.getProperty (platformKey(), {});

    if (! platform.isObject())
        return {};

    Release r;
    r.product = productId;
    // A missing name falls back to the product id.
    r.name = cut (entry.getProperty ("name", productId).toString(), maxNameLength);

    const auto page = absolute (entry.getProperty ("page", {}).toString());
    // An address that cannot be opened clears only the page; the release itself stays usable.
    r.page = acceptableUrl (page) ? page : juce::String();

    r.date = cut (entry.getProperty ("date", {}).toString(), maxDateLength);
    r.critical = jsonFlag (entry.getProperty ("critical", false));
    r.notes = notesFrom (entry.getProperty ("notes", {}));

    r.version = platform.getProperty ("version", {}).toString().trim();
    r.url = absolute (platform.getProperty ("url", {}).toString().trim());
    // The digest is trimmed and lower-cased, so hex written in upper case reads the same.
    r.sha256 = platform.getProperty ("sha256", {}).toString().trim().toLowerCase();
    r.size = jsonWholeNumber (platform.getProperty ("size", 0), 0);

    // A missing or invalid version or address discards everything read above.
    return isUsable (r) ? r : Release();
}
} // namespace ovupdate
