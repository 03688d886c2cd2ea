/*
 * Syntax checks on account input that return a verdict and leave the text unchanged; only the
 * password check disregards surrounding whitespace, while spaces inside still count.
 */
#include "metering/AccountChecks.h"

namespace talvix {

namespace {

// Compares explicit ranges because QChar::isLetter would also accept accented and Cyrillic
// letters.
bool isLatinLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool isLoginChar(QChar c)
{
    return isLatinLetter(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_')
           || c == QLatin1Char('-') || c == QLatin1Char('.');
}

} // namespace

bool isValidLogin(const QString &login)
{
    if (login.size() < 3 || !isLatinLetter(login.at(0)))
        return false;
    for (int i = 1; i < login.size(); ++i) {
        if (!isLoginChar(login.at(i)))
            return false;
    }
    return true;
}

bool isValidEmail(const QString &email)
{
    if (email.size() <= 4 || email.count(QLatin1Char('@')) != 1)
        return false;
    const int at = email.indexOf(QLatin1Char('@'));
    if (at == 0 || at == email.size() - 1)
        return false;
    return email.indexOf(QLatin1Char('.'), at + 2) >= 0;
}

bool isValidPassword(const QString &password)
{
    return password.trimmed().size() >= kMinPasswordLength;
}

} // namespace talvix
