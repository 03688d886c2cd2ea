#pragma once

#include "ExportCell.h"
#include "ExportColumn.h"

#include <QJsonObject>
#include <QString>

#include <array>
#include <functional>

// The value rules of one device row: turns the row of the current reply, with the same
// device's row of the previous month, into one cell per column.
class ExportRow
{
public:
    using ErrorLog = std::function<void(const QString &)>;

    ExportRow(const QJsonObject &row, const QJsonObject &previous, const QString &addressName, bool onlyIntVal,
              ErrorLog logError);

    // The cell of one column. False when the row ends here; errorText() says why.
    bool cell(const ExportColumn &column, ExportCell *cell);
    QString errorText() const;

private:
    using Readings = std::array<QString, 4>;

    ExportCell dateCell(const QString &text) const;
    bool readingText(const QString &key, QString *text);
    bool loadReadings();
    bool loadDifferences(const QString &key);
    bool sumOf(const Readings &readings, const QString &key, QString *text);
    bool fail(const QString &text);

    QJsonObject m_row;
    QJsonObject m_previous;
    QString m_addressName;
    bool m_onlyIntVal;
    int m_resource;
    ErrorLog m_logError;
    QString m_errorText;
    bool m_readingsLoaded = false;
    bool m_differencesLoaded = false;
    Readings m_current;
    Readings m_old;
    Readings m_difference;
};
