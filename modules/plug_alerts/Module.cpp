/*
 * Runs a background poller for the logged-in user and turns its reports into a pop-up whose link
 * opens the module's form. init must succeed first, since the settings, the server address and the
 * proxy come from the session it finds; setUser then stops the old poller and starts a new one. A
 * poller lives in its own QThread, created as a child of the module, and exchanges signals with
 * it. The last accepted rows stay in cachedErrors, which createWidget hands to the form.
 */
#include "Module.h"

#include "DialogConfig.h"
#include "Form.h"
#include "ModuleInfo.h"
#include "PopUp.h"

#include "iface/BaseSessionInterface.h"

#include "widgets/Dialogs.h"

#include <QCoreApplication>
#include <QPluginLoader>
#include <QSettings>
#include <QThread>

namespace plug_alerts {

namespace {

const char kSessionName[] = "base_session";
const char kEnableKey[] = "/enable";
const char kPeriodKey[] = "/period";
const char kShowTimeKey[] = "/showtime";
const char kDevCountKey[] = "/devcount";
const char kSocksType[] = "socks5";
const char kReplyLogName[] = "alarm_query.sav";
const char kErrorsParameter[] = "errors";
// How long a stop waits for a poller's thread before leaving it to end by itself.
const int kThreadStopWaitMs = 5000;

} // namespace

Module::Module()
    : ModuleFrame(QStringLiteral(TALVIX_MODULE_NAME), kModuleInfo)
{
}

Module::~Module()
{
    // Pollers go first, because their reports reach errorsDetected, which uses popUp. The pop-up
    // has no parent widget, so it is deleted by hand.
    stopAlarmThreads();
    delete popUp;
}

bool Module::init(QWidget* hostWindow, const QMap<QString, QPluginLoader*>& modules)
{
    ModuleFrame::init(hostWindow, modules);
    QPluginLoader* loader = modules.value(QLatin1String(kSessionName));
    // A missing or unsuitable plug-in leaves session null, which startAlarmThread and
    // errorsDetected test before doing anything.
    session = loader ? qobject_cast<base_session::Interface*>(loader->instance()) : nullptr;
    if (!session)
        return false;
    loadSettings();
    if (!popUp) {
        popUp = new PopUp;
        connect(popUp, &PopUp::labelClick, this, &Module::labelClick);
        popUp->setPopupText(tr("<center><b>Внимание!</b><br><br>Обнаружены флаги ошибок и нештатных ситуаций<br>у "
                               "некоторых приборов учета.<br><br><a href='#' style='color: yellow;'>Посмотреть</a>"
                               "</center>"));
    }
    return true;
}

bool Module::setUser(const UserInfo& newUser, const CompanyInfo& newCompany)
{
    // The old poller carries the previous user's token, so it is stopped before the user changes.
    stopAlarmThreads();
    ModuleFrame::setUser(newUser, newCompany);
    if (popUp)
        popUp->hideNow();
    if (user.id <= 0 || !enabled)
        return true;
    return startAlarmThread();
}

void Module::stop()
{
    stopAlarmThreads();
    if (popUp)
        popUp->hideNow();
}

// The poller is told to stop; its thread is then asked to quit and waited for a few
// seconds. A thread that is still running after that is let go: it is no longer our
// child and deletes itself when it ends, so a running thread is never destroyed.
void Module::stopAlarmThreads()
{
    emit stopAlarmThread();
    // Handles events already queued for this thread. A report among them can still show the
    // pop-up, which is why setUser and stop hide it only after this method returns.
    QCoreApplication::processEvents();
    const QList<QThread*> threads = findChildren<QThread*>(QString(), Qt::FindDirectChildrenOnly);
    for (QThread* thread : threads) {
        thread->quit();
        if (!thread->wait(kThreadStopWaitMs))
            thread->setParent(nullptr);
        else
            delete thread;
    }
}

bool Module::startAlarmThread()
{
    // Without the session profile init has failed, and nothing may be polled.
    if (!session)
        return false;
    popUp->hideNow();
    if (user.id <= 0)
        return true;
    // Created without a parent, because moveToThread refuses an object that has one.
    auto* alarm = new Alarm(user.authToken);
    const bool socks = session->proxyType() == QLatin1String(kSocksType);
    const QString replyLog = session->tempDir() + QLatin1String(kReplyLogName);
    if (!alarm->init(session->serverUrl(), session->useProxy(), socks, session->proxyAddress(), session->proxyPort(),
                     session->proxyAuth(), session->proxyLogin(), session->proxyPassword(), replyLog)) {
        delete alarm;
        return false;
    }
    // Set while the thread is not yet running, so these plain calls cannot race with the poller.
    // Later changes of the settings need a new poller.
    alarm->setParams(period, devCount);
    alarm->setTiming(timing);

    auto* thread = new QThread(this);
    alarm->moveToThread(thread);
    // The poller belongs to the new thread by now, so run and stop are called there. When it
    // finishes, quit ends the thread's event loop, and the thread's own finished signal then
    // deletes both objects.
    connect(thread, &QThread::started, alarm, &Alarm::run);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(alarm, &Alarm::finished, thread, &QThread::quit);
    connect(alarm, &Alarm::errorsDetected, this, &Module::errorsDetected);
    connect(alarm, &Alarm::finished, alarm, &QObject::deleteLater);
    connect(this, &Module::stopAlarmThread, alarm, &Alarm::stop);
    // A thread told to quit before the poller saw its stop still takes the poller along.
    connect(thread, &QThread::finished, alarm, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
    return true;
}

// Needs a non-null session. A key is the module name plus a constant, so a module named "x" reads
// "x/period". Absent keys give a disabled alarm and 10, 60 and 1000, the same as the initial
// values in the class.
void Module::loadSettings()
{
    QSettings settings(session->settingsFileName(), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    const QString group = name();
    enabled = settings.value(group + QLatin1String(kEnableKey), false).toBool();
    period = settings.value(group + QLatin1String(kPeriodKey), 10).toInt();
    showTime = settings.value(group + QLatin1String(kShowTimeKey), 60).toInt();
    devCount = settings.value(group + QLatin1String(kDevCountKey), 1000).toInt();
}

void Module::saveSettings()
{
    QSettings settings(session->settingsFileName(), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    const QString group = name();
    settings.setValue(group + QLatin1String(kEnableKey), enabled);
    settings.setValue(group + QLatin1String(kPeriodKey), period);
    settings.setValue(group + QLatin1String(kShowTimeKey), showTime);
    settings.setValue(group + QLatin1String(kDevCountKey), devCount);
    settings.sync();
}

bool Module::showSettings()
{
    DialogConfig dialog(host);
    dialog.setPeriod(period);
    dialog.setShowTime(showTime);
    dialog.setDevCount(devCount);
    dialog.setEnabledCheck(enabled);
    if (vexa::execDialog(&dialog) != QDialog::Accepted)
        return false;
    enabled = dialog.enabledCheck();
    period = dialog.period();
    showTime = dialog.showTime();
    devCount = dialog.devCount();
    saveSettings();
    popUp->hideNow();
    // A running poller keeps the values it was started with. Setting the same user again restarts
    // it with the new ones, or leaves it stopped if the alarm was just disabled.
    setUser(user, company);
    return true;
}

void Module::setPollTiming(int firstPollMs, int minuteMs, int requestTimeoutMs)
{
    timing.firstPollMs = firstPollMs;
    timing.minuteMs = minuteMs;
    timing.requestTimeoutMs = requestTimeoutMs;
}

// A report that arrives after logout is ignored. While the form is open a report is dropped too,
// cache included: the form then supplies the cached rows itself through reportChanged.
void Module::errorsDetected(const QJsonArray& rows)
{
    if (!session || user.id <= 0 || session->isModuleOpen(name()))
        return;
    cachedErrors = rows;
    popUp->show(showTime);
}

void Module::labelClick()
{
    popUp->hideNow();
    emit session->callModule(name(), QJsonObject());
}

QWidget* Module::createWidget(QWidget* parent, const QJsonObject&)
{
    // The caller's parameters are ignored, so the form gets the cached rows however it is opened;
    // labelClick passes an empty object for that reason.
    return ModuleFrame::createWidget(parent, QJsonObject{{QLatin1String(kErrorsParameter), cachedErrors}});
}

talvix::FormFrame* Module::newForm(QWidget* parent)
{
    auto* form = new Form(parent, this);
    connect(form, &Form::reportChanged, this, [this](const QJsonArray& report) { cachedErrors = report; });
    return form;
}

} // namespace plug_alerts
