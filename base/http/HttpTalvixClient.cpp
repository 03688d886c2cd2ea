/*
 * Builds requests to the command server, sends them through the inherited HTTP client and unpacks
 * the JSON envelope that comes back. The form, multipart and JSON sends each prepare the inherited
 * request fields, post, and on success go through readEnvelope to parseReply, which fills the
 * public attributes. The byte calls share sendFields and hand back the raw reply without looking
 * for an envelope. State lives in the object, so the attributes and errorString describe the
 * latest parsed reply and must be read before the next send. The expected resultType has to be in
 * place before a reply is parsed.
 */
#include "http/HttpTalvixClient.h"

#include "http/HttpConstants.h"
#include "http/HttpFunctions.h"
#include "reply/ServerErrors.h"
#include "util/Conversions.h"

#include <QHttpMultiPart>
#include <QJsonObject>

#include <limits>

namespace talvix {

namespace {

const quint16 ResultTypeMismatchCode = 129;
// Lies at the top of the int range, so a reply that really carries 2147483647 is rejected as a bad
// value too.
const int BadErrorCode = std::numeric_limits<int>::max();
const QString ServerDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString NoServerVersion = QStringLiteral("0.0.0.0");

QHttpPart textPart(const QString &name, const QString &value)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=\"" + name.toUtf8() + '"');
    part.setRawHeader("Content-Type", vexa::http::MimeTextPlain.toUtf8());
    part.setBody(value.toUtf8());
    return part;
}

QHttpPart dataPart(const QByteArray &bytes)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=\"DATA\"");
    part.setRawHeader("Content-Type", vexa::http::MimeOctetStream.toUtf8());
    part.setRawHeader("Content-Transfer-Encoding", "binary");
    part.setBody(bytes);
    return part;
}

// The integral value of errorCode when it fits a signed 32-bit number, else the marker of
// a bad value.
int errorCodeOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return BadErrorCode;
    // The range test comes first because converting a double outside the qint64 range is
    // undefined. The round trip then rejects fractions: 5.5 becomes 5, which differs from 5.5,
    // while 5.0 passes as 5.
    const double number = value.toDouble();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()
        || number != static_cast<double>(static_cast<qint64>(number)))
        return BadErrorCode;
    return static_cast<int>(number);
}

// Brings an id of any scalar JSON type to text, so the number 42 and the string "42" both give
// "42". Null, arrays and objects give an empty text.
QString idText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QVariant(value.toDouble()).toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

} // namespace

HttpTalvixClient::HttpTalvixClient(QObject *parent)
    : vexa::HttpClient(parent)
{
}

int HttpTalvixClient::resultTypeCode(const QJsonValue &value)
{
    if (!value.isString())
        return ResultOther;
    const QString name = value.toString().toUpper();
    if (name == QLatin1String("OK"))
        return ResultOk;
    if (name == QLatin1String("INFO"))
        return ResultInfo;
    if (name == QLatin1String("TABLE"))
        return ResultTable;
    return ResultOther;
}

void HttpTalvixClient::applyTimeout(qint64 timeoutMs)
{
    // Zero or a negative value selects defaultTimeout, which starts at 10000 ms, so a caller can
    // pass 0 to ask for the usual wait.
    timeout = timeoutMs <= 0 ? defaultTimeout : timeoutMs;
}

bool HttpTalvixClient::readEnvelope()
{
    // A null document with errorString already set keeps that earlier message instead of replacing
    // it with the general parse error.
    const QJsonDocument document = replyJson();
    if (document.isNull() && !errorString.isEmpty())
        return false;
    // An empty reply is no answer at all; it must not pass as a failure without a reason.
    if (document.isNull() || document.isEmpty())
        return failParse(tr("Ошибка при разборе JSON формата."));
    return parseReply(document);
}

// Sends the params and address already set on the object. Unlike the other sends it does not clear
// params, so the caller fills them first.
bool HttpTalvixClient::sendFormRequest(int expectedResultType, qint64 timeoutMs)
{
    resultType = expectedResultType;
    applyTimeout(timeoutMs);
    contentType = vexa::http::MimeFormUrlEncoded;
    if (!getOrPost(false))
        return false;
    return readEnvelope();
}

// Takes no expected type: parseReply compares the answer with the resultType the object already
// holds, ResultTable unless it was changed.
bool HttpTalvixClient::sendMultipartRequest(const QStringList &fields, const QByteArray &bytes, qint64 timeoutMs,
                                            const QString &auth)
{
    params.clear();
    applyTimeout(timeoutMs);
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QString key;
    QString value;
    for (const QString &field : fields) {
        // Only items with both a key and a value become parts: "a=1" is sent, while "a=" and
        // "a=b=c" are skipped without an error.
        if (vexa::splitParamItem(field, &key, &value))
            multiPart->append(textPart(key, value));
    }
    if (!auth.isEmpty())
        multiPart->append(textPart(QStringLiteral("Auth"), auth));
    if (!bytes.isEmpty())
        multiPart->append(dataPart(bytes));
    const bool sent = postMultipart(multiPart);
    // Queued before the result is checked, so the parts are released after a failed send as well.
    multiPart->deleteLater();
    if (!sent)
        return false;
    return readEnvelope();
}

