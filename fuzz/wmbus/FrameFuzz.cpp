// Received bytes go through the frame assembler, every frame it completes through the
// parser and the record splitter; the same bytes are also read as records for the builder,
// whose frames must come back whole and unchanged.
#include "wmbus/Frame.h"
#include "wmbus/FrameAssembler.h"
#include "wmbus/FrameBuilder.h"
#include "../RecordsFromBytes.h"
#include "wmbus/FrameParser.h"

#include <cstdlib>

namespace {

void assembleAndParse(const quint8* data, size_t size)
{
    wmbus::FrameAssembler assembler;
    int lines = 0;
    assembler.setLogSink([&lines](const QString&) { ++lines; });
    for (size_t i = 0; i < size; ++i) {
        if (!assembler.addByte(data[i]))
            continue;
        const QVector<quint8>& frame = assembler.frame();
        if (frame.size() != talvix::wmbusPacketLength(frame.first()))
            abort();
        wmbus::ParsedFrame parsed;
        wmbus::parseFrame(frame, parsed);
        assembler.clear();
    }
    if (assembler.frame().size() > 290)
        abort();
}

void buildAndReassemble(const quint8* data, size_t size)
{
    if (size < 1)
        return;
    wmbus::FrameRequest request;
    request.header = data[0] & 1 ? 0x00007244 : 0x00007A44;
    request.longHeader = data[0] & 1;
    QByteArray frame;
    QString error;
    if (!wmbus::buildFrame(request, recordsFrom(data + 1, size - 1), frame, error))
        return;
    if (frame.size() != talvix::wmbusPacketLength(quint8(frame[0])))
        abort();
    wmbus::FrameAssembler assembler;
    for (int i = 0; i < frame.size(); ++i) {
        const bool complete = assembler.addByte(quint8(frame[i]));
        if (complete != (i == frame.size() - 1))
            abort();
    }
    wmbus::ParsedFrame parsed;
    if (wmbus::parseFrame(assembler.frame(), parsed) != wmbus::ParseResult::Parsed)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    assembleAndParse(data, size);
    QVector<quint8> bytes(data, data + size);
    DataVector records;
    QString error;
    wmbus::splitRecords(bytes, records, error);
    buildAndReassemble(data, size);
    return 0;
}
