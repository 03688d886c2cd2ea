/*
 * Sends one HTTP request at a time and blocks the caller until a reply, the time limit or an
 * abort. The sending calls end in perform(), which clears the last result, builds the request from
 * url and headers, lets a callback start the GET or POST, waits in a nested event loop and leaves
 * the outcome in replyData, errorString, httpStatus and timedOut. postForm() then also checks the
 * JSON error object in the reply. Arguments are stored in the object's fields, so a URL, body or
 * timeout given once also serves later calls.
 */
#include "http/HttpClient.h"

#include "http/HttpConstants.h"
#include "http/HttpFunctions.h"
#include "http/ReplyDump.h"
#include "http/SingleSendAccessManager.h"
#include "http/TlsTrust.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <cmath>

namespace vexa {

namespace {

const QString DefaultProxyHost = QStringLiteral("127.0.0.1");
const quint16 DefaultProxyPort = 3128;
const int ShownBodyBytes = 100;

// The first bytes of a body as one line of text: what a person needs to see what came.
QString bodyStart(const QByteArray &body)
{
    // The cut counts bytes and comes before decoding, so text in two-byte letters shows at most 50
    // of them.
    QString text = QString::fromUtf8(body.left(ShownBodyBytes));
    // Control characters become spaces and simplified() then merges them: "a\r\n\tb" shows as "a
    // b".
    for (QChar &c : text) {
        if (!c.isPrint())
            c = QLatin1Char(' ');
    }
    text = text.simplified();
    return body.size() > ShownBodyBytes ? text + QStringLiteral("…") : text;
}

QString unknownErrorText()
{
    return HttpClient::tr("Неизвестная ошибка.");
}

QString badErrorReplyText()
{
    return HttpClient::tr("Некорректный ответ JSON.");
}

} // namespace

HttpClient::HttpClient(QObject *parent)
    : QObject(parent)
    , contentType(http::MimeJson)
{
    // Setting useProxy alone later does not route through these defaults, because the type stays
    // NoProxy until setProxy() is called with use true.
    setProxy(false, DefaultProxyHost, DefaultProxyPort, 0, QString(), QString());
}

HttpClient::~HttpClient()
{
    emit abortRequest();
}

void HttpClient::setProxy(bool use, const QString &host, quint16 port, int socks5, const QString &user,
                          const QString &password)
{
    useProxy = use;
    proxy.setHostName(host);
    proxy.setPort(port);
    proxy.setUser(user);
    proxy.setPassword(password);
    // The host and login are stored even when the proxy is off; any nonzero socks5 selects SOCKS5,
    // zero selects HTTP.
    if (!use)
        proxy.setType(QNetworkProxy::NoProxy);
    else
        proxy.setType(socks5 != 0 ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy);
}

// Success is judged by errorString alone. unknownWhenEmpty therefore supplies a text for a failed
// transfer that brings none; postForm() is the caller that asks for it.
bool HttpClient::perform(const Sender &send, bool unknownWhenEmpty)
{
    replyData.clear();
    errorString.clear();
    httpStatus = 0;
    timedOut = false;

    const QUrl address(url, QUrl::TolerantMode);
    // Runs before the default TLS configuration is read below, so a change it makes there reaches
    // this request.
    trustCertificateFileFor(address);
    QNetworkRequest request(address);
    request.setSslConfiguration(QSslConfiguration::defaultConfiguration());
    // Set before the sender runs: a sender that sets its own content type replaces a Content-Type
    // given here.
    for (auto header = headers.cbegin(); header != headers.cend(); ++header)
        request.setRawHeader(header.key(), header.value());
    // Redirects are answers of their own: the server's scripts never redirect on success.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    // A proxy's password challenge needs the body sent again; everywhere else a request
    // reaches the server once.
    const bool passwordProxy = useProxy && proxy.type() == QNetworkProxy::HttpProxy && !proxy.user().isEmpty();
    SingleSendAccessManager manager(passwordProxy);
    if (useProxy)
        manager.setProxy(proxy);

    QNetworkReply *reply = send(manager, request);
    // The timer takes the low 32 bits of the limit as its interval.
    const int interval = static_cast<int>(static_cast<quint32>(timeout & 0xFFFFFFFF));
    // A timeout of 10000 stays 10000 ms, while 4294967296 + 5000 becomes 5000. Zero does not mean
    // unlimited: the timer fires as soon as the loop runs.
    waitForReply(reply, interval, [this](QEventLoop &loop, QTimer &timer, QNetworkReply &r) {
        // An abort stops the timer as well, so it is not recorded as a timeout. Reply, timer and
        // loop are gone after the call, and these connections go with them, so they do not pile up
        // on this object.
        connect(this, &HttpClient::abortRequest, &r, &QNetworkReply::abort);
        connect(this, &HttpClient::abortRequest, &timer, &QTimer::stop);
        connect(this, &HttpClient::abortRequest, &loop, &QEventLoop::quit);
        // waitForReply() has already connected the timeout to abort(), which makes the loop quit;
        // this slot still runs in the same signal, before exec() returns, so the flag is set in
        // time for the caller.
        connect(&timer, &QTimer::timeout, this, [this] { timedOut = true; });
    });
    // Without a reply the attribute is an invalid variant, which converts to 0.
    httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();

    // Qt reports a status such as 404 as an error, so its body is not read and replyData stays
    // empty. A 302 is no error under the manual redirect policy, and its body is kept.
    if (reply->error() == QNetworkReply::ContentReSendError)
        errorString = SingleSendAccessManager::droppedText();
    else if (!replySucceeded(reply))
        errorString = reply->errorString();
    else
        replyData = reply->readAll();
    const bool transferFailed = !replySucceeded(reply);
    if (unknownWhenEmpty && transferFailed && errorString.isEmpty())
        errorString = unknownErrorText();

    // Written before postForm() looks into the JSON, so the log holds the raw reply even when that
    // reply reports an error.
    writeReplyDump();
    // Released before its manager, which goes with this scope.
    delete reply;
    return errorString.isEmpty();
}

void HttpClient::writeReplyDump() const
{
    if (replyLogFile.isEmpty())
        return;
    if (!errorString.isEmpty()) {
        // The vexa:: prefix is needed because the member of the same name hides the free function.
        vexa::writeReplyDump(replyLogFile, errorString + QLatin1Char('\n'));
        return;
    }
    // Just the log is cut at a zero byte; replyData keeps all its bytes.
    const int zero = replyData.indexOf('\0');
    vexa::writeReplyDump(replyLogFile, QString::fromUtf8(zero < 0 ? replyData : replyData.left(zero)));
}

bool HttpClient::postRaw()
{
    return perform(
        [this](QNetworkAccessManager &manager, QNetworkRequest request) {
            request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
            return manager.post(request, body);
        },
        false);
}

bool HttpClient::postForm()
{
    // Parameters win over the body and overwrite it with their encoded form. With no parameters
    // the stored body goes out as JSON.
    const bool form = !params.isEmpty();
    if (form)
        body = paramsToUrlEncoded();
    const bool sent = perform(
        [this, form](QNetworkAccessManager &manager, QNetworkRequest request) {
            request.setHeader(QNetworkRequest::ContentTypeHeader, form ? http::MimeFormUrlEncoded : http::MimeJson);
            return manager.post(request, body);
        },
        true);
    // The reply is parsed after a successful transfer only, so a network error text is not
    // replaced by a parse error.
    return sent && checkErrorReply();
}

bool HttpClient::postMultipart(QHttpMultiPart *multiPart)
{
    // No content type is set here, since Qt adds it with the boundary. Qt does not take ownership
    // of the multipart; the caller keeps it alive during the call and may delete it afterwards.
    return perform([multiPart](QNetworkAccessManager &manager,
                               const QNetworkRequest &request) { return manager.post(request, multiPart); },
                   false);
}

bool HttpClient::getOrPost(bool useGet)
{
    const QByteArray encoded = paramsToUrlEncoded();
    return perform(
        [useGet, encoded](QNetworkAccessManager &manager, QNetworkRequest request) {
            if (useGet) {
                QUrl target = request.url();
                // Replaces any query already present in url.
                target.setQuery(QString::fromUtf8(encoded));
                request.setUrl(target);
                return manager.get(request);
            }
            request.setHeader(QNetworkRequest::ContentTypeHeader, http::MimeFormUrlEncoded);
            return manager.post(request, encoded);
        },
        false);
}

// The overloads store their arguments and then call the virtual postRaw(), so an override in a
// subclass is reached through them too.
bool HttpClient::postRaw(qint64 timeoutMs)
{
    timeout = timeoutMs;
    return postRaw();
}

bool HttpClient::postRaw(const QByteArray &data)
{
    body = data;
    return postRaw();
}

bool HttpClient::postRaw(const QByteArray &data, qint64 timeoutMs)
{
    body = data;
    timeout = timeoutMs;
    return postRaw();
}

bool HttpClient::postRaw(const QString &requestUrl, const QByteArray &data, qint64 timeoutMs)
{
    url = requestUrl;
    body = data;
    timeout = timeoutMs;
    return postRaw();
}

bool HttpClient::postRaw(const QString &requestUrl)
{
    url = requestUrl;
    return postRaw();
}

bool HttpClient::postForm(const QByteArray &data)
{
    // Leftover parameters would otherwise overwrite the given body in postForm().
    params.clear();
    body = data;
    return postForm();
}

bool HttpClient::sendCommand(const QString &command)
{
    params.clear();
    params.insert(QStringLiteral("cmd"), command);
    return postForm();
}

// Fills params and also sends them. Items that are not key=value are skipped, and a repeated key
// keeps its last value.
bool HttpClient::setParamsFromList(const QStringList &items)
{
    params.clear();
    QString key;
    QString value;
    for (const QString &item : items) {
        if (splitParamItem(item, &key, &value))
            params.insert(key, value);
    }
    return postForm();
}

QByteArray HttpClient::paramsToUrlEncoded() const
{
    return urlEncodeParams(params);
}

QJsonDocument HttpClient::replyJson()
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(replyData, &error);
    // An empty reply is a parse error too. On success errorString is left as it was.
    if (error.error != QJsonParseError::NoError) {
        errorString = tr("Ответ сервера не в формате JSON: %1").arg(bodyStart(replyData));
        return QJsonDocument();
    }
    return document;
}

