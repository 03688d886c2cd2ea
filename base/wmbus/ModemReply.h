#pragma once

#include "mbustypes/MbusTypes.h"

#include <QByteArray>
#include <QString>

namespace wmbus {

// The radio modem's answers to its "RM+" set-up commands, as the port driver reads them.
class ModemReply
{
public:
    // The answer's text: the bytes up to the first NUL, in the local 8-bit code.
    static QString text(const QByteArray& received);
    // Whether a set-up command was accepted: a non-empty answer holding "OK".
    static bool accepted(const QString& reply);
    // Whether an "RM+ATI" answer is one to read: not empty and without "Error".
    static bool answered(const QString& reply);
    // Reads the modem's own identity from an "RM+ATI" answer: the lines "Manufacturer:"
    // (3 letters), "Serial:" (8 hex digits), "Ver.:" and "Type:" (2 hex digits each).
    // Fields go into own as they are found; false when one of them is missing.
    static bool readInfo(const QString& reply, DevStruct* own);
};

} // namespace wmbus
