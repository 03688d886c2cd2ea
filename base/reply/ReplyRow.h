#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QLatin1String>
#include <QString>

#include <memory>

namespace talvix {

// One row of a table reply as a module reads it: each typed read names its field, and the
// first read that fails (field missing, wrong type, a fraction where a whole number
// belongs, a number outside its range) records one error text naming the row (counted
// from 1) and the field; later reads keep that first text. A failed read returns the
// type's empty value, so a caller may read every field and check ok() once.
// Rows come from ReplyRows, which shares the error among all rows of one reply.
class ReplyRow
{
public:
    struct Error
    {
        QString text;
    };

    ReplyRow(const QJsonValue& row, int index, std::shared_ptr<Error> error);

    // A server identifier: a whole number within 64 bits.
    qint64 id(QLatin1String field) const;
    // A whole number within [minimum, maximum]: fixed-width codes, statuses, counters.
    qint64 integer(QLatin1String field, qint64 minimum, qint64 maximum) const;
    // The same, the fallback when the field is missing or null.
    qint64 optionalInteger(QLatin1String field, qint64 minimum, qint64 maximum, qint64 fallback) const;
    // Any JSON number.
    double number(QLatin1String field) const;
    // A string.
    QString text(QLatin1String field) const;
    // A string; empty when the field is missing or null.
    QString optionalText(QLatin1String field) const;
    QJsonArray array(QLatin1String field) const;
    QJsonObject object(QLatin1String field) const;
    // The raw value, never refused.
    QJsonValue value(QLatin1String field) const;
    bool has(QLatin1String field) const;

    int index() const { return rowIndex; }
    bool ok() const { return error->text.isEmpty(); }
    QString errorText() const { return error->text; }

private:
    // Records the first failure; returns the fallback so reads stay one line.
    template <typename Value> Value refuse(QLatin1String field, Value fallback) const;
    bool present(QLatin1String field) const;

    QJsonObject row;
    int rowIndex;
    std::shared_ptr<Error> error;
};

} // namespace talvix
