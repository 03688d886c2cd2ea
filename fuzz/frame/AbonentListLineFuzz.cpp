// Any text as a subscriber list line: the reader must not crash, its fields come trimmed
// and hold no separator, and a line reads exactly when its name is not empty.
#include "frame/AbonentListLine.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    talvix::AbonentListLine record;
    const bool readable = talvix::parseAbonentListLine(line, &record);
    if (readable == record.name.isEmpty())
        std::abort();
    for (const QString &field : {record.name, record.login, record.password}) {
        if (field != field.trimmed() || field.contains(QLatin1Char(';')))
            std::abort();
    }
    return 0;
}
