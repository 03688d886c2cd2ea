/*
 * Decides by name what the debug log hides and puts a fixed text in its place; JSON is masked by
 * walking down through its objects and arrays.
 */
#include "cgi/SecretMask.h"

#include "http/HttpConstants.h"

#include <QJsonArray>
#include <QJsonObject>

namespace vexa {
namespace secretmask {

namespace {

// The length is fixed, so the mask does not reveal how long the value was.
const char MaskText[] = "********";
const char *const SecretWords[] = {"pass", "auth", "token", "secret", "sid", "session", "key", "pwd"};

} // namespace

QString mask()
{
    return QString::fromLatin1(MaskText);
}

// Matches parts of words, so "inside" is hidden as well because of "sid".
bool isSecretName(const QString &name)
{
    for (const char *word : SecretWords) {
        if (name.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString headerValue(const QString &name, const QString &value)
{
    if (isSecretName(name))
        return mask();
    if (name == http::CgiQueryString || name == http::CgiHttpCookie)
        return mask();
    // "/a?x=1" is listed as "/a?********".
    if (name == http::CgiRequestUri) {
        const int query = value.indexOf(QLatin1Char('?'));
        if (query >= 0)
            return value.left(query + 1) + mask();
    }
    return value;
}

QJsonValue maskJson(const QJsonValue &value)
{
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue &item : value.toArray())
            array.append(maskJson(item));
        return array;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        // A secret member is replaced whole, even an object or array, without descending into it.
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = isSecretName(it.key()) ? QJsonValue(mask()) : maskJson(it.value());
        return object;
    }
    return value;
}

} // namespace secretmask
} // namespace vexa
