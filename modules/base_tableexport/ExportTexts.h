/*
 * Holds the export module's user-visible texts as source strings and looks up their translations
 * on demand. QT_TRANSLATE_NOOP marks a string for Qt's lupdate but leaves it unchanged, so a
 * constant must pass through text before it is shown.
 */
#pragma once

#include <QCoreApplication>
#include <QString>

// The module's texts, translated in the context "QObject" as the client's catalogue
// holds them.
namespace base_tableexport {
namespace texts {

inline const char* const author = QT_TRANSLATE_NOOP("QObject", "QVR Software");
inline const char* const description = QT_TRANSLATE_NOOP("QObject", "Talvix core module: Data export.");
inline const char* const exportCaption = QT_TRANSLATE_NOOP("QObject", "Export to file");
inline const char* const xmlFile = QT_TRANSLATE_NOOP("QObject", "File in XML format");
inline const char* const csvFile = QT_TRANSLATE_NOOP("QObject", "CSV text file");
inline const char* const htmlFile = QT_TRANSLATE_NOOP("QObject", "HTML file");
// The %1 is filled with the file name by the caller, so translations must keep it.
inline const char* const createError = QT_TRANSLATE_NOOP("QObject", "Could not create file %1");
inline const char* const saveError = QT_TRANSLATE_NOOP("QObject", "Error saving file %1");
// The source string itself is Russian and serves as the catalogue key; with no translation loaded
// it appears as written.
inline const char* const tableExport = QT_TRANSLATE_NOOP("QObject", "Экспорт таблицы");
inline const char* const firstSheet = QT_TRANSLATE_NOOP("QObject", "Лист 1");

// Words of the CSV dialog's choices.
inline const char* const tabCharacter = QT_TRANSLATE_NOOP("QObject", "tab character");
inline const char* const semicolon = QT_TRANSLATE_NOOP("QObject", "semicolon");
inline const char* const colon = QT_TRANSLATE_NOOP("QObject", "colon");
inline const char* const verticalLine = QT_TRANSLATE_NOOP("QObject", "vertical line");
inline const char* const dot = QT_TRANSLATE_NOOP("QObject", "dot");
inline const char* const comma = QT_TRANSLATE_NOOP("QObject", "comma");
inline const char* const spaceCharacter = QT_TRANSLATE_NOOP("QObject", "space character");
inline const char* const lineBreak = QT_TRANSLATE_NOOP("QObject", "line break");
inline const char* const code = QT_TRANSLATE_NOOP("QObject", "code");

// The context must equal the one in the markers above, or the lookup fails and Qt returns the
// source text.
inline QString text(const char* source)
{
    return QCoreApplication::translate("QObject", source);
}

} // namespace texts
} // namespace base_tableexport
