/*
 * Turns a JSON value into text and reduces a list to its objects; what does not fit becomes empty
 * or is dropped, and no error is reported.
 */
#include "reply/JsonText.h"

#include "reply/JsonNumbers.h"

#include <QJsonValue>
#include <QLocale>

namespace talvix {

namespace {

// 2^53: whole numbers below it are exact in a double and written digit by digit.
const double kExactWholeLimit = 9007199254740992.0;

} // namespace

QString replyText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        qint64 whole = 0;
        // From 2^53 on, neighbouring whole numbers can share one double, so such values take the
        // shortest form below, as 2.5 does.
        if (readWholeNumber(value, &whole) && number < kExactWholeLimit && number > -kExactWholeLimit)
            return QString::number(whole);
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    default:
        return QString();
    }
}

QJsonArray objectElements(const QJsonValue& list)
{
    QJsonArray objects;
    // A value that is no array gives an empty one here, so the result is empty too.
    for (const QJsonValue& element : list.toArray()) {
        if (element.isObject())
            objects.append(element);
    }
    return objects;
}

} // namespace talvix
