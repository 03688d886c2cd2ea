#pragma once

#include "iface/BaseTransportInterface.h"
#include "http/HttpTalvixClient.h"

#include <QObject>
#include <QMap>

namespace base_transport {

// The transport core module: builds one server command at a time and sends it to a
// script under the profile's server address, with the profile's time-out and proxy, as
// the server API client's form, JSON or multipart request. The authorisation token of
// the open server session travels with every command as "Auth", the program's version
// as "ClientVer".
class Module : public QObject, public base_transport::Interface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "ru.talvix.base_transport.ModuleInterface")
    Q_INTERFACES(base_transport::Interface)

public:
    explicit Module(QObject* parent = nullptr);

    QString name() const override;
    QString author() const override;
    QString description() const override;
    QString version() const override;

    bool init(base_session::Interface* session) override;
    bool setAuthToken(const QString& token) override;
    // The flag marks the large report queries; this transport sends them like any other
    // command, their wait being bounded by the caller's or the profile's time-out alone.
    void setCommand(const QString& name, bool flag) override;
    void addParamInt(const QString& name, int value) override;
    void addParamInt64(const QString& name, qint64 value) override;
    void setResultType(int resultType) override;
    void addParamString(const QString& name, const QString& value) override;
    bool sendRequest(int resultType, qint64 timeoutMs, const QString& script) override;
    bool sendJson(int resultType, const QJsonDocument& document, qint64 timeoutMs, const QString& script) override;
    QString authToken() const override;
    bool sendData(const QString& script, const QStringList& fields, const QByteArray& data, qint64 timeoutMs) override;
    QString errorString() const override;
    int errorCode() const override;
    QString replyText() const override;
    QString replyId() const override;
    QJsonArray replyData() const override;

signals:
    void cancel() override;
    void sessionUpdError(const QString& error);

private:
    // Points the client at the script with the profile's current address, time-out and
    // proxy; false without a profile.
    bool prepare(const QString& script);
    // Takes over the client's outcome; a session failure ends the session and is reported.
    bool finish(bool sent);
    void addParam(const QString& name, const QString& value);
    static bool isSessionFailure(int code);

    base_session::Interface* session = nullptr;
    talvix::HttpTalvixClient client;
    QString token;
    QString command;
    QMap<QString, QString> params;
    int nextResultType = talvix::HttpTalvixClient::ResultOk;
    QString lastError;
    int lastCode = 0;
};

} // namespace base_transport
