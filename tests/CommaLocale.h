#pragma once

// GTK and Qt hosts switch the whole process to the user's locale, where the decimal separator may
// be a comma. This puts the calling thread in such a locale (de_DE.UTF-8) for the life of the
// object; where the system has not generated it, it is compiled once with localedef.

#include <juce_core/juce_core.h>

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace testing_support
{
inline locale_t commaDecimalLocale()
{
    static const locale_t locale = []
    {
        constexpr auto name = "de_DE.UTF-8";

        if (auto found = newlocale (LC_ALL_MASK, name, static_cast<locale_t> (nullptr)))
            return found;

        // glibc maps the locale's files when the locale is made, so the folder can go right after.
        const auto dir = juce::File::createTempFile ("-locale");
        dir.createDirectory();
        const auto command = "localedef -c -i de_DE -f UTF-8 '" + dir.getChildFile (name).getFullPathName()
                           + "' >/dev/null 2>&1";
        [[maybe_unused]] const auto status = std::system (command.toRawUTF8());

        const auto* previous = std::getenv ("LOCPATH");
        const juce::String kept = previous != nullptr ? previous : "";
        setenv ("LOCPATH", dir.getFullPathName().toRawUTF8(), 1);
        auto made = newlocale (LC_ALL_MASK, name, static_cast<locale_t> (nullptr));

        if (previous != nullptr)
            setenv ("LOCPATH", kept.toRawUTF8(), 1);
        else
            unsetenv ("LOCPATH");

        dir.deleteRecursively();
        return made;
    }();

    return locale;
}

class ScopedCommaLocale
{
public:
    ScopedCommaLocale()
    {
        if (auto locale = commaDecimalLocale())
            previous = uselocale (locale);
    }

    ~ScopedCommaLocale()
    {
        if (previous != static_cast<locale_t> (nullptr))
            uselocale (previous);
    }

    /** True when the thread now writes and reads numbers with a decimal comma. */
    bool isActive() const
    {
        return previous != static_cast<locale_t> (nullptr) && *localeconv()->decimal_point == ',';
    }

    ScopedCommaLocale (const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator= (const ScopedCommaLocale&) = delete;

private:
    locale_t previous = static_cast<locale_t> (nullptr);
};
} // namespace testing_support
