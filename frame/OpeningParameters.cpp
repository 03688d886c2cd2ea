/*
 * Reads typed values out of a JSON object and turns each failure into a translated message. The
 * readers return false on failure and put the message in m_lastError, which a later success does
 * not clear, so it has meaning only right after a false return. Optional readers succeed on an
 * absent key without touching the output, so callers set their default there first.
 */
#include "frame/OpeningParameters.h"

#include "reply/JsonNumbers.h"

#include <QCoreApplication>
#include <QDate>

namespace talvix {

namespace {

const char kContext[] = "QObject";
const char kDateFormat[] = "yyyy-MM-dd";
const char kNoList[] = QT_TRANSLATE_NOOP("QObject", "Не найден список параметров.");
const char kNoKey[] = QT_TRANSLATE_NOOP("QObject", "Не найден параметр %1.");
const char kBadKey[] = QT_TRANSLATE_NOOP("QObject", "Неверный формат параметра %1.");

} // namespace

OpeningParameters::OpeningParameters(const QJsonObject& parameters)
    : m_parameters(parameters)
{
}

bool OpeningParameters::checkNotEmpty()
{
    if (!m_parameters.isEmpty())
        return true;
    m_lastError = QCoreApplication::translate(kContext, kNoList);
    return false;
}

bool OpeningParameters::contains(const QString& key) const
{
    return m_parameters.contains(key);
}

bool OpeningParameters::readId(const QString& key, qint64* value)
{
    if (!m_parameters.contains(key))
        return true;
    // refuseFormat runs only when the parse fails, and its false becomes the result.
    return readIdentifier(m_parameters.value(key), value) || refuseFormat(key);
}

bool OpeningParameters::readRequiredId(const QString& key, qint64* value)
{
    // Presence is tested here because readId takes an absent key as success.
    if (m_parameters.contains(key))
        return readId(key, value);
    m_lastError = QCoreApplication::translate(kContext, kNoKey).arg(key);
    return false;
}

bool OpeningParameters::readDate(const QString& key, QDate* value)
{
    if (!m_parameters.contains(key))
        return true;
    // A value that is no text becomes an empty string and so an invalid date, refused just like
    // "2024-02-30".
    const QDate date = QDate::fromString(m_parameters.value(key).toString(), QLatin1String(kDateFormat));
    if (!date.isValid())
        return refuseFormat(key);
    *value = date;
    return true;
}

bool OpeningParameters::flag(const QString& key) const
{
    const QJsonValue value = m_parameters.value(key);
    return value.isBool() && value.toBool();
}

QString OpeningParameters::text(const QString& key, const QString& fallback) const
{
    const QJsonValue value = m_parameters.value(key);
    // An empty text that is present is returned as it is, not replaced by the fallback.
    return value.isString() ? value.toString() : fallback;
}

bool OpeningParameters::refuseFormat(const QString& key)
{
    m_lastError = QCoreApplication::translate(kContext, kBadKey).arg(key);
    return false;
}

} // namespace talvix
