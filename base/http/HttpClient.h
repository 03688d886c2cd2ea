#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QMap>
#include <QNetworkProxy>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace vexa {

// A blocking HTTP client: one request at a time, waited for in a local event loop on the
// calling thread, limited by `timeout` and cancelled by `abortRequest`. The attributes are
// the settings of the next request and what the last one left behind.
class HttpClient : public QObject
{
    Q_OBJECT

public:
    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override;

    QString url;
    QString replyLogFile;
    QByteArray body;
    qint64 timeout = 10000;
    bool useProxy = false;
    QNetworkProxy proxy;
    QString contentType;
    // Extra request headers, sent with every request (a token that must stay out of the
    // address, where proxies and error texts would show it).
    QMap<QByteArray, QByteArray> headers;
    QMap<QString, QString> params;
    QString errorString;
    QByteArray replyData;
    // What the last request met besides its text: the reply's HTTP status (0 without a
    // reply) and whether the time limit cut it off.
    int httpStatus = 0;
    bool timedOut = false;

    void setProxy(bool use, const QString &host, quint16 port, int socks5, const QString &user,
                  const QString &password);

    virtual bool postRaw();
    virtual bool postForm();
    virtual bool postMultipart(QHttpMultiPart *multiPart);
    virtual bool getOrPost(bool useGet);

    bool postRaw(qint64 timeoutMs);
    bool postRaw(const QByteArray &data);
    bool postRaw(const QByteArray &data, qint64 timeoutMs);
    bool postRaw(const QString &requestUrl, const QByteArray &data, qint64 timeoutMs);
    bool postRaw(const QString &requestUrl);
    bool postForm(const QByteArray &data);
    bool sendCommand(const QString &command);
    bool setParamsFromList(const QStringList &items);

    QByteArray paramsToUrlEncoded() const;
    // The reply as JSON; a body that is none leaves a text with its first bytes.
    QJsonDocument replyJson();

signals:
    void abortRequest();

private:
    using Sender = std::function<QNetworkReply *(QNetworkAccessManager &, const QNetworkRequest &)>;

    bool perform(const Sender &send, bool unknownWhenEmpty);
    void writeReplyDump() const;
    bool checkErrorReply();
};

} // namespace vexa
