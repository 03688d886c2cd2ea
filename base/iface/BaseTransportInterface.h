#pragma once

#include "iface/CommonCoreModIface.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>
#include <QtPlugin>

namespace base_session {
class Interface;
}

namespace base_transport {

// The transport core module that carries the client's and the modules' server commands.
// The operation order is the binary contract with separately built plug-ins: never
// reorder, insert or remove one. The plug-in object also has the Qt signal
// sessionUpdError(QString), emitted when the server session fails.
class Interface : public CommonCoreModIface
{
public:
    // Result types a send may expect.
    enum ResultType { ResultOk = 0, ResultInfo = 1, ResultTable = 2 };

    virtual bool init(base_session::Interface* session) = 0;
    // The user's token opens the server session; an empty token ends it.
    virtual bool setAuthToken(const QString& token) = 0;
    // Starts a new command; parameters of an unsent one are dropped.
    virtual void setCommand(const QString& name, bool flag) = 0;
    virtual void addParamInt(const QString& name, int value) = 0;
    virtual void addParamInt64(const QString& name, qint64 value) = 0;
    // Result type that the next sendJson or sendData expects.
    virtual void setResultType(int resultType) = 0;
    virtual void addParamString(const QString& name, const QString& value) = 0;
    // Each send blocks until the reply or the timeout (0: the configured default) and is
    // true only for a reply without error and of the expected result type.
    virtual bool sendRequest(int resultType, qint64 timeoutMs, const QString& script) = 0;
    virtual bool sendJson(int resultType, const QJsonDocument& document, qint64 timeoutMs, const QString& script) = 0;
    // The token of the open server session; empty when there is none.
    virtual QString authToken() const = 0;
    // fields: "name=value" texts, the first "CMD=" and the command; data goes as the body.
    virtual bool sendData(const QString& script, const QStringList& fields, const QByteArray& data,
                          qint64 timeoutMs) = 0;
    virtual QString errorString() const = 0;
    // The last reply's error code; 0 when it had none.
    virtual int errorCode() const = 0;
    virtual QString replyText() const = 0;
    virtual QString replyId() const = 0;
    virtual QJsonArray replyData() const = 0;

protected:
    ~Interface() = default;
};

} // namespace base_transport

#define BaseTransportInterface_iid "ru.talvix.Application.BaseTransportInterface/1.0"
Q_DECLARE_INTERFACE(base_transport::Interface, BaseTransportInterface_iid)
