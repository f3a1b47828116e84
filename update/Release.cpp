#include "update/Release.h"
#include "update/UpdateFiles.h"

#include "update/Addresses.h"
#include "update/Feed.h"
#include "update/Versions.h"

namespace ovupdate
{
namespace
{
juce::StringArray notesFrom (const juce::var& value)
{
    juce::StringArray notes;

    if (auto* lines = value.getArray())
    {
        for (const auto& line : *lines)
        {
            const auto text = line.toString().trim();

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
        && release.version.isNotEmpty()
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
    r.name = entry.getProperty ("name", productId).toString();

    const auto page = absolute (entry.getProperty ("page", {}).toString());
    r.page = acceptableUrl (page) ? page : juce::String();

    r.date = entry.getProperty ("date", {}).toString();
    r.critical = jsonFlag (entry.getProperty ("critical", false), false);
    r.notes = notesFrom (entry.getProperty ("notes", {}));

    r.version = platform.getProperty ("version", {}).toString().trim();
    r.url = absolute (platform.getProperty ("url", {}).toString().trim());
    r.sha256 = platform.getProperty ("sha256", {}).toString().trim().toLowerCase();
    r.size = jsonWholeNumber (platform.getProperty ("size", 0), 0);

    return isUsable (r) ? r : Release();
}
} // namespace ovupdate
