/*
 * Makes single blocking requests and supplies the parameter encoding and reply waiting that
 * HttpClient also uses. Each request runs on its own network manager, waits in waitForReply() and
 * gives up its body only when replySucceeded() agrees; a failure returns false without a reason.
 * httpDownloadToFile() builds on httpRequest(), and publicIpAddress() tries a process-wide
 * endpoint list in turn through httpGetText().
 */
#include "http/HttpFunctions.h"

#include "http/HttpConstants.h"
#include "http/TlsTrust.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include <memory>

namespace vexa {

namespace {

const int GetTextTimeoutMs = 4000;
const int DefaultFunctionTimeoutMs = 2000;

// Two endpoints over HTTPS, then five over HTTP; two services answer under both schemes.
QStringList &endpointList()
{
    // Returned by reference so that setPublicIpEndpoints() can replace the contents.
    static QStringList list = {
        QStringLiteral("https://api.ipify.org"),        QStringLiteral("https://icanhazip.com"),
        QStringLiteral("http://api.ipify.org"),         QStringLiteral("http://icanhazip.com"),
        QStringLiteral("http://checkip.amazonaws.com"), QStringLiteral("http://ifconfig.me/ip"),
        QStringLiteral("http://ipecho.net/plain"),
    };
    return list;
}

int functionInterval(qint64 timeout)
{
    // Zero selects the default of 2000 ms, unlike HttpClient, where zero is used as the interval
    // itself.
    return timeout == 0 ? DefaultFunctionTimeoutMs : static_cast<int>(timeout);
}

QNetworkRequest requestWithHeaders(const QString &url, const QMap<QString, QString> &headers)
{
    const QUrl address(url, QUrl::TolerantMode);
    trustCertificateFileFor(address);
    QNetworkRequest request(address);
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    return request;
}

// Reply text up to its first zero byte, as the server's texts are C strings.
QString textUpToZero(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

bool isAddressPiece(const QString &piece)
{
    bool ok = false;
    // "255" passes; "256", "1a" and an empty piece do not.
    const int value = piece.toInt(&ok, 10);
    return ok && value >= 0 && value <= 255;
}

} // namespace

bool splitParamItem(const QString &item, QString *key, QString *value)
{
    // Empty pieces are dropped before counting: "a=1" is accepted, while "a=", "=1" and "a=b=c"
    // are refused and leave key and value untouched.
    const QStringList pieces = item.split(QLatin1Char('='), Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return false;
    *key = pieces.at(0);
    *value = pieces.at(1);
    return true;
}

// Pairs come out in key order: b = "x y" and a = "1&2" give a=1%262&b=x%20y. Only values are
// escaped, so keys must not contain characters such as & or =.
QByteArray urlEncodeParams(const QMap<QString, QString> &params)
{
    QByteArray result;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (!result.isEmpty())
            result += '&';
        result += it.key().toUtf8();
        result += '=';
        result += it.value().toUtf8().toPercentEncoding();
    }
    return result;
}

void waitForReply(QNetworkReply *reply, int intervalMs, const StopHook &connectStop)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(intervalMs);
    // Every ending passes through finished: on a timeout abort() emits it, and that quits the
    // loop.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    // The hook runs before the timer starts, so its connections see every timeout.
    if (connectStop)
        connectStop(loop, timer, *reply);
    timer.start();
    // A reply can finish before the loop runs (an immediate refusal); then there is
    // nothing to wait for.
    if (!reply->isFinished())
        loop.exec();
    timer.stop();
}

bool replySucceeded(const QNetworkReply *reply)
{
    // The finished test matters when a hook quits the loop early: a reply still under way has no
    // error yet.
    return reply->isFinished() && reply->error() == QNetworkReply::NoError;
}

bool httpRequest(const QString &url, QByteArray &reply, qint64 timeout, const QMap<QString, QString> &headers,
                 const QMap<QString, QString> &params)
{
    // Leaves the caller with an empty reply on failure, not with old data.
    reply.clear();
    QNetworkAccessManager manager;
    QNetworkRequest request = requestWithHeaders(url, headers);
    // Declared after the manager so that it is destroyed first; the manager would otherwise delete
    // the reply it owns before this pointer does.
    std::unique_ptr<QNetworkReply> networkReply;
    // The parameters choose the method: none means GET, any means a POST form, whose content type
    // replaces one given in headers.
    if (params.isEmpty()) {
        networkReply.reset(manager.get(request));
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, http::MimeFormUrlEncoded);
        networkReply.reset(manager.post(request, urlEncodeParams(params)));
    }
    waitForReply(networkReply.get(), functionInterval(timeout));
    if (!replySucceeded(networkReply.get()))
        return false;
    reply = networkReply->readAll();
    return true;
}

bool httpGetText(const QString &url, QString &text)
{
    QNetworkAccessManager manager;
    const QUrl address(url, QUrl::TolerantMode);
    trustCertificateFileFor(address);
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(address)));
    waitForReply(reply.get(), GetTextTimeoutMs);
    if (!replySucceeded(reply.get()))
        return false;
    // Trimming removes the line break that may follow a plain-text answer. On failure text keeps
    // its old value.
    text = textUpToZero(reply->readAll()).trimmed();
    return true;
}

QStringList publicIpEndpoints()
{
    return endpointList();
}

void setPublicIpEndpoints(const QStringList &endpoints)
{
    endpointList() = endpoints;
}

// With the seven default endpoints of 4 seconds each, the wait can reach about 28 seconds. A false
// result may still leave the last answer in address, so use it only after true.
bool publicIpAddress(QString &address)
{
    for (const QString &endpoint : endpointList()) {
        if (!httpGetText(endpoint, address))
            continue;
        // An IPv6 answer such as 2001:db8::1 has no dots, gives one piece and moves the search to
        // the next endpoint.
        const QStringList pieces = address.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        if (pieces.size() == 4 && std::all_of(pieces.cbegin(), pieces.cend(), isAddressPiece))
            return true;
    }
    return false;
}

bool httpDownloadToFile(const QString &url, const QString &filePath, qint64 timeout)
{
    // The whole download is held in memory first, and the time limit covers all of it.
    QByteArray bytes;
    if (!httpRequest(url, bytes, timeout, {}, {}))
        return false;
    // Written under a temporary name and renamed only when every byte is on disk, so a
    // full disk never leaves a cut file that looks complete.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    // A file already at filePath stays as it was until this rename succeeds.
    return file.commit();
}

bool httpPostJson(const QString &url, const QJsonObject &request, QJsonObject &reply, qint64 timeout,
                  const QMap<QString, QString> &headers)
{
    QNetworkAccessManager manager;
    QNetworkRequest networkRequest = requestWithHeaders(url, headers);
    // Set after the caller's headers, so JSON replaces a content type among them.
    networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, http::MimeJson);
    std::unique_ptr<QNetworkReply> networkReply(
        manager.post(networkRequest, QJsonDocument(request).toJson(QJsonDocument::Compact)));
    waitForReply(networkReply.get(), functionInterval(timeout));
    if (!replySucceeded(networkReply.get()))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(networkReply->readAll(), &error);
    // Valid JSON that is not an object, such as [1], also fails; reply is assigned only on
    // success.
    if (error.error != QJsonParseError::NoError || document.isNull() || !document.isObject())
        return false;
    reply = document.object();
    return true;
}

} // namespace vexa
