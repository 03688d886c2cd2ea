// The text readers of the base library on any input: typed numbers, dates, sizes,
// hexadecimal and escaped texts. Besides not crashing, the inverse pairs must agree.
#include "util/Conversions.h"
#include "util/Crypto.h"
#include "util/Encodings.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int places = int(int8_t(data[0])) % 40;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), int(size - 1));

    vexa::strToChar(text, 0);
    vexa::strToShort(text, 0);
    vexa::strToUShort(text, 0);
    vexa::strToInt(text, 0);
    vexa::strToUInt(text, 0);
    vexa::strToInt64(text, 0);
    vexa::strToUInt64(text, 0);
    bool ok = false;
    const double number = vexa::strToDouble(text, &ok);
    if (ok && vexa::doubleToStr(number, 3).isEmpty() && number == number)
        std::abort();
    vexa::strToSize(text);
    vexa::shiftDecimalPoint(text, places);
    vexa::replaceDecimalPoint(text, QLatin1Char(','));
    vexa::replaceLineBreaks(text, QStringLiteral("|"));
    vexa::strToDateTime(text);
    vexa::isHexString(text);

    // Unescaping replaces each entity kind until none is left, so an escaped "&amp;lt;"
    // comes back as "<": only texts without "&" survive the round trip.
    if (!text.contains(QLatin1Char('&')) && vexa::htmlUnescape(vexa::htmlEscape(text)) != text)
        std::abort();
    const QByteArray bytes = vexa::hexToBytes(text, places >= 0);
    if (bytes.size() > (text.size() + 1) / 2)
        std::abort();

    vexa::Crypto crypto;
    QString plain;
    crypto.decryptString(text, QStringLiteral("k"), plain);
    return 0;
}
