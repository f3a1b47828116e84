// A release feed as arbitrary text: parsing, validation and picking a release never crash,
// whatever is offered has a plain version and can be opened safely, and whatever would be written to
// the cache file reads back.

#include "update/Addresses.h"
#include "update/Feed.h"
#include "update/Release.h"
#include "update/UpdateFiles.h"
#include "update/Versions.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto feed = ovupdate::parseJsonBytes (data, size);

    if (! ovupdate::isJsonObject (feed))
        return 0;

    if (const auto written = ovupdate::jsonFileText (feed))
    {
        const auto bytes = written->toStdString();

        if (ovupdate::parseJsonBytes (bytes.data(), bytes.size()).isVoid())
            std::abort();
    }

    if (! ovupdate::isValidFeed (feed))
        return 0;

    for (const auto* product : { "brevane", "", "other" })
    {
        const auto release = ovupdate::releaseFromFeed (feed, product);

        if (ovupdate::isUsable (release))
        {
            if (! ovupdate::acceptableUrl (release.url) || ! ovupdate::isPlainVersion (release.version))
                std::abort();

            const auto launchable = ovupdate::launchableUrl (release.url);

            for (auto c : { '"', '`', '$', '\\', ' ', '\n' })
                if (launchable.containsChar ((juce::juce_wchar) c))
                    std::abort();
        }
    }

    return 0;
}