bool HttpTalvixClient::sendJsonRequest(int expectedResultType, const QJsonDocument &document, qint64 timeoutMs)
{
    params.clear();
    resultType = expectedResultType;
    applyTimeout(timeoutMs);
    body = document.toJson(QJsonDocument::Compact);
    contentType = vexa::http::MimeJson;
    if (!postRaw())
        return false;
    return readEnvelope();
}

// Replaces the object's address and parameters and uses defaultTimeout. On failure the caller's
// bytes stay untouched.
bool HttpTalvixClient::sendFields(const QString &requestUrl, const QStringList &fields, bool useGet, QByteArray &bytes)
{
    params.clear();
    url = requestUrl;
    timeout = defaultTimeout;
    QString key;
    QString value;
    for (const QString &field : fields) {
        if (vexa::splitParamItem(field, &key, &value))
            params.insert(key, value);
    }
    if (!getOrPost(useGet))
        return false;
    bytes = replyData;
    return true;
}

bool HttpTalvixClient::getBytes(const QString &requestUrl, const QStringList &fields, QByteArray &bytes)
{
    return sendFields(requestUrl, fields, true, bytes);
}

bool HttpTalvixClient::postBytes(const QString &requestUrl, const QStringList &fields, QByteArray &bytes)
{
    return sendFields(requestUrl, fields, false, bytes);
}

// Returns false so that a check can record its message and leave in one statement.
bool HttpTalvixClient::failParse(const QString &message)
{
    errorString = message;
    return false;
}

bool HttpTalvixClient::parseReply(const QJsonDocument &document)
{
    // Everything a reply fills is reset before the first check, so a rejected reply cannot leave
    // values of the previous one behind. One millisecond before the epoch stands for "no server
    // time". resultType is kept, being the caller's expectation.
    serverDateTime = QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC);
    serverSoftVer = NoServerVersion;
    data = QJsonArray();
    text.clear();
    id.clear();

    if (!document.isObject())
        return failParse(tr("Ошибка при разборе JSON формата."));
    const QJsonObject object = document.object();
    if (!object.contains(QLatin1String("info")))
        return failParse(tr("Ошибка при разборе JSON: объект 'info' не найден."));
    // An "info" that is not an object turns into an empty one here and fails at the serverDateTime
    // check below.
    const QJsonObject info = object.value(QLatin1String("info")).toObject();

    if (info.contains(QLatin1String("serverSoftVer")))
        serverSoftVer = info.value(QLatin1String("serverSoftVer")).toString();
    if (!info.contains(QLatin1String("serverDateTime")))
        return failParse(tr("Ошибка при разборе JSON: объект 'serverDateTime' не найден."));
    // Only the presence of the member is enforced. Text in another layout, such as
    // "2024-05-01T10:20:30", gives an invalid QDateTime and parsing goes on.
    serverDateTime =
        QDateTime::fromString(info.value(QLatin1String("serverDateTime")).toString(), ServerDateTimeFormat);
    if (!info.contains(QLatin1String("resultType")))
        return failParse(tr("Ошибка при разборе JSON: объект 'resultType' не найден."));
    const int receivedType = resultTypeCode(info.value(QLatin1String("resultType")));
    if (!info.contains(QLatin1String("errorCode")))
        return failParse(tr("Ошибка при разборе JSON: объект 'errorCode' не найден."));
    const int code = errorCodeOf(info.value(QLatin1String("errorCode")));
    if (code == BadErrorCode)
        return failParse(tr("Ошибка при разборе JSON: Неверное значение 'errorCode'."));

    // An errorText member wins even when it is empty; the table is asked only when the member is
    // absent. This also sets errorString for code 0, so the return value, not the text, tells
    // success.
    errorString = info.contains(QLatin1String("errorText")) ? info.value(QLatin1String("errorText")).toString()
                                                            : serverErrorText(static_cast<quint16>(code));
    const QJsonValue textValue = object.value(QLatin1String("text"));
    if (textValue.isString())
        text = textValue.toString();
    if (code != 0) {
        // Never a failure without a reason: the table's text, else the bare code.
        if (errorString.isEmpty())
            errorString = text.isEmpty() ? tr("Ошибка сервера (код %1).").arg(code) : text;
        return false;
    }
    // Compared only after the error code, so a server error sent with another result type is
    // reported with its own reason and not as a type mismatch.
    if (receivedType != resultType)
        return failParse(serverErrorText(ResultTypeMismatchCode));
    if (object.contains(QLatin1String("id")))
        id = idText(object.value(QLatin1String("id")));
    const QJsonValue dataValue = object.value(QLatin1String("data"));
    // A table whose rows are not a list would otherwise read as an empty, fresh table.
    if (resultType == ResultTable && !dataValue.isUndefined() && !dataValue.isArray())
        return failParse(tr("Ошибка при разборе JSON: объект 'data' не является массивом."));
    if (dataValue.isArray())
        data = dataValue.toArray();
    return true;
}

QString HttpTalvixClient::parseServerVersion(int *first, int *second, int *third, int *fourth) const
{
    const int blank = serverSoftVer.indexOf(QLatin1Char(' '));
    const QString numbers = blank > 0 ? serverSoftVer.left(blank) : serverSoftVer;
    const QStringList pieces = numbers.split(QLatin1Char('.'));
    int *const outs[] = {first, second, third, fourth};
    for (int i = 0; i < 4; ++i) {
        if (outs[i])
            *outs[i] = i < pieces.size() ? vexa::strToInt(pieces.at(i), 0) : 0;
    }
    return serverSoftVer;
}

} // namespace talvix