// The base library's own error reply: {"server": {...}, "error": {"code": n, "text": "..."}}.
bool HttpClient::checkErrorReply()
{
    const QJsonDocument document = QJsonDocument::fromJson(replyData);
    if (document.isNull() || document.isEmpty() || !document.isObject()) {
        errorString = tr("Ошибка при разборе ответа JSON.");
        return false;
    }
    const QJsonObject object = document.object();
    // Both objects are required even on success: {"server":{},"error":{"code":0}} passes, while
    // "error":null fails.
    if (!object.contains(QLatin1String("error")) || !object.contains(QLatin1String("server"))
        || !object.value(QLatin1String("error")).isObject() || !object.value(QLatin1String("server")).isObject()) {
        errorString = badErrorReplyText();
        return false;
    }
    const QJsonObject error = object.value(QLatin1String("error")).toObject();
    // Compared as a double: a code beyond 64 bits is still an error code, and casting it
    // to an integer first would be undefined.
    const QJsonValue codeValue = error.value(QLatin1String("code"));
    const double code = codeValue.toDouble();
    // Code 5 is an error; a missing code, 0, -1, 1.5 or the string "5" counts as success.
    const bool integral = codeValue.isDouble() && std::isfinite(code) && std::trunc(code) == code;
    if (!integral || code <= 0)
        return true;
    // Going through a variant keeps a text sent as a number: 12 becomes "12", where QJsonValue's
    // own toString() would give an empty string.
    errorString = error.value(QLatin1String("text")).toVariant().toString();
    if (errorString.isEmpty())
        errorString = unknownErrorText();
    return false;
}

} // namespace vexa
