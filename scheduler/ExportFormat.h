#pragma once

#include <QChar>
#include <QString>

// Parsers and checks of the export task's texts.

// A delimiter given by name ("tab", "\t", "<tab>", "space", "cr", "lf", ...) or as the
// character itself; the default for an empty text. A longer text that is no name gives
// its first character, and exact (when given) is set false.
QChar parseDelimiter(const QString &text, QChar defaultChar, bool *exact = nullptr);

// Letters, digits, underscores, dots, blanks and single hyphens, at most maxLength long.
bool isValidFileName(const QString &text, int maxLength);

// A date pattern of three parts (yy, yyyy, d..dddd, M..MMMM) with optional separators.
bool isValidDateFormat(const QString &text, int maxLength);
