#pragma once

#include <QJsonArray>
#include <QString>

class QJsonValue;

// Texts and nested lists from the server's JSON, read so that one odd value never costs a
// row: the server sends some text fields as numbers, and leaves fields out or null.
namespace talvix {

// A text field's text: a string as it is, a number as its decimal text (whole numbers
// without exponent, "1000000000", others in the shortest form that reads back the same),
// empty for null, a missing value, a boolean, an array or an object.
QString replyText(const QJsonValue& value);

// The elements of a nested list that are objects, in order; the others are left out, for
// the lists whose other elements are ignored (a readings row's "values").
QJsonArray objectElements(const QJsonValue& list);

} // namespace talvix
