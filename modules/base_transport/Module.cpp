/*
 * Collects a command with its parameters, sends it through one HTTP client and keeps the outcome
 * for the getters. Call setCommand before the addParam methods, because it clears the parameters;
 * sendRequest then sends both, while sendJson and sendData take their content from the caller.
 * Each send first runs prepare, which needs the profile given to init, and then finish, which
 * turns the client's result into the error text and code. The reply getters read straight from the
 * client that all three kinds of request share.
 */
#include "Module.h"

#include "http/ProfileProxy.h"
#include "iface/BaseSessionInterface.h"
#include "reply/RequestFields.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QNetworkProxy>

namespace base_transport {

namespace {

const char kName[] = "base_transport";
const char kVersion[] = "1.0.0";
const qint64 kMillisecondsPerSecond = 1000;

// Server error codes that mean the session's authorisation no longer holds: a missing or
// malformed token, a switched-off, inactive or expired account.
const int kSessionFailureCodes[] = {136, 137, 140, 147, 212, 213, 214};

QString field(const char* name, const QString& value)
{
    return QLatin1String(name) + QLatin1Char('=') + value;
}

QString notInitialisedText()
{
    return Module::tr("Модуль транспорта не инициализирован.");
}

// The HTTP statuses a server or a proxy in front of it gives, in the user's words.
QString httpStatusWords(int status)
{
    switch (status) {
    case 400:
        return Module::tr("неверный запрос");
    case 401:
    case 407:
        return Module::tr("требуется авторизация");
    case 403:
        return Module::tr("доступ запрещен");
    case 404:
        return Module::tr("адрес не найден");
    case 408:
        return Module::tr("истекло время ожидания запроса");
    case 413:
        return Module::tr("слишком большой запрос");
    case 429:
        return Module::tr("слишком много запросов");
    case 500:
        return Module::tr("внутренняя ошибка сервера");
    case 502:
        return Module::tr("ошибка шлюза");
    case 503:
        return Module::tr("сервер временно недоступен");
    case 504:
        return Module::tr("шлюз не дождался ответа сервера");
    default:
        // The caller passes only statuses from 400 up, so this splits the remaining 4xx codes from
        // the server errors: 418 reads as a rejected request, 501 as a server error.
        return status < 500 ? Module::tr("запрос отклонен") : Module::tr("ошибка сервера");
    }
}

// A transfer failure the user can act on, without the network module's English text and
// the server's internal address; other failures keep their text.
QString transferErrorText(const talvix::HttpTalvixClient& client)
{
    if (client.timedOut) {
        // Rounds up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2, and a wait under one
        // second is not reported as 0.
        const qint64 seconds = (client.timeout + kMillisecondsPerSecond - 1) / kMillisecondsPerSecond;
        return Module::tr("Сервер не ответил за %1 с.").arg(seconds);
    }
    if (client.httpStatus >= 400)
        return Module::tr("Сервер ответил ошибкой HTTP %1: %2.")
            .arg(client.httpStatus)
            .arg(httpStatusWords(client.httpStatus));
    return client.errorString;
}

} // namespace

Module::Module(QObject* parent)
    : QObject(parent)
{
    connect(this, &Module::cancel, &client, &vexa::HttpClient::abortRequest);
}

QString Module::name() const
{
    return QLatin1String(kName);
}

QString Module::author() const
{
    return tr("QVR Software");
}

QString Module::description() const
{
    return tr("Модуль ядра Talvix: транспорт команд сервера.");
}

QString Module::version() const
{
    return QLatin1String(kVersion);
}

// Keeps the pointer without owning it; every send reads the profile again, so it must outlive its
// use here. A null profile makes init, setAuthToken and the sends return false.
bool Module::init(base_session::Interface* profile)
{
    session = profile;
    lastError.clear();
    return session != nullptr;
}

bool Module::setAuthToken(const QString& newToken)
{
    if (!session) {
        lastError = notInitialisedText();
        return false;
    }
    token = newToken;
    return true;
}

QString Module::authToken() const
{
    return token;
}

// Old parameters are dropped so that they cannot travel with the new command. Sending does not
// clear them, so a repeated sendRequest carries the same set.
void Module::setCommand(const QString& name, bool)
{
    command = name;
    params.clear();
}

// A name added twice keeps only the later value.
void Module::addParam(const QString& name, const QString& value)
{
    params.insert(name, value);
}

void Module::addParamInt(const QString& name, int value)
{
    addParam(name, QString::number(value));
}

void Module::addParamInt64(const QString& name, qint64 value)
{
    addParam(name, QString::number(value));
}

void Module::addParamString(const QString& name, const QString& value)
{
    addParam(name, value);
}

// Only sendData uses this value, and it stays in force until the next call; the other sends take
// their result type as an argument.
void Module::setResultType(int resultType)
{
    nextResultType = resultType;
}

bool Module::prepare(const QString& script)
{
    // Reset here as well as in finish, because a send without a profile returns before finish and
    // would leave the previous code standing.
    lastCode = 0;
    if (!session) {
        lastError = notInitialisedText();
        return false;
    }
    client.url = session->serverUrl() + script;
    client.defaultTimeout = qint64(session->serverTimeout()) * kMillisecondsPerSecond;
    vexa::applyProfileProxy(&client, *session);
    return true;
}

bool Module::sendRequest(int resultType, qint64 timeoutMs, const QString& script)
{
    if (!prepare(script))
        return false;
    // The service fields go into the client's copy, leaving the collected parameters unchanged.
    // They are inserted last and so replace parameters of the same name.
    client.params = params;
    client.params.insert(QLatin1String(talvix::kCommandField), command);
    client.params.insert(QLatin1String(talvix::kClientVersionField), QCoreApplication::applicationVersion());
    if (!token.isEmpty())
        client.params.insert(QLatin1String(talvix::kAuthField), token);
    return finish(client.sendFormRequest(resultType, timeoutMs));
}

bool Module::sendJson(int resultType, const QJsonDocument& document, qint64 timeoutMs, const QString& script)
{
    if (!prepare(script))
        return false;
    QJsonDocument body = document;
    // In an object, a token or version the caller has already set wins, unlike in sendRequest. A
    // document that is an array goes out as it is, without either field.
    if (document.isObject()) {
        QJsonObject object = document.object();
        if (!token.isEmpty() && !object.contains(QLatin1String(talvix::kAuthField)))
            object.insert(QLatin1String(talvix::kAuthField), token);
        if (!object.contains(QLatin1String(talvix::kClientVersionField)))
            object.insert(QLatin1String(talvix::kClientVersionField), QCoreApplication::applicationVersion());
        body = QJsonDocument(object);
    }
    return finish(client.sendJsonRequest(resultType, body, timeoutMs));
}

// The command and parameters collected by setCommand and addParam are not sent here; the caller
// supplies everything in the fields. The token is handed to the client separately, not as one of
// them.
bool Module::sendData(const QString& script, const QStringList& fields, const QByteArray& data, qint64 timeoutMs)
{
    if (!prepare(script))
        return false;
    client.resultType = nextResultType;
    QStringList allFields = fields;
    allFields.append(field(talvix::kClientVersionField, QCoreApplication::applicationVersion()));
    return finish(client.sendMultipartRequest(allFields, data, timeoutMs, token));
}

bool Module::finish(bool sent)
{
    lastCode = 0;
    if (sent) {
        lastError.clear();
        return true;
    }
    lastError = transferErrorText(client);
    // A reply that is not JSON, or has no "info" object, yields empty objects along this chain and
    // so code 0. A reply of {"info":{"errorCode":137}} gives 137, which ends the session below.
    const QJsonObject info = QJsonDocument::fromJson(client.replyData).object().value(QLatin1String("info")).toObject();
    lastCode = info.value(QLatin1String("errorCode")).toInt();
    // Without a token there is no session to end, so a refused login, or a second failure after
    // the token was dropped, emits no signal.
    if (!token.isEmpty() && isSessionFailure(lastCode)) {
        // The session is over on the server: drop its token before anyone sends again.
        token.clear();
        // Emitted after the clearing, so a directly connected slot can set a new token without
        // losing it on return.
        emit sessionUpdError(lastError);
    }
    return false;
}

bool Module::isSessionFailure(int code)
{
    for (int failure : kSessionFailureCodes) {
        if (code == failure)
            return true;
    }
    return false;
}

QString Module::errorString() const
{
    return lastError;
}

int Module::errorCode() const
{
    return lastCode;
}

QString Module::replyText() const
{
    return client.text;
}

QString Module::replyId() const
{
    return client.id;
}

QJsonArray Module::replyData() const
{
    return client.data;
}

} // namespace base_transport
