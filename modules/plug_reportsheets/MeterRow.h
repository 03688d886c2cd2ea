#pragma once

#include <QJsonArray>
#include <QString>

namespace plug_reportsheets {

// One meter of a premises row of the sheet reply.
struct MeterRow
{
    quint8 devType = 0;
    int transKoef = 1;
    QString zavNum;
    QString modelName;
    QString startDate; // "dd.MM.yyyy" or empty
    QString endDate;
    QJsonArray startValues;
    QJsonArray endValues;

    // False when the value is no object or, when `checked`, lacks the reading arrays;
    // unchecked, whatever is missing reads as empty.
    static bool read(const QJsonValue& value, bool checked, MeterRow* meter);
    // The meters of a premises row; false when the row is no object or has no meter array.
    static bool premisesMeters(const QJsonValue& row, QJsonArray* meters);
};

} // namespace plug_reportsheets
