// A CGI program for the tests: reads the request with the debug listings on and answers
// with everything it understood as a JSON object. Parameters named "set-header.<Name>"
// and "set-cookie.<name>" ask it to set that response header or cookie. Every log line
// also goes to standard error as a compact JSON object, one a line, where the tests that
// run the program themselves read the lines of the response writer.
#include "cgi/HttpServer.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

using namespace vexa;

namespace {

const char HeaderPrefix[] = "set-header.";
const char CookiePrefix[] = "set-cookie.";

// A looked-up parameter as JSON: bytes in base 64, JSON as it is, the rest as text.
QJsonValue describe(const QVariant &value)
{
    if (value.userType() == QMetaType::QByteArray)
        return QString::fromLatin1(value.toByteArray().toBase64());
    if (value.userType() == qMetaTypeId<QJsonValue>())
        return value.value<QJsonValue>();
    return value.toString();
}

QJsonObject textMap(const QMap<QString, QString> &map)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

class Probe : public QObject
{
public:
    explicit Probe(bool direct)
        : m_direct(direct)
    {
        m_server.setDebug(true);
        connect(&m_server, &HttpServer::toLog, this, &Probe::log);
        connect(&m_server, &HttpServer::readRequestFinished, this, [this](bool ok) {
            ++m_finishedSignals;
            answer(ok);
        });
        connect(&m_server, &HttpServer::writeResponseFinished, this,
                [](bool ok) { QCoreApplication::exit(ok ? 0 : 1); });
    }

    // The pointer forms work at once and emit no finished signal; the others go through
    // the event loop.
    void start()
    {
        if (!m_direct) {
            m_server.readRequest();
            return;
        }
        bool ok = false;
        m_server.readRequest(&ok);
        answer(ok);
    }

private:
    void log(LogType type, const QString &text)
    {
        const QJsonObject line{{"type", int(type)}, {"text", text}};
        m_log.append(line);
        std::fprintf(stderr, "%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
        std::fflush(stderr);
    }

    void answer(bool ok)
    {
        QMap<QString, QString> params = m_server.getParams();
        const QMap<QString, QString> post = m_server.postParams();
        for (auto it = post.cbegin(); it != post.cend(); ++it)
            params.insert(it.key(), it.value());
        QJsonArray refused;
        for (auto it = params.cbegin(); it != params.cend(); ++it) {
            QString name = it.key();
            bool set = true;
            if (name.startsWith(HeaderPrefix))
                set = m_server.setResponseHeader(name.mid(int(qstrlen(HeaderPrefix))), it.value());
            else if (name.startsWith(CookiePrefix))
                set = m_server.setResponseCookie(name.mid(int(qstrlen(CookiePrefix))), it.value());
            if (!set)
                refused.append(name);
        }

        QJsonObject files;
        const QMap<QString, QByteArray> fileMap = m_server.files();
        for (auto it = fileMap.cbegin(); it != fileMap.cend(); ++it)
            files.insert(it.key(), QString::fromLatin1(it.value().toBase64()));
        QJsonObject json;
        const QMap<QString, QJsonValue> jsonMap = m_server.jsonParams();
        for (auto it = jsonMap.cbegin(); it != jsonMap.cend(); ++it)
            json.insert(it.key(), it.value());

        QJsonObject lookedUp;
        QStringList names = params.keys() + fileMap.keys() + jsonMap.keys();
        for (const QString &name : names) {
            const QVariant value = m_server.param(name);
            lookedUp.insert(name, QJsonObject{{"type", value.typeName()}, {"value", describe(value)}});
        }

        const QJsonObject reply{
            {"readOk", ok},
            {"readOkMember", m_server.readOk()},
            {"finishedSignals", m_finishedSignals},
            {"lastError", m_server.lastError()},
            {"contentType", m_server.contentType()},
            {"charset", m_server.charset()},
            {"headers", textMap(m_server.headers())},
            {"cookies", textMap(m_server.cookies())},
            {"get", textMap(m_server.getParams())},
            {"post", post.isEmpty() ? QJsonObject() : textMap(post)},
            {"files", files},
            {"json", json},
            {"content", QString::fromLatin1(m_server.content().toBase64())},
            {"param", lookedUp},
            {"refused", refused},
            {"log", m_log},
        };
        m_server.setResponseContent(QJsonDocument(reply).toJson(QJsonDocument::Compact));
        if (!m_direct) {
            m_server.writeResponse();
            return;
        }
        bool written = false;
        m_server.writeResponse(&written);
        QCoreApplication::exit(written ? 0 : 1);
    }

    HttpServer m_server;
    bool m_direct;
    int m_finishedSignals = 0;
    QJsonArray m_log;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Probe probe(qEnvironmentVariableIsSet("PROBE_DIRECT"));
    QMetaObject::invokeMethod(
        &probe, [&probe] { probe.start(); }, Qt::QueuedConnection);
    return app.exec();
}
