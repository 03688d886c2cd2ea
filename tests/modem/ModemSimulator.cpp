/*
 * Runs an external modem simulator through a shell script and talks to it over a local socket, one
 * text line out and one line back. start() has to succeed before any command; it launches the
 * script, connects and checks the link, and the later commands all pass through request(). A
 * failed step leaves its reason in m_error, which success does not clear, so the text counts only
 * right after a failure.
 */
#include "modem/ModemSimulator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QProcess>

namespace {

constexpr int scriptTimeoutMs = 15000;
constexpr int requestTimeoutMs = 5000;

} // namespace

ModemSimulator::~ModemSimulator()
{
    stop();
}

// Blocks until the script ends. If it overruns the limit, the QProcess destructor kills it on
// return.
bool ModemSimulator::runScript(const QStringList& arguments)
{
    QProcess process;
    // The arguments go as a list, so a folder name with spaces remains one argument.
    process.start(QStringLiteral("/bin/bash"), QStringList{QStringLiteral(MODEM_SOURCE_DIR "/modem.sh")} + arguments);
    if (!process.waitForFinished(scriptTimeoutMs) || process.exitCode() != 0) {
        m_error = QStringLiteral("modem.sh %1 failed: %2")
                      .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    return true;
}

bool ModemSimulator::start(const QString& dir, const QString& script)
{
    // The script, the socket path and the later stop must all name the same folder, whatever the
    // working directory is by then.
    m_dir = QDir(dir).absolutePath();
    QStringList arguments{QStringLiteral("start"), m_dir};
    if (!script.isEmpty())
        arguments << script;
    // Set before the script runs, so that stop() also cleans up after a start that failed halfway.
    m_started = true;
    if (!runScript(arguments))
        return false;
    m_socket.connectToServer(m_dir + QStringLiteral("/control.sock"));
    if (!m_socket.waitForConnected(requestTimeoutMs)) {
        m_error = m_socket.errorString();
        return false;
    }
    // A connection alone does not show that the simulator answers requests.
    return request(QStringLiteral("PING"));
}

bool ModemSimulator::startForTest(const QString& name, const QString& script)
{
    const QByteArray base = qgetenv("TALVIX_TEST_DIR");
    if (!base.isEmpty())
        return start(QString::fromLocal8Bit(base) + QLatin1Char('/') + name, script);
    // As a member, the temporary folder is removed only after the destructor's body, so it still
    // exists while stop() runs the script.
    m_tmp = std::make_unique<QTemporaryDir>();
    return start(m_tmp->path(), script);
}

void ModemSimulator::stop()
{
    if (!m_started)
        return;
    // Cleared first, which makes a second call, such as the destructor's after an explicit stop,
    // do nothing.
    m_started = false;
    m_socket.abort();
    runScript({QStringLiteral("stop"), m_dir});
}

bool ModemSimulator::request(const QString& line, QString* payload)
{
    if (m_socket.state() != QLocalSocket::ConnectedState) {
        m_error = QStringLiteral("simulator not connected");
        return false;
    }
    // The newline ends the request, so line must not contain one itself.
    m_socket.write(line.toUtf8() + '\n');
    m_socket.flush();
    QElapsedTimer timer;
    timer.start();
    // An answer may arrive in pieces, and all of them share one time limit: if the first piece
    // takes 3000 ms, 2000 ms remain for the rest.
    while (!m_socket.canReadLine()) {
        const qint64 left = requestTimeoutMs - timer.elapsed();
        if (left <= 0 || !m_socket.waitForReadyRead(int(left))) {
            m_error = QStringLiteral("no answer from the simulator to ") + line;
            return false;
        }
    }
    const QString answer = QString::fromUtf8(m_socket.readLine()).trimmed();
    if (!answer.startsWith(QLatin1String("OK"))) {
        m_error = answer;
        return false;
    }
    // Drops the two characters of "OK": "OK [1]" gives "[1]", and a bare "OK" gives an empty
    // payload.
    if (payload)
        *payload = answer.mid(2).trimmed();
    return true;
}

bool ModemSimulator::setDtr(bool on)
{
    return request(on ? QStringLiteral("DTR 1") : QStringLiteral("DTR 0"));
}

bool ModemSimulator::configure(const QJsonObject& settings)
{
    // Compact output has no line breaks; indented JSON would be split into several requests.
    return request(QStringLiteral("SET ") + QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact)));
}

bool ModemSimulator::send(const QStringList& chunks)
{
    return request(QStringLiteral("SEND ") + chunks.join(QLatin1Char(' ')));
}

bool ModemSimulator::reset()
{
    return request(QStringLiteral("RESET"));
}

// A failed request leaves the payload empty, which parses to an empty object, so emptiness alone
// does not prove an empty state.
QJsonObject ModemSimulator::state()
{
    QString payload;
    request(QStringLiteral("STATE"), &payload);
    return QJsonDocument::fromJson(payload.toUtf8()).object();
}

QJsonArray ModemSimulator::events()
{
    QString payload;
    request(QStringLiteral("LOG"), &payload);
    return QJsonDocument::fromJson(payload.toUtf8()).array();
}

// The kind is a key of the event object, not a value in it. Each call fetches the whole log anew.
QJsonArray ModemSimulator::events(const QString& kind)
{
    QJsonArray selected;
    const QJsonArray all = events();
    for (const QJsonValue& event : all) {
        if (event.toObject().contains(kind))
            selected.append(event);
    }
    return selected;
}
