/*
 * Answers requests without any network: the setters drop what they are given, each send reports
 * success at once, and the reply is the array handed over at construction. Nothing depends on the
 * request, so a reader that sends several gets the same array each time, and no order of calls is
 * needed.
 */
#pragma once

#include "iface/BaseTransportInterface.h"

// The transport as the fills see it, answering every request with one fixed "data": the
// server's side of the exchange is what is being fuzzed.
class ReplyTransport : public base_transport::Interface
{
public:
    // Parentheses matter in the initialiser: with braces, the list constructor of QJsonArray could
    // wrap the array in another one.
    explicit ReplyTransport(const QJsonArray& data)
        : data(data)
    {
    }

    QString name() const override { return {}; }
    QString author() const override { return {}; }
    QString description() const override { return {}; }
    QString version() const override { return {}; }
    void cancel() override { }

    bool init(base_session::Interface*) override { return true; }
    bool setAuthToken(const QString&) override { return true; }
    void setCommand(const QString&, bool) override { }
    void addParamInt(const QString&, int) override { }
    void addParamInt64(const QString&, qint64) override { }
    void setResultType(int) override { }
    void addParamString(const QString&, const QString&) override { }
    bool sendRequest(int, qint64, const QString&) override { return true; }
    bool sendJson(int, const QJsonDocument&, qint64, const QString&) override { return true; }
    QString authToken() const override { return {}; }
    bool sendData(const QString&, const QStringList&, const QByteArray&, qint64) override { return true; }
    // No error text and code 0 agree with the sends that return true.
    QString errorString() const override { return {}; }
    int errorCode() const override { return 0; }
    QString replyText() const override { return {}; }
    QString replyId() const override { return {}; }
    QJsonArray replyData() const override { return data; }

private:
    const QJsonArray data;
};
