/*
 * Interprets the text answers of the radio modem without any state of its own. Raw bytes go
 * through text() first, and the resulting string is then judged by accepted() or answered(), or
 * searched line by line by readInfo(). Identity values are written straight into the caller's
 * structure.
 */
#include "wmbus/ModemReply.h"

#include "metering/Identifiers.h"
#include "util/Conversions.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace wmbus {

QString ModemReply::text(const QByteArray& received)
{
    const int zero = received.indexOf('\0');
    return QString::fromLocal8Bit(zero >= 0 ? received.left(zero) : received);
}

bool ModemReply::accepted(const QString& reply)
{
    return !reply.isEmpty() && reply.contains(QLatin1String("OK"));
}

bool ModemReply::answered(const QString& reply)
{
    return !reply.isEmpty() && !reply.contains(QLatin1String("Error"));
}

bool ModemReply::readInfo(const QString& reply, DevStruct* own)
{
    struct Key
    {
        QLatin1String name;
        int length;
    };
    // The order is tied to the case numbers in the switch below, so a new key needs a matching
    // case.
    const Key keys[] = {{QLatin1String("Manufacturer:"), 3},
                        {QLatin1String("Serial:"), 8},
                        {QLatin1String("Ver.:"), 2},
                        {QLatin1String("Type:"), 2}};
    bool found[std::size(keys)] = {};
    const QStringList lines = reply.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        for (int k = 0; k < int(std::size(keys)); ++k) {
            const int at = line.indexOf(keys[k].name);
            if (at < 0)
                continue;
            const QString value = line.mid(at + keys[k].name.size()).trimmed();
            // A value of another length is ignored: "Ver.: 1" leaves that key unfound and the
            // result false, unless another line supplies it.
            if (value.size() == keys[k].length) {
                const QString hex = QStringLiteral("0x") + value;
                switch (k) {
                case 0:
                    own->manId = talvix::manufacturerIdFromText(value);
                    break;
                case 1:
                    own->identNum = vexa::strToUInt(hex, 0);
                    break;
                case 2:
                    own->ver = quint8(vexa::strToInt(hex, 0));
                    break;
                case 3:
                    own->devType = quint8(vexa::strToInt(hex, 0));
                    break;
                }
                found[k] = true;
            }
            // A line serves one key only, even if its value was not taken. Of several usable lines
            // for a key, the last one wins.
            break;
        }
    }
    // On false, own may already hold the values that were found, so it should not be taken as
    // unchanged.
    return std::all_of(std::begin(found), std::end(found), [](bool stored) { return stored; });
}

} // namespace wmbus
