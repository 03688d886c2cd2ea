#pragma once

#include "mbus/ByteSpan.h"
#include "metering/ErrorFlagRecord.h"
#include "metering/ValueRecord.h"
#include "mbustypes/MbusTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVector>

// Decoding of the data records of an M-Bus application layer. Results are codes of the
// server error dictionary: 0 when every record was read or an end marker was met.
namespace talvix {

// Walks the records, clears the trace first and adds derived totals after a clean walk.
int decodeDataRecords(const QVector<quint8> &data, const DevStruct &device, QDateTime &readingTime,
                      QVector<ValueRecord> &values, QVector<ErrorFlagRecord> &flags, QString &trace,
                      QVector<ValueRecord> &other);
// The same without a trace, for callers that do not read it: nothing of it is built.
int decodeDataRecords(const QVector<quint8> &data, const DevStruct &device, QDateTime &readingTime,
                      QVector<ValueRecord> &values, QVector<ErrorFlagRecord> &flags, QVector<ValueRecord> &other);
// The walk alone: appends to the trace and adds no totals.
int decodeDataRecords(const QByteArray &data, const DevStruct &device, QDateTime &readingTime,
                      QVector<ValueRecord> &values, QVector<ErrorFlagRecord> &flags, QString &trace,
                      QVector<ValueRecord> &other);

// Reads the 8-byte device address block (manufacturer, number, version, type).
int parseDevHeader(const QByteArray &bytes, DevStruct &device, QString &trace);

// Files a record the decoder does not know: its VIB in hex, then its raw value.
void appendUnknownRecord(QStringView value, ByteSpan vib, QVector<ValueRecord> &other);
// Total of the tariffs of an electricity meter, or heat energy of a heat meter's pipes.
int addDerivedTotals(const DevStruct &device, QVector<ValueRecord> &values, QString &trace);

// Index of the first record with the same unit, title and numbers (any value), or -1.
int indexOfValueRecord(const QVector<ValueRecord> &records, const ValueRecord &record);

} // namespace talvix
