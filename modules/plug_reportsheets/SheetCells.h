#pragma once

#include <QJsonArray>
#include <QPair>
#include <QString>
#include <QVector>

#include <optional>

// The cell texts and the reading rule that every report sheet shares.
namespace plug_reportsheets {

class SheetCells
{
public:
    // A number with exactly `decimals` decimals and a decimal comma; empty when the text
    // is no number.
    static QString formatNumber(const QString& text, int decimals);
    // A computed value: rounded to 2 decimals first, so 3-decimal columns end in 0.
    static QString formatComputed(double value, int decimals);
    // The value as it enters a total: rounded to `decimals` and read back.
    static double summand(double value, int decimals);

    // `val` of the first main reading of the device type in the records; empty when none.
    static QString mainReading(quint8 deviceType, const QJsonArray& values);
    // End minus start; 0 when the end reading is no positive number. None without a start
    // reading: the whole end reading would pass for a month's consumption.
    static std::optional<double> consumption(const QString& startReading, const QString& endReading);
    // "yyyy-MM-dd HH:mm" shown as "dd.MM.yyyy"; empty when missing or unreadable.
    static QString displayDate(const QString& text);

    // The skeleton of a sheet, in the order the sheets append it.
    static QString title(const QString& text);
    // Label and value rows; the values are HTML already.
    static QString headerTable(const QVector<QPair<QString, QString>>& rows);
    static QString reportTableStart();
    static QString headerCell(const QString& text, const QString& attributes = QString());
    static QString reportBodyStart();
    static QString reportTableEnd();
    static QString boldNumberCell(const QString& number);
    static QString textCell(const QString& text);
    static QString centredCell(const QString& text);
    static QString numberCell(const QString& number);
    static QString spacer();
    // The signature block of the water sheets, dated with `year`.
    static QString blankSignatureTable(int year);
};

} // namespace plug_reportsheets
