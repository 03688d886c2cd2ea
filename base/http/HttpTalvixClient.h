#pragma once

#include "http/HttpClient.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace talvix {

// The client of the central server's command protocol: sends a command as a URL-encoded
// form, as multipart form data or as JSON, then validates the reply envelope
// ({"info": {...}, "text", "id", "data"}) and unpacks it into the attributes below.
class HttpTalvixClient : public vexa::HttpClient
{
    Q_OBJECT

public:
    enum ResultType { ResultOk = 0, ResultInfo = 1, ResultTable = 2, ResultOther = 3 };

    explicit HttpTalvixClient(QObject *parent = nullptr);

    qint64 defaultTimeout = 10000;
    int resultType = ResultTable;
    QDateTime serverDateTime;
    QString serverSoftVer;
    QJsonArray data;
    QString text;
    QString id;

    bool sendFormRequest(int expectedResultType, qint64 timeoutMs);
    bool sendMultipartRequest(const QStringList &fields, const QByteArray &bytes, qint64 timeoutMs,
                              const QString &auth);
    bool sendJsonRequest(int expectedResultType, const QJsonDocument &document, qint64 timeoutMs);
    bool getBytes(const QString &requestUrl, const QStringList &fields, QByteArray &bytes);
    bool postBytes(const QString &requestUrl, const QStringList &fields, QByteArray &bytes);

    bool parseReply(const QJsonDocument &document);
    QString parseServerVersion(int *first, int *second, int *third, int *fourth) const;

    // The code of a result type text ("OK", "INFO", "TABLE" in any letter case).
    static int resultTypeCode(const QJsonValue &value);

private:
    void applyTimeout(qint64 timeoutMs);
    bool readEnvelope();
    bool sendFields(const QString &requestUrl, const QStringList &fields, bool useGet, QByteArray &bytes);
    bool failParse(const QString &message);
};

} // namespace talvix
