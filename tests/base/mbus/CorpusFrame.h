#pragma once

#include "mbustypes/MbusTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// One whole wired M-Bus long frame of the test corpus with the records it must decode to.
// A file holds the frame's bytes in hex (comments after "#") and its expected results:
//   frame:   then the bytes, over as many lines as needed
//   device:  type, maker and version, for a frame without a long header
//   result:  the decoder's result code
//   time:    the reading time "yyyy-MM-dd HH:mm:ss" in UTC, empty for none
//   value:, other:, flag:  one expected record per line, in the order decoded
struct CorpusFrame
{
    QString name;
    DevStruct device;
    QByteArray records; // the data records after the CI field and its header
    int result = 0;
    QString time;
    QStringList values;
    QStringList other;
    QStringList flags;

    // Reads one file; false with `error` set when the file or its frame is malformed.
    bool load(const QString &path, QString &error);

    // Every "*.txt" file of the folder, by name.
    static QVector<CorpusFrame> loadAll(const QString &folder, QString &error);

private:
    bool unwrap(const QByteArray &frame, QString &error);
};
