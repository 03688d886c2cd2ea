/*
 * Decides whether a received frame answers the step under way and takes the value and the record
 * bytes out of it. The checks run from the frame's C and CI fields through the sender to the
 * command record and the marker bytes. Both results change only once all of these have passed, so
 * a rejected frame leaves them as they were.
 */
#include "JournalAnswer.h"

#include "metering/Identifiers.h"

#include <QLatin1String>

namespace {

constexpr quint8 answerC = 0x00;
constexpr quint8 answerCi = 0x8A;
constexpr int markerPosition = 5;
constexpr int valuePosition = 7;
constexpr int recordPosition = 11;
const QLatin1String otherMaker("UVB");

bool isAnswerTo(const DataVector& data, JournalAnswer::Command command)
{
    if (data.isEmpty())
        return false;
    const DataStruct& record = data.first();
    return !record.dib.isEmpty() && record.dib.first() == 0x02 && !record.vib.isEmpty() && record.vib.first() == 0xFF
           && record.vib.last() == 0x10 && !record.data.isEmpty() && record.data.first() == command.first
           && record.data.last() == command.last;
}

// The application data of an answer: longer than the given size, 0D 7C after the command.
bool hasMarkers(const QVector<quint8>& bytes, int longerThan)
{
    // The size limit guards fixed positions: more than 6 bytes cover both markers, more than 10
    // also the value at 7 to 10.
    return bytes.size() > longerThan && bytes.at(markerPosition) == 0x0D && bytes.at(markerPosition + 1) == 0x7C;
}

// Starts at the highest byte, so 01 02 00 00 at positions 7 to 10 gives 0x00000201, which is 513.
quint32 valueAt(const QVector<quint8>& bytes)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | bytes.at(valuePosition + i);
    return value;
}

} // namespace

bool JournalAnswer::read(int step, const DevStruct& current, const FieldsStruct& fields, const DevStruct& devMain,
                         const DataVector& data, const QVector<quint8>& dataBytes)
{
    if (fields.cField != answerC || fields.ciField != answerCi)
        return false;
    switch (step) {
    case Search: {
        const bool maker = devMain.manId == talvix::manufacturerIdFromText(otherMaker)
                           || devMain.manId == talvix::manufacturerIdFromText(QLatin1String(searchMaker));
        return devMain.devType == concentratorType && maker && isAnswerTo(data, searchCommand)
               && hasMarkers(dataBytes, 6);
    }
    case Config:
        return devMain == current && isAnswerTo(data, configCommand) && hasMarkers(dataBytes, 20);
    case Mode:
        if (devMain != current || !isAnswerTo(data, modeCommand) || !hasMarkers(dataBytes, 10))
            return false;
        value = valueAt(dataBytes);
        return true;
    case Record:
        if (devMain != current || !isAnswerTo(data, journalCommand) || !hasMarkers(dataBytes, 10))
            return false;
        value = valueAt(dataBytes);
        // At the journal's end the record keeps its former content, so callers must look at the
        // value first.
        if (value != noRecord)
            record = dataBytes.mid(recordPosition);
        return true;
    default:
        return false;
    }
}
