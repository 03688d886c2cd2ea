#pragma once

#include <QJsonArray>
#include <QObject>
#include <QString>

class QTimer;

namespace talvix {
class HttpTalvixClient;
}

namespace plug_alerts {

// The background poller: on a timer it asks the server for the meters whose error flags
// are queued for notification ("Get_ErrorFlags") with a server client of its own, and
// reports a non-empty answer by errorsDetected. It is configured in the caller's thread,
// then moved to a thread of its own; everything else crosses by queued signals.
class Alarm : public QObject
{
    Q_OBJECT

public:
    // How long the poller waits; the defaults are the product's, tests shorten them.
    struct Timing
    {
        int firstPollMs = 10000;
        int minuteMs = 60000;
        qint64 requestTimeoutMs = 900000;
    };

    explicit Alarm(const QString& authToken);

    // The server client with the profile's server and proxy; false when called twice.
    bool init(const QString& serverUrl, bool useProxy, bool socks, const QString& proxyAddress, quint16 proxyPort,
              bool proxyAuth, const QString& proxyLogin, const QString& proxyPassword, const QString& replyLogFile);
    // Both before the thread starts.
    void setParams(int periodMinutes, int deviceCount);
    void setTiming(const Timing& timing);

    QString lastError() const { return m_lastError; }
    QJsonArray lastReply() const { return m_lastReply; }

    // One request; false with lastError set when it failed.
    bool requestErrorFlags();

signals:
    void errorsDetected(const QJsonArray& rows);
    void finished();

public slots:
    void run();
    void stop();
    void on_Timer();

private:
    QString m_authToken;
    QString m_lastError;
    talvix::HttpTalvixClient* m_client = nullptr;
    QTimer* m_timer;
    QJsonArray m_lastReply;
    int m_period = 10;
    int m_deviceCount = 1000;
    Timing m_timing;
    // Set by stop: a poll that was in flight must not schedule another one.
    bool m_stopped = false;
};

} // namespace plug_alerts
