/*
 * Parses the text description of a meter into its identity fields and serial number, walking the
 * lines once and filling the result only when the identity is complete.
 */
#include "WalkByMeter.h"

#include <QStringList>

namespace plug_addresses {

namespace {

const char kIdentityMark[] = "WMBus";
const char kIdentityPrefix[] = "WMBus: ";
const int kSerialLine = 2;
const int kFieldCount = 4;

int hexNumber(const QString& text)
{
    // The text is read in base 16, so "1B" gives 27; text that is not hexadecimal gives 0 and does
    // not reject the meter.
    bool ok = false;
    const int value = text.toInt(&ok, 16);
    return ok ? value : 0;
}

} // namespace

bool WalkByMeter::fromDescription(const QString& info, WalkByMeter* meter, QString* unusableLine)
{
    // Empty lines are dropped here, so positions count only the rest: in "a\n\nb\nc\nd" the serial
    // is "c".
    QStringList lines = info.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList fields;
    QString serial;
    for (int index = 0; index < lines.size(); ++index) {
        QString& line = lines[index];
        if (line.contains(QLatin1String(kIdentityMark))) {
            line.remove(QLatin1String(kIdentityPrefix));
            fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
        if (index == kSerialLine + 1)
            serial = lines.at(kSerialLine);
    }
    if (fields.size() < kFieldCount) {
        *unusableLine = lines.isEmpty() ? QString() : lines.last();
        return false;
    }
    meter->manId = fields.at(0);
    meter->identNum = fields.at(1);
    meter->version = hexNumber(fields.at(2));
    meter->devType = hexNumber(fields.at(3));
    meter->serial = serial;
    return true;
}

} // namespace plug_addresses
