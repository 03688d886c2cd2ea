#pragma once

#include "log/LogType.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace vexa {

// Render modes of log text.
enum LogRenderMode { LogPlainText = 0, LogHtmlFont = 1, LogHtmlSpan = 2 };

// "[HH:mm:ss.zzz][tag] " for the kinds 0-6, empty for any other kind.
QString logLinePrefix(LogType logType, const QDateTime &time);

// The folder of a day below a base folder: native separators, ending with a separator.
QString logDayFolder(const QString &baseFolder, const QDate &date);

QString logLineToHtml(int mode, const QString &text, bool darkBackground);
QString logEntryToHtml(int mode, const QDateTime &time, LogType logType, const QString &text, bool darkBackground);
QString logEntryToHtml(int mode, LogType logType, const QString &text, bool darkBackground);
QString logFileToHtml(int mode, const QString &fileName, bool darkBackground);

QStringList logFilesInDir(const QString &folder);
QStringList logFilesOfDay(const QString &baseFolder, const QDate &date);

} // namespace vexa
