/*
 * Builds the shared account messages, translated under the one context "AccountTexts", and
 * converts contacts between the stored "NULL" and an empty field.
 */
#include "frame/AccountTexts.h"

#include <QCoreApplication>

namespace talvix {

namespace {

const QLatin1String kEmptyContact("NULL");

} // namespace

QString invalidLoginText()
{
    return QCoreApplication::translate(
        "AccountTexts",
        "Некорректный логин.\nЛогин должен быть длиной от 3 до 40 символов.\nРазрешены латинские символы, "
        "цифры, а также символы '_', '-', '.',\nно первым должен быть буквенный символ.");
}

QString invalidEmailText()
{
    return QCoreApplication::translate("AccountTexts", "Некорректный адрес E-Mail.");
}

QString shortPasswordText()
{
    return QCoreApplication::translate("AccountTexts", "Длина пароля не может быть меньше 8 символов.");
}

QString shownContact(const QString& stored)
{
    // The match is exact and case-sensitive, so "null" is shown as it stands.
    return stored == kEmptyContact ? QString() : stored;
}

QString storedContact(const QString& typed)
{
    // A contact typed as "NULL" is stored unchanged and so shows as empty later.
    return typed.isEmpty() ? QString(kEmptyContact) : typed;
}

} // namespace talvix
