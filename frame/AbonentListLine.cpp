/*
 * Fills a record from a line split at ";": "A;;p" gives name "A", an empty login and password "p".
 * The record is overwritten even when the result is false.
 */
#include "frame/AbonentListLine.h"

#include <QStringList>

namespace talvix {

bool parseAbonentListLine(const QString& line, AbonentListLine* record)
{
    const QStringList fields = line.trimmed().split(QLatin1Char(';'));
    const auto field = [&fields](int index) { return index < fields.size() ? fields.at(index).trimmed() : QString(); };
    *record = AbonentListLine{field(0), field(1), field(2)};
    return !record->name.isEmpty();
}

} // namespace talvix
