#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

// One cell value as the export's value rules give it; each writer turns it into its
// own form (text in a line, typed cell in a sheet).
struct ExportCell
{
    enum Kind {
        Date,    // text empty: an empty date; otherwise date valid or not
        Integer, // number
        Text,    // written as it is
        Reading  // a meter reading as a decimal text, possibly empty
    };

    Kind kind = Text;
    QString text;
    QDate date;
    qint64 number = 0;
};
