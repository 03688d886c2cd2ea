#pragma once

#include <QChar>
#include <QDate>
#include <QString>
#include <QtGlobal>

// An export task as runTask reads it from its task group.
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

// One address of the user's organisation, in the order of the server's reply.
struct ExportAddress
{
    qint64 id = 0;
    QString name;
};
