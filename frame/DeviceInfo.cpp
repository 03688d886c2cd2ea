#include "frame/DeviceInfo.h"

#include "iface/BaseTransportInterface.h"
#include "reply/JsonNumbers.h"
#include "reply/JsonText.h"
#include "util/Conversions.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <limits>

namespace talvix {

namespace {

const char kContext[] = "QObject";
const char kCommand[] = "Get_DeviceInfo";
const char kScript[] = "client.cgi";
const char kNoRecord[] = QT_TRANSLATE_NOOP("QObject", "Не удалось получить информацию об устройстве.");
const char kBadFormat[] = QT_TRANSLATE_NOOP("QObject", "Неверный формат данных.");
const char kVerificationLabel[] = QT_TRANSLATE_NOOP("QObject", "Поверка до: ");
const char kAddressLabel[] = QT_TRANSLATE_NOOP("QObject", "Адрес: ");
const char kSubscriberLabel[] = QT_TRANSLATE_NOOP("QObject", "Абонент: ");

// A field of the card and the label its line starts with (none for the device's own text,
// whose lines carry their labels).
struct CardLine
{
    const char* field;
    const char* label;
};

const CardLine kCardLines[] = {
    {"infoText", nullptr},
    {"poverka", kVerificationLabel},
    {"address", kAddressLabel},
    {"abonent", kSubscriberLabel},
};

// A text field; a number (a serial number may come as one) reads as its decimal text.
QString fieldText(const QJsonObject& record, const char* key)
{
    return replyText(record.value(QLatin1String(key)));
}

// The label before the text, unless the server's text begins with it already.
QString labelled(const char* label, const QString& text)
{
    if (!label)
        return text;
    const QString prefix = QCoreApplication::translate(kContext, label);
    return text.startsWith(prefix) ? text : prefix + text;
}

// One row per value, so that neighbouring values never run together.
QString cardHtml(const QJsonObject& record)
{
    QString html = QStringLiteral("<table border=\"0\" cellpadding=\"2\" cellspacing=\"2\">");
    for (const CardLine& line : kCardLines) {
        const QString text = fieldText(record, line.field);
        if (!text.isEmpty())
            html += QLatin1String("<tr><td>") + vexa::newLinesToHtml(labelled(line.label, text).toHtmlEscaped())
                    + QLatin1String("</td></tr>");
    }
    return html + QLatin1String("</table>");
}

} // namespace

bool DeviceInfo::load(base_transport::Interface* transport, qint64 deviceId)
{
    m_card.clear();
    m_title.clear();
    transport->setCommand(QLatin1String(kCommand), false);
    transport->addParamInt64(QStringLiteral("DeviceId"), deviceId);
    if (!transport->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
        return fail(transport->errorString());
    const QJsonArray data = transport->replyData();
    if (data.isEmpty())
        return fail(QCoreApplication::translate(kContext, kNoRecord));
    if (!data.first().isObject())
        return fail(QCoreApplication::translate(kContext, kBadFormat));
    const QJsonObject record = data.first().toObject();
    qint64 code = 0;
    m_resourceCode = readNumberInRange(record.value(QLatin1String("resCode")), std::numeric_limits<int>::min(),
                                       std::numeric_limits<int>::max(), &code)
                         ? int(code)
                         : 0;
    m_title = fieldText(record, "modelName");
    const QString serial = fieldText(record, "zavNum");
    if (!serial.isEmpty())
        m_title += QStringLiteral(", №") + serial;
    m_card = cardHtml(record);
    m_lastError.clear();
    return true;
}

bool DeviceInfo::fail(const QString& error)
{
    m_lastError = error;
    return false;
}

} // namespace talvix
