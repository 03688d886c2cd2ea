// What comes back over the radio modem's port. Selector bit 0 clear: the rest is a modem's
// answer to a set-up command, read as the driver reads "OK", "Error" and the "RM+ATI"
// identity. Set: the rest is a concentrator's frame (its device, C and CI fields and its
// records), built, received byte by byte through the frame assembler and parser as the
// port driver receives it, and read by the journal import for every step of its dialogue. Besides not crashing: an identity is read only
// from an answer naming all four fields; an answer to another device than the polled one
// answers only the search; a journal record is the answer's bytes after its value.
#include "scheduler/JournalAnswer.h"
#include "wmbus/FrameAssembler.h"
#include "wmbus/FrameBuilder.h"
#include "../RecordsFromBytes.h"
#include "wmbus/FrameParser.h"
#include "wmbus/ModemReply.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void readModemAnswer(const QByteArray& received)
{
    const QString reply = wmbus::ModemReply::text(received).trimmed();
    check(!reply.contains(QChar(0)));
    wmbus::ModemReply::accepted(reply);
    if (!wmbus::ModemReply::answered(reply))
        return;
    DevStruct own;
    if (wmbus::ModemReply::readInfo(reply, &own)) {
        for (const char* key : {"Manufacturer:", "Serial:", "Ver.:", "Type:"})
            check(reply.contains(QLatin1String(key)));
    }
}

void readAnswer(const DevStruct& polled, const FieldsStruct& fields, const DevStruct& devMain, const DataVector& data,
                const QVector<quint8>& dataBytes)
{
    for (int step = 0; step <= JournalAnswer::Record + 1; ++step) {
        JournalAnswer answer;
        if (!answer.read(step, polled, fields, devMain, data, dataBytes))
            continue;
        check(step >= JournalAnswer::Search && step <= JournalAnswer::Record);
        check(step == JournalAnswer::Search || devMain == polled);
        if (step == JournalAnswer::Record && answer.value != JournalAnswer::noRecord)
            check(answer.record == dataBytes.mid(11));
    }
}

quint32 littleEndian(const uint8_t* bytes, int count)
{
    quint32 value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

void receiveConcentratorFrame(int selector, const uint8_t* data, size_t size)
{
    constexpr size_t headerBytes = 10;
    if (size < headerBytes)
        return;
    wmbus::FrameRequest request;
    request.own = DevStruct{littleEndian(data, 4), quint16(littleEndian(data + 4, 2)), data[6], data[7]};
    request.header = quint32(data[8]) | (quint32(data[9]) << 8);
    DevStruct polled = request.own;
    if (selector & 0x02)
        polled.identNum ^= 1;
    QByteArray frame;
    QString error;
    if (!wmbus::buildFrame(request, recordsFrom(data + headerBytes, size - headerBytes), frame, error))
        return;
    wmbus::FrameAssembler assembler;
    for (int i = 0; i < frame.size(); ++i) {
        if (!assembler.addByte(quint8(frame.at(i))))
            continue;
        check(i == frame.size() - 1);
        wmbus::ParsedFrame parsed;
        if (wmbus::parseFrame(assembler.frame(), parsed) == wmbus::ParseResult::Parsed)
            readAnswer(polled, parsed.fields, parsed.devMain, parsed.records, parsed.dataBytes);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int selector = data[0];
    if (selector & 0x01)
        receiveConcentratorFrame(selector, data + 1, size - 1);
    else
        readModemAnswer(QByteArray(reinterpret_cast<const char*>(data + 1), int(size - 1)));
    return 0;
}
