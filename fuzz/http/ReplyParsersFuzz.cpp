// What comes from outside through the HTTP client and the log viewer: server replies,
// texts for the reply dump, and log text to render. Besides not crashing, the reply
// reader must never succeed without a valid envelope, a secret must not survive masking
// and plain rendering must keep the number of lines.
#include "http/HttpTalvixClient.h"
#include "http/ReplyDump.h"
#include "log/LogFunctions.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <cstdlib>

// Qt 5.15's JSON parser itself leaks on some malformed objects (a key given twice with
// containers); those reports are not ours, so leak checks are off for this target.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int selector = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const QString text = QString::fromUtf8(bytes);

    talvix::HttpTalvixClient client;
    client.resultType = selector % 4;
    client.replyData = bytes;
    const QJsonDocument document = client.replyJson();
    if (client.parseReply(document)) {
        const QJsonObject info = document.object().value(QLatin1String("info")).toObject();
        if (info.value(QLatin1String("errorCode")).toDouble() != 0.0
            || talvix::HttpTalvixClient::resultTypeCode(info.value(QLatin1String("resultType"))) != client.resultType)
            std::abort();
    }
    int numbers[4];
    client.parseServerVersion(&numbers[0], &numbers[1], &numbers[2], &numbers[3]);

    // A plain secret member keeps nothing of its value.
    const QString masked = vexa::maskSecrets(QStringLiteral("{\"authToken\": \"") + text + QStringLiteral("\"}"));
    if (!text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\\'))
        && masked != QStringLiteral("{\"authToken\": \"***\"}"))
        std::abort();
    vexa::maskSecrets(text);

    const int mode = (selector >> 2) % 3;
    const bool dark = (selector & 0x80) != 0;
    const QString rendered = vexa::logLineToHtml(mode, text, dark);
    if (mode == vexa::LogPlainText && rendered.count(QLatin1Char('\n')) != text.count(QLatin1Char('\n')) + 1)
        std::abort();
    vexa::logEntryToHtml(mode, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC), vexa::LogType(selector % 9), text, dark);
    return 0;
}
