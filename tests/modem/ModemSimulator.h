#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QLocalSocket>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A test's handle on one pseudo-terminal pair with the modem simulator on its far end:
// starts and stops them, and talks to the simulator over its control socket.
class ModemSimulator
{
public:
    ModemSimulator() = default;
    ~ModemSimulator();
    ModemSimulator(const ModemSimulator&) = delete;
    ModemSimulator& operator=(const ModemSimulator&) = delete;

    // Starts a pair under dir; script is an optional JSON file of simulator settings.
    bool start(const QString& dir, const QString& script = QString());
    // Starts a pair in the folder name below $TALVIX_TEST_DIR, or in a temporary folder
    // of its own when that variable is not set.
    bool startForTest(const QString& name, const QString& script = QString());
    void stop();

    QString driverPort() const { return m_dir + QStringLiteral("/tty.driver"); }
    QString lastError() const { return m_error; }

    // One control request; true on an "OK" answer, whose payload goes to payload.
    bool request(const QString& line, QString* payload = nullptr);

    bool setDtr(bool on);
    bool configure(const QJsonObject& settings);
    // Chunks of hex bytes; a chunk "@N" waits N ms before the next one.
    bool send(const QStringList& chunks);
    bool reset();
    QJsonObject state();
    QJsonArray events();
    // The events of one kind ("command", "frame", "dtr_set", "rx", "tx"), in order.
    QJsonArray events(const QString& kind);

private:
    bool runScript(const QStringList& arguments);

    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_dir;
    QString m_error;
    QLocalSocket m_socket;
    bool m_started = false;
};
