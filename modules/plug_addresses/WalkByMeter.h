#pragma once

#include <QString>

namespace plug_addresses {

// One meter of the walk-by file: its wireless M-Bus identity and serial number, read from
// the description lines the server keeps for it. The identity line reads "WMBus: "
// followed by manufacturer, identification number, version and device type (the last two
// hexadecimal), separated by blanks; the serial number is the third line of a description
// of four lines or more.
struct WalkByMeter
{
    QString manId;
    QString identNum; // as written: the file's numeric column drops leading zeros
    int version = 0;
    int devType = 0;
    QString serial;

    // False when no identity line has four fields; unusableLine then holds the last line
    // as the reading left it, for the message.
    static bool fromDescription(const QString& info, WalkByMeter* meter, QString* unusableLine);
};

} // namespace plug_addresses
