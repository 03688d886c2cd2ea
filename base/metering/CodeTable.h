#pragma once

#include <QObject>
#include <QString>

#include <iterator>

namespace talvix {
namespace detail {

// One entry of a code-to-text table; the text is a translation source of context QObject.
struct CodeText
{
    int code;
    const char *text;
};

// Translated text of a code, or a null string when the table has no entry for it.
template <std::size_t N> QString lookupCodeText(const CodeText (&table)[N], int code)
{
    for (const CodeText &entry : table) {
        if (entry.code == code)
            return QObject::tr(entry.text);
    }
    return QString();
}

} // namespace detail
} // namespace talvix
