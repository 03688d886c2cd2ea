/*
 * Polls the server for error flags at intervals and signals the rows that come back. The calls run
 * in order: init builds the client, setParams and setTiming set the pace, run starts the timer,
 * and each timeout leads through on_Timer to requestErrorFlags. Timer and client are children of
 * the object, so they move with it to another thread. stop ends the cycle through m_stopped, which
 * on_Timer and requestErrorFlags both test once the request has returned.
 */
#include "Alarm.h"

#include "http/HttpTalvixClient.h"

#include <QCoreApplication>
#include <QTimer>

namespace plug_alerts {

namespace {

const char kScript[] = "bin/client.cgi";
const char kCommand[] = "Get_ErrorFlags";

} // namespace

Alarm::Alarm(const QString& authToken)
    : m_authToken(authToken)
    , m_timer(new QTimer(this))
{
}

bool Alarm::init(const QString& serverUrl, bool useProxy, bool socks, const QString& proxyAddress, quint16 proxyPort,
                 bool proxyAuth, const QString& proxyLogin, const QString& proxyPassword, const QString& replyLogFile)
{
    if (m_client) {
        m_lastError = tr("Initialization was performed earlier");
        return false;
    }
    m_client = new talvix::HttpTalvixClient(this);
    // The script path is appended as it stands, so serverUrl must bring its own trailing slash.
    m_client->url = serverUrl + QLatin1String(kScript);
    m_client->replyLogFile = replyLogFile;
    m_client->setProxy(useProxy, proxyAddress, proxyPort, socks ? 1 : 0, proxyAuth ? proxyLogin : QString(),
                       proxyAuth ? proxyPassword : QString());
    connect(this, &Alarm::finished, m_client, &talvix::HttpTalvixClient::abortRequest);
    connect(this, &Alarm::finished, m_client, &QObject::deleteLater);
    return true;
}

void Alarm::setParams(int periodMinutes, int deviceCount)
{
    m_period = periodMinutes;
    m_deviceCount = deviceCount;
}

void Alarm::setTiming(const Timing& timing)
{
    m_timing = timing;
}

void Alarm::run()
{
    m_timer->setSingleShot(false);
    m_timer->setInterval(m_timing.firstPollMs);
    connect(m_timer, &QTimer::timeout, this, &Alarm::on_Timer, Qt::UniqueConnection);
    m_timer->start();
}

void Alarm::on_Timer()
{
    m_timer->stop();
    // The first wait was firstPollMs; from here the period counts, by default 10 * 60000 = 600000
    // ms.
    m_timer->setInterval(m_period * m_timing.minuteMs);
    requestErrorFlags();
    // The next poll counts from the end of this one, so polls never overlap.
    if (!m_stopped)
        m_timer->start();
}

bool Alarm::requestErrorFlags()
{
    if (!m_client) {
        m_lastError = tr("Initialization failed");
        return false;
    }
    m_client->params.clear();
    m_client->params.insert(QStringLiteral("CMD"), QLatin1String(kCommand));
    m_client->params.insert(QStringLiteral("Auth"), m_authToken);
    m_client->params.insert(QStringLiteral("ClientVer"), QCoreApplication::applicationVersion());
    m_client->params.insert(QStringLiteral("DevCount"), QString::number(m_deviceCount));
    const bool sent = m_client->sendFormRequest(talvix::HttpTalvixClient::ResultTable, m_timing.requestTimeoutMs);
    // A poll stopped while it waited reports nothing, whatever came back.
    if (m_stopped || !sent) {
        m_lastError = m_client->errorString;
        return false;
    }
    // A failed poll leaves the previous reply in place; an empty one replaces it without a signal.
    m_lastReply = m_client->data;
    if (!m_lastReply.isEmpty())
        emit errorsDetected(m_lastReply);
    return true;
}

void Alarm::stop()
{
    // Set before the abort, so a request that returns because of it already finds the flag.
    m_stopped = true;
    m_timer->stop();
    if (m_client)
        emit m_client->abortRequest();
    emit finished();
}

} // namespace plug_alerts
