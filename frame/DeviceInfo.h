#pragma once

#include <QString>

namespace base_transport {
class Interface;
}

namespace talvix {

// The device card that the views of one device show above their table: the server's
// "Get_DeviceInfo" record as a one-row rich-text table, with the title and resource code
// the view's value texts, chart and exports use.
class DeviceInfo
{
public:
    // Asks for the device's record; false with lastError() set (the transport's error,
    // "Не удалось получить информацию об устройстве." for no record, "Неверный формат
    // данных." for a record that is not an object). On failure the card and the title are
    // empty and the resource code keeps its last value.
    bool load(base_transport::Interface* transport, qint64 deviceId);

    // The card: infoText, then poverka, address and abonent after their labels ("Поверка
    // до: ", "Адрес: ", "Абонент: "), each in a row of its own, the empty ones left out.
    // The server's texts are escaped, since the card is rich text with live links.
    QString card() const { return m_card; }
    // The model name, then ", №" and the serial number when there is one.
    QString title() const { return m_title; }
    int resourceCode() const { return m_resourceCode; }
    QString lastError() const { return m_lastError; }

private:
    bool fail(const QString& error);

    QString m_card;
    QString m_title;
    int m_resourceCode = 0;
    QString m_lastError;
};

} // namespace talvix
