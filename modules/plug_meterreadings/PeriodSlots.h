#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace plug_meterreadings {

// The time slots of one readings table: a month of a year, a day of a month, an hour of a
// day or a day of a free period, counted from the start date. Gives each row's caption,
// whether its slot has begun at the given moment, its chart category, and how many rows
// the chart draws.
class PeriodSlots
{
    Q_DECLARE_TR_FUNCTIONS(PeriodSlots)

public:
    enum class Mode { None, Year, Month, Day, Period };

    PeriodSlots(Mode mode, const QDate& start, const QDateTime& now);

    // The server's name of the mode ("year", ...), empty for none.
    QString modeWord() const;
    QString caption(int row) const;
    bool hasBegun(int row) const;
    QString category(int row) const;
    // The rows the chart draws: those of slots that have come, at most the row count.
    int chartedRows(int rowCount) const;
    QString axisTitle() const;

private:
    // The row's date in the month and free-period views; invalid past the month's end.
    QDate rowDate(int row) const;

    Mode mode;
    QDate start;
    QDateTime now;
};

} // namespace plug_meterreadings
