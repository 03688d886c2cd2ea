#pragma once

#include <QJsonValue>
#include <QString>

namespace vexa {

// What the CGI debug listings hide: values whose name looks like a credential.
namespace secretmask {

// The text written in place of a hidden value.
QString mask();

// True when the name, in any letter case, contains "pass", "auth", "token", "secret",
// "sid", "session", "key" or "pwd".
bool isSecretName(const QString &name);

// The value of a request variable as the header listing shows it: the query string and
// the cookies are listed (masked) elsewhere, so they are hidden here, as is the query
// part of the request URI.
QString headerValue(const QString &name, const QString &value);

// The value with every object member of a secret name, at any depth, replaced by mask().
QJsonValue maskJson(const QJsonValue &value);

} // namespace secretmask
} // namespace vexa
