// A release feed as arbitrary text: parsing, validation and picking a release never crash, and
// whatever is offered can be opened safely.

#include "update/Addresses.h"
#include "update/Feed.h"
#include "update/Release.h"
#include "update/UpdateFiles.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto feed = ovupdate::parseJsonBytes (data, size);

    if (! ovupdate::isValidFeed (feed))
        return 0;

    for (const auto* product : { "brevane", "", "other" })
    {
        const auto release = ovupdate::releaseFromFeed (feed, product);

        if (ovupdate::isUsable (release))
        {
            if (! ovupdate::acceptableUrl (release.url))
                std::abort();

            const auto launchable = ovupdate::launchableUrl (release.url);

            for (auto c : { '"', '`', '$', '\\', ' ', '\n' })
                if (launchable.containsChar ((juce::juce_wchar) c))
                    std::abort();
        }
    }

    return 0;
}
