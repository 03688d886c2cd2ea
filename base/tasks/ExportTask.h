#pragma once

#include <QChar>
#include <QDate>
#include <QString>
#include <QtGlobal>

class QSettings;

namespace talvix {

// An export task of the task file, read with the scheduler's defaults for missing keys.
struct ExportTask
{
    QString title;
    int day = 25;
    int srez = 0;
    QString dir;
    bool currentMonth = false;
    bool active = false;
    QDate date;
    bool onepermonth = true;
    bool onlyintval = false;
    bool showheaders = true;
    bool transkoef = false;
    QString codepage;
    QString fileformat;
    QChar columndelimiter;
    QString dateformat;
    QChar precisedelimiter;
    QString fields;
    QString fieldsXLSX;
    QString endstring;
    QString endlineformat;
    QString emptystr;
    QString prefixfilename;
    QString postfixfilename;
    quint16 edteplo = 9;
    quint16 edelectro = 2;
    quint16 edvoda = 10;
    quint16 edgas = 10;
    quint16 rescode = 0;
};

// The keys that decide whether and when the task runs: title (the group name when it has
// none), active, transkoef, day and currentMonth, date, srez (its day less one) and
// onepermonth; days are limited to 1..28.
ExportTask readExportSchedule(const QSettings &file, const QString &group);

// The keys of the files the task writes, the folder as stored; the two delimiters are left
// to the caller, which reports a name it had to cut.
void readExportOutput(const QSettings &file, const QString &group, ExportTask *task);

} // namespace talvix
