#pragma once

#include "mbustypes/MbusTypes.h"

#include <QVector>

// A concentrator's answer in the journal import's radio dialogue: which frame answers the
// step under way, and what it carries. Every request and answer starts with the record
// DIF 02, VIF FF 10 and two data bytes naming the command; an answer's application data
// then holds 0D 7C and, for the mode and the journal, a 4-byte little-endian value.
class JournalAnswer
{
public:
    // The dialogue's steps, as the import's state counts them.
    enum Step { Search = 2, Config = 3, Mode = 4, Record = 5 };

    struct Command
    {
        quint8 first;
        quint8 last;
    };
    static constexpr Command searchCommand{0xFF, 0xFF};
    static constexpr Command configCommand{0x01, 0x00};
    static constexpr Command modeCommand{0x0F, 0x00};
    static constexpr Command journalCommand{0x02, 0x0F};
    static constexpr quint8 concentratorType = 0x31;
    // The maker code the search is sent to; concentrators of it and of "UVB" answer.
    static constexpr char searchMaker[] = "QVR";
    // The record index of the journal's end.
    static constexpr quint32 noRecord = 0xFFFFFFFF;

    // Reads a received frame for the step: true when it answers it (a concentrator of our
    // makers for the search; the polled one, current, for the others). For the mode and
    // the journal the value is read, and for a journal record other than the end, its bytes.
    bool read(int step, const DevStruct& current, const FieldsStruct& fields, const DevStruct& devMain,
              const DataVector& data, const QVector<quint8>& dataBytes);

    quint32 value = 0;
    QVector<quint8> record;
};
