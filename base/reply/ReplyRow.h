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
// type's empty value, so a caller may read every field and check ok() once. Texts and
// references that may be empty are never refused: only what an action sends back or a
// fixed-width field can cost a row.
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
    // A text field, never refused: a string as it is, a number as its decimal text, empty
    // for null, a missing field and anything else (see replyText).
    QString text(QLatin1String field) const;
    // A reference to another record that may be empty (a subscriber, an object, a model):
    // the id as a number or a text of digits, 0 ("none") for null, a missing field or a
    // value that is no id. Never refused: the row stays and shows no such record.
    qint64 reference(QLatin1String field) const;
    QJsonArray array(QLatin1String field) const;
    QJsonObject object(QLatin1String field) const;
    // The raw value, never refused.
    QJsonValue value(QLatin1String field) const;
    bool has(QLatin1String field) const;

    // The error text of a refused field of the row at the index (counted from 0).
    static QString fieldErrorText(int index, QLatin1String field);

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
