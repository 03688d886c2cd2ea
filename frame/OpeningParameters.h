#pragma once

#include <QJsonObject>
#include <QString>

class QDate;

namespace talvix {

// The JSON object another module opens a record module with (callModule's parameters).
// Each read leaves the user's message in lastError() when it fails: an empty object
// "Не найден список параметров.", a required key that is missing "Не найден параметр
// DeviceId.", a value that does not read "Неверный формат параметра DeviceId.". Forms check
// isEmpty() before their busy text and read the keys under it, in their own order.
class OpeningParameters
{
public:
    explicit OpeningParameters(const QJsonObject& parameters);

    // False, with the message of the missing list, when the object holds no key.
    bool checkNotEmpty();
    bool contains(const QString& key) const;

    // A record id: a whole JSON number or a text of a decimal whole number, 64 bits. An
    // absent key leaves *value as it is and succeeds.
    bool readId(const QString& key, qint64* value);
    // The same for a key that must be there.
    bool readRequiredId(const QString& key, qint64* value);
    // A date as the text "yyyy-MM-dd"; an absent key leaves *value as it is and succeeds.
    bool readDate(const QString& key, QDate* value);
    // True only for the JSON value true: a number or a text counts as false.
    bool flag(const QString& key) const;
    // The text of the key, or the fallback when the key is absent or holds no text.
    QString text(const QString& key, const QString& fallback = QString()) const;

    QString lastError() const { return m_lastError; }

private:
    bool refuseFormat(const QString& key);

    QJsonObject m_parameters;
    QString m_lastError;
};

} // namespace talvix
