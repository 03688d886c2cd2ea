/*
 * Converts pixel sizes and line counts into workbook units and decides which texts may be stored
 * as numbers. The functions keep no state.
 */
#include "xlsx/XlsxTableRules.h"

namespace vexa {

namespace {

const double pixelsPerPoint = 1.2;
const double pixelsPerCharacter = 7.2;
const double sizePadding = 1.2;
const double pointsPerTextPart = 50;
const int maxSignificantDigits = 15;
const QString crLf = QStringLiteral("\r\n");

} // namespace

double xlsxRowHeight(int pixels)
{
    // For example, 24 pixels give 24 / 1.2 + 1.2 = 21.2 points.
    return pixels / pixelsPerPoint + sizePadding;
}

double xlsxColumnWidth(int pixels)
{
    return pixels / pixelsPerCharacter + sizePadding;
}

double xlsxTextRowHeight(const QString &text)
{
    return pointsPerTextPart * (text.count(crLf) + 1);
}

bool isPlainDecimal(const QString &text, double *value)
{
    const int start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    int digits = 0;
    int significant = 0;
    int pointAt = -1;
    for (int i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A second point falls through to the digit test and is refused there.
        if (c == QLatin1Char('.') && pointAt < 0) {
            pointAt = i;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        // A zero leads when no other digit came before it and it stands before the point.
        if (c == QLatin1Char('0') && significant == 0 && pointAt < 0 && i + 1 < text.size()
            && text.at(i + 1) != QLatin1Char('.'))
            return false;
        ++digits;
        // Zeros before the first other digit do not count, later ones do: "0.0012" has 2
        // significant digits, "1.500" has 4.
        if (significant > 0 || c != QLatin1Char('0'))
            ++significant;
    }
    // A point needs digits on both sides: ".5" fails here and "5." on the next line; "" and "-"
    // fail for having no digits.
    const bool wholePart = pointAt < 0 ? digits > 0 : pointAt > start;
    const bool fraction = pointAt < 0 || pointAt + 1 < text.size();
    if (!wholePart || !fraction || significant > maxSignificantDigits)
        return false;
    if (value) {
        bool ok = false;
        *value = text.toDouble(&ok);
        return ok;
    }
    return true;
}

} // namespace vexa
