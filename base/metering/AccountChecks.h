#pragma once

#include <QString>

namespace talvix {

// A login: at least three characters, a Latin letter first, then Latin letters,
// digits, "_", "-" or ".".
bool isValidLogin(const QString &login);

// An e-mail address: longer than four characters, exactly one "@" inside the text and a
// "." from the second character after it on.
bool isValidEmail(const QString &email);

// A password as it is kept: the trimmed text, at least kMinPasswordLength characters.
inline constexpr int kMinPasswordLength = 8;
bool isValidPassword(const QString &password);

} // namespace talvix
