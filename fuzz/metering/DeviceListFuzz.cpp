// Any file as a device list: both readers must read it without crashing, take the same
// lines and give one 8-byte record for each line the meter editor takes.
#include "metering/DeviceListFile.h"

#include <QFile>
#include <QTemporaryFile>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryFile file;
    if (!file.isOpen() && !file.open())
        std::abort();
    file.resize(0);
    file.seek(0);
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.flush();

    talvix::DeviceListFile list(file.fileName());
    QVector<talvix::DeviceListLine> lines;
    const bool linesRead = list.readLines(&lines);
    const bool allLines = list.allLinesRead();
    QByteArray records;
    const bool recordsRead = list.readRecords(&records);
    if (linesRead != recordsRead || allLines != list.allLinesRead()
        || records.size() != lines.size() * talvix::DeviceListFile::kRecordSize)
        std::abort();
    for (const talvix::DeviceListLine &line : lines) {
        if (line.type < 0 || line.type > 255 || line.version < 0 || line.version > 255)
            std::abort();
    }
    return 0;
}
