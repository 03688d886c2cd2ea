#pragma once

#include <QString>

// How a table's sizes and texts become workbook sizes and cell values; every table
// export into a workbook follows them.
namespace vexa {

// A row of the given height in screen pixels, in points.
double xlsxRowHeight(int pixels);
// A column of the given width in screen pixels, in character widths.
double xlsxColumnWidth(int pixels);
// The height in points of a row holding a free text of several lines: 50 points for each
// part between CR LF pairs (empty parts count; a lone LF or CR starts no new part).
double xlsxTextRowHeight(const QString &text);

// True when the text is a plain decimal number, which a workbook may store as a number
// without changing what the user reads: an optional minus, digits without a leading zero
// before another digit, optionally a point and digits, no exponent, no blanks, at most
// 15 significant digits. Codes such as "00012345", "1e5", "inf" or long serial numbers
// are no such numbers and stay texts. The number goes to value when it is given.
bool isPlainDecimal(const QString &text, double *value = nullptr);

} // namespace vexa
