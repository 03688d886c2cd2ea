#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class QEventLoop;
class QNetworkReply;
class QTimer;

namespace vexa {

// Parses a "key=value" item; it counts only when it splits at "=" (empty pieces dropped)
// into exactly two pieces.
bool splitParamItem(const QString &item, QString *key, QString *value);

// The URL-encoded form of a parameter map: keys in map order as raw UTF-8, values
// percent-encoded with upper-case digits (a blank as %20), pairs joined by "&".
QByteArray urlEncodeParams(const QMap<QString, QString> &params);

// Waits in a local event loop until the reply finishes or the single-shot timer of the
// given interval aborts it. `connectStop` may tie further stop conditions to the loop,
// the timer and the reply before the wait starts.
using StopHook = std::function<void(QEventLoop &, QTimer &, QNetworkReply &)>;
void waitForReply(QNetworkReply *reply, int intervalMs, const StopHook &connectStop = {});

// True when the reply finished without a network error.
bool replySucceeded(const QNetworkReply *reply);

bool httpGetText(const QString &url, QString &text);
bool publicIpAddress(QString &address);
bool httpRequest(const QString &url, QByteArray &reply, qint64 timeout, const QMap<QString, QString> &headers,
                 const QMap<QString, QString> &params);
bool httpDownloadToFile(const QString &url, const QString &filePath, qint64 timeout);
bool httpPostJson(const QString &url, const QJsonObject &request, QJsonObject &reply, qint64 timeout,
                  const QMap<QString, QString> &headers);

// The address-echo endpoints tried by publicIpAddress, in order of trial; each answers
// with the caller's IPv4 address as plain text.
QStringList publicIpEndpoints();
void setPublicIpEndpoints(const QStringList &endpoints);

} // namespace vexa
