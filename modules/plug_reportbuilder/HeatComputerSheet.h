#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>

#include <array>

class QTableWidget;

namespace plug_reportbuilder {

class ReportWorkbook;

// The daily or hourly archive of one heat computer: per row the temperatures, pressures,
// volume, water masses and heat energy the kind's sheet shows, then a totals row with the
// working hours, the averages and the period differences; into the result table and the
// workbook.
class HeatComputerSheet
{
public:
    enum Quantity { Outdoor, T1, T2, P1, P2, V1, M1, M2, M3, Q, QuantityCount };

    // The kind (15, 16 or 17) and the hours of one archive row ("24" or "1").
    HeatComputerSheet(QTableWidget* table, ReportWorkbook* workbook, int kind, const QString& hours);

    // False with the message in lastError at an unknown kind or a reply of the wrong
    // structure; the rows made so far stay in the table.
    bool fill(const QJsonArray& rows);
    QString lastError() const { return error; }

    struct Slot
    {
        QString text;
        quint16 unit = 0;
        bool filled() const { return !text.isEmpty(); }
    };

private:
    enum class Content { DateTime, Hours, Dash, Empty, Value };
    struct Column
    {
        Content content;
        Quantity quantity;
        int decimals;
        bool centred;
    };
    struct UpperCell
    {
        int column;
        int across; // 0: the cell spans both header rows
        QString text;
        QString placeholder;
        QString attributes;
    };
    struct LowerCell
    {
        int column;
        QString text;
        QString attributes;
    };

    bool readRow(const QJsonObject& row, bool first, bool last, std::array<Slot, QuantityCount>* quantities);
    void offerPeriodReading(Quantity quantity, const QString& reading, bool first, bool last);
    void addDataRow(int row, const QJsonObject& archiveRow, const std::array<Slot, QuantityCount>& quantities);
    void addTotalsRow(int dataRows);
    void addColumnNumbers();
    void addHeaders();
    void addTwoHeaderRows(const QList<UpperCell>& upper, const QList<LowerCell>& lower);
    QString unitText(Quantity quantity, const QString& separator) const;
    bool fail(const QString& text);

    QTableWidget* table;
    ReportWorkbook* workbook;
    int kind;
    QString hours;
    QList<Column> columns;
    std::array<quint16, QuantityCount> units{};
    std::array<double, QuantityCount> sums{};
    std::array<int, QuantityCount> counts{};
    std::array<QString, QuantityCount> periodStart;
    std::array<QString, QuantityCount> periodEnd;
    QString error;
};

} // namespace plug_reportbuilder
