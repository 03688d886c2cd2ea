#pragma once

#include <QString>

namespace vexa {

// The line settings of one serial port, as kept in a settings text or an INI group.
struct ComPortSettings
{
    QString portName = QStringLiteral("COM1");
    qint32 baudRate = 9600;
    qint32 dataBits = 8;
    qint32 stopBits = 1;
    qint32 parity = 0;
    bool dtr = false;
    bool rts = false;
    qint32 bufferSize = 1024;
};

} // namespace vexa
