#pragma once

#include "wmbus/Frame.h"

namespace wmbus {

// Everything one complete frame carries, as handed on with the driver's rxWMBus signal.
struct ParsedFrame
{
    FieldsStruct fields;
    DevStruct devMain;
    bool devSlaveExists = false;
    DevStruct devSlave;
    DataVector records;
    QVector<quint8> dataBytes;
    bool ok = false;
    QString error; // the record error when ok is false
};

enum class ParseResult { Parsed, BadLength, UnknownType };

// Parses a complete frame (CRC bytes included) into its header fields, application bytes
// and records. BadLength and UnknownType mean there is nothing to hand on.
ParseResult parseFrame(const QVector<quint8>& frame, ParsedFrame& out);

// Splits application bytes into DIB/VIB/data records. On an error the records before it
// stay in the list, the message goes to error and the result is false.
bool splitRecords(const QVector<quint8>& bytes, DataVector& records, QString& error);

// Number of data bytes of a record from its DIF and, for variable length, its LVAR byte;
// -1 when the coding is unknown.
int recordDataLength(quint8 dif, const quint8* lvar);

} // namespace wmbus
