/*
 * Checks, without building a tree, that a text is a single XML element tree using only tags,
 * attributes and surrounding whitespace. An optional leading declaration is skipped first; then
 * isPlainXmlElementTree walks the text with one Reader cursor, reading open tags, close tags and
 * self-closing tags while it counts nesting depth. readAttributes and the Reader's name,
 * quoted-value and character-reference readers each advance the same cursor and return false at
 * the first thing they do not accept. Text content, comments, CDATA, doctypes and processing
 * instructions after the declaration all fail, as does anything after the root element closes.
 */
#include "text/PlainXml.h"

namespace bv
{
namespace
{
// Only the four XML whitespace characters count as space.
bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Allowed inside a name. The rule on the first character is applied separately in readName.
bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == '_' || c == '-' || c == '.' || c == ':';
}

// A forward-only cursor over the text; callers check its results rather than catching errors, and
// peek returns '\0' past the end so lookahead never reads out of range.
class Reader
{
public:
    explicit Reader (std::string_view textToRead) : text (textToRead) {}

    bool atEnd() const noexcept { return pos >= text.size(); }
    char peek (size_t ahead = 0) const noexcept { return pos + ahead < text.size() ? text[pos + ahead] : '\0'; }
    void skip (size_t count) noexcept { pos += count; }

    void skipSpace() noexcept
    {
        while (! atEnd() && isSpace (text[pos]))
            ++pos;
    }

    bool startsWith (std::string_view s) const noexcept { return text.substr (pos, s.size()) == s; }

    /** A tag or attribute name. */
    bool readName() noexcept
    {
        const auto start = pos;

        while (! atEnd() && isNameChar (text[pos]))
            ++pos;

        // Rejects an empty name and one starting with a digit, '-' or '.', so "<1a>" and "<-a>"
        // fail even though those characters are allowed later in a name.
        return pos > start && ! (text[start] >= '0' && text[start] <= '9') && text[start] != '-' && text[start] != '.';
    }

    /** A quoted attribute value without markup; entities only the five standard ones and
        character references. */
    bool readQuotedValue() noexcept
    {
        // The value may be quoted with either ' or ", and must close with the same quote, so
        // "a='x\"y'" is accepted.
        const char quote = peek();

        if (quote != '"' && quote != '\'')
            return false;

        ++pos;

        while (! atEnd() && text[pos] != quote)
        {
            // A raw '<' inside a value fails, as XML forbids it there.
            if (text[pos] == '<')
                return false;

            if (text[pos] == '&')
            {
                bool known = false;

                // A named entity must be one of the five standard ones; "&nbsp;" fails because it
                // is not one of them and is not a numeric reference either.
                for (std::string_view entity : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
                {
                    if (startsWith (entity))
                    {
                        pos += entity.size();
                        known = true;
                        break;
                    }
                }

                if (! known && ! readCharacterReference())
                    return false;

                continue;
            }

            ++pos;
        }

        // Running out of text before the closing quote is a failure, not an implicit close.
        if (atEnd())
            return false;

        ++pos;
        return true;
    }

private:
    /** "&#123;" or "&#x7B;", as the writer escapes control characters. */
    bool readCharacterReference() noexcept
    {
        // "&#x" is tested before "&#" so a hex reference is not read as a decimal one that stops
        // at the 'x'.
        const bool hex = startsWith ("&#x");

        if (! hex && ! startsWith ("&#"))
            return false;

        pos += hex ? 3 : 2;
        const auto start = pos;
        // At most seven digits are read; "&#12345678;" stops after seven digits, finds '8' instead
        // of ';', and fails.
        constexpr size_t longestReference = 7;

        while (! atEnd() && pos - start < longestReference
               && ((text[pos] >= '0' && text[pos] <= '9')
                   || (hex && ((text[pos] >= 'a' && text[pos] <= 'f') || (text[pos] >= 'A' && text[pos] <= 'F')))))
            ++pos;

        // Needs at least one digit and a closing ';', so "&#;" and "&#12" both fail.
        if (pos == start || peek() != ';')
            return false;

        ++pos;
        return true;
    }

    std::string_view text;
    size_t pos = 0;
};

// A missing declaration is accepted. One that is present is skipped from "<?" to the first "?>",
// and an unterminated one fails.
bool readDeclaration (Reader& in)
{
    if (! in.startsWith ("<?xml"))
        return true;

    in.skip (2);

    while (! in.atEnd() && ! in.startsWith ("?>"))
    {
        // A '<' before "?>" means the declaration never closed properly.
        if (in.peek() == '<')
            return false;

        in.skip (1);
    }

    if (in.atEnd())
        return false;

    in.skip (2);
    return true;
}

/** After "<" and the name: attributes up to ">" (opens an element) or "/>" (closes it at once). */
bool readAttributes (Reader& in, bool& opensElement)
{
    for (;;)
    {
        // Whitespace must separate the name or previous value from each attribute, so '<a
        // b="1"c="2">' fails on c.
        const bool spaced = isSpace (in.peek());
        in.skipSpace();

        if (in.startsWith ("/>"))
        {
            in.skip (2);
            opensElement = false;
            return true;
        }

        if (in.peek() == '>')
        {
            in.skip (1);
            opensElement = true;
            return true;
        }

        if (! spaced || ! in.readName())
            return false;

        in.skipSpace();

        if (in.peek() != '=')
            return false;

        in.skip (1);
        in.skipSpace();

        if (! in.readQuotedValue())
            return false;
    }
}
} // namespace

// An empty or all-space text returns false, because no root was completed.
bool isPlainXmlElementTree (std::string_view text)
{
    Reader in (text);
    in.skipSpace();

    if (! readDeclaration (in))
        return false;

    int depth = 0;
    bool rootDone = false;

    for (;;)
    {
        in.skipSpace();

        if (in.atEnd())
            return rootDone;

        // Any non-space character outside a tag, or a second top-level element, fails here; so
        // text content, "<!--" and "<!DOCTYPE" never get through.
        if (rootDone || in.peek() != '<')
            return false;

        if (in.peek (1) == '/')
        {
            in.skip (2);

            // A close tag with nothing open fails. Its name is read but not compared with the open
            // tag's name.
            if (depth == 0 || ! in.readName())
                return false;

            in.skipSpace();

            if (in.peek() != '>')
                return false;

            in.skip (1);
            // Closing back to depth zero completes the root. For "<a><b/></a>", depth goes 1,
            // stays 1 at the self-closing b, then drops to 0 and rootDone is set.
            rootDone = --depth == 0;
            continue;
        }

        in.skip (1);

        if (! in.readName())
            return false;

        bool opensElement = false;

        if (! readAttributes (in, opensElement))
            return false;

        if (opensElement)
        {
            // Nesting deeper than maxPlainXmlDepth is refused as soon as the extra element opens.
            if (++depth > maxPlainXmlDepth)
                return false;
        }
        else
            rootDone = depth == 0;
    }
}
} // namespace bv
