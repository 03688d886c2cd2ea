// Any text as a personal account list line: the reader must not crash, a line without a
// separator is its own account number, object and resource come lower-cased, and the object
// rule holds for the line's own object as the end of a name.
#include "frame/AccountListLine.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const talvix::AccountListLine record = talvix::parseAccountListLine(line);
    const QString trimmed = line.trimmed();
    if (!trimmed.contains(QLatin1Char(' ')) && !trimmed.contains(QLatin1Char(';'))
        && (record.number != trimmed || !record.object.isEmpty()))
        std::abort();
    if (record.object != record.object.toLower() || record.resource != record.resource.toLower())
        std::abort();
    if (!record.object.isEmpty() && !talvix::objectNameMatches(QStringLiteral("кв. ") + record.object, record.object))
        std::abort();
    talvix::objectNameMatches(line, record.object);
    return 0;
}
