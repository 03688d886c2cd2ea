#pragma once

#include <QString>

namespace talvix {

// The stored form of a `codepage` value written in any of its accepted spellings
// ("UTF-8", "CP1251", "CP866", "KOI8-R"), or an empty text when it is none of them.
QString codepageFromAlias(const QString &value);

// The stored form of a `columndelimiter` value ("tab", "space", or one of ";:|.-"),
// or an empty text when it is none of the accepted spellings.
QString columnDelimiterFromAlias(const QString &value);

} // namespace talvix
