/*
 * Reads the fields of one JSON row with type checks. A checked read returns the converted value or
 * goes through refuse, which stores the first error text in the object shared through the pointer.
 * A returned 0 or empty value therefore proves nothing until ok() has been asked.
 */
#include "reply/ReplyRow.h"

#include "reply/JsonNumbers.h"
#include "reply/JsonText.h"

#include <QCoreApplication>

namespace talvix {

namespace {

const char kContext[] = "talvix::ReplyRows";

} // namespace

ReplyRow::ReplyRow(const QJsonValue& value, int index, std::shared_ptr<Error> sharedError)
    : row(value.toObject())
    , rowIndex(index)
    , error(std::move(sharedError))
{
    // Uses the member, since the parameter has been moved from; the pointer must not be null. A
    // value that is no object leaves an empty row, and this text outlasts the field errors that
    // follow.
    if (!value.isObject() && error->text.isEmpty())
        error->text = QCoreApplication::translate(kContext, "Неверный формат данных: строка %1.").arg(index + 1);
}

// Works on a const row because the text lies behind the pointer, so a failure here turns ok()
// false for the other rows sharing it.
template <typename Value> Value ReplyRow::refuse(QLatin1String field, Value fallback) const
{
    if (error->text.isEmpty())
        error->text = fieldErrorText(rowIndex, field);
    return fallback;
}

QString ReplyRow::fieldErrorText(int index, QLatin1String field)
{
    return QCoreApplication::translate(kContext, "Неверный формат данных: строка %1, поле %2.")
        .arg(index + 1)
        .arg(field);
}

bool ReplyRow::present(QLatin1String field) const
{
    const QJsonValue value = row.value(field);
    // Unlike has(), a field holding null counts as absent.
    return !value.isUndefined() && !value.isNull();
}

qint64 ReplyRow::id(QLatin1String field) const
{
    qint64 number = 0;
    return readWholeNumber(row.value(field), &number) ? number : refuse<qint64>(field, 0);
}

qint64 ReplyRow::reference(QLatin1String field) const
{
    return referenceId(row.value(field));
}

qint64 ReplyRow::integer(QLatin1String field, qint64 minimum, qint64 maximum) const
{
    qint64 number = 0;
    // The 0 returned on refusal may lie outside the range asked for.
    return readNumberInRange(row.value(field), minimum, maximum, &number) ? number : refuse<qint64>(field, 0);
}

qint64 ReplyRow::optionalInteger(QLatin1String field, qint64 minimum, qint64 maximum, qint64 fallback) const
{
    // Only an absent field gives the fallback; a wrong type or range is refused and gives 0.
    return present(field) ? integer(field, minimum, maximum) : fallback;
}

double ReplyRow::number(QLatin1String field) const
{
    const QJsonValue value = row.value(field);
    return value.isDouble() ? value.toDouble() : refuse<double>(field, 0.0);
}

QString ReplyRow::text(QLatin1String field) const
{
    return replyText(row.value(field));
}

QJsonArray ReplyRow::array(QLatin1String field) const
{
    const QJsonValue value = row.value(field);
    return value.isArray() ? value.toArray() : refuse<QJsonArray>(field, QJsonArray());
}

QJsonObject ReplyRow::object(QLatin1String field) const
{
    const QJsonValue value = row.value(field);
    return value.isObject() ? value.toObject() : refuse<QJsonObject>(field, QJsonObject());
}

QJsonValue ReplyRow::value(QLatin1String field) const
{
    return row.value(field);
}

bool ReplyRow::has(QLatin1String field) const
{
    return row.contains(field);
}

} // namespace talvix
