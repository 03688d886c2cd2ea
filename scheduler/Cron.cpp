/*
 * Runs the scheduled tasks of the profile folders one after another and records which of them
 * succeeded. Control goes from startProcess() to processProfile(), which locks a profile, loads
 * its settings and task groups and calls runTask() for them; an import or export then ends in
 * finishTask(), which stores the run date or reports the failure. Settings, token, server client
 * and run log are members refilled for each profile, so the order inside processProfile() matters.
 * The watchdog may end the run meanwhile: it sets m_stopped, which the loops test before they
 * start anything new. Messages travel as toLog signals to the logs open at that moment.
 */
#include "Cron.h"

#include "CronTexts.h"
#include "JournalImport.h"
#include "ExportFormat.h"
#include "ReadingsExport.h"
#include "tasks/ProfileRoot.h"
#include "tasks/ConnectionSettings.h"
#include "ScheduleRule.h"

#include "http/HttpTalvixClient.h"
#include "log/Log.h"
#include "tasks/TaskFile.h"
#include "util/FileUtils.h"
#include "util/SecretStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QTextCodec>
#include <QTimer>

#include <cstdio>

using namespace talvix;

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QVariant taskValue(const QSettings &file, const QString &group, const TaskKey &key)
{
    return readSchedulerValue(file, group, key);
}

// A missing or malformed text gives an invalid QDate, not an error; for lastDate that stands for a
// task with no recorded run.
QDate taskDate(const QSettings &file, const QString &group, const TaskKey &key)
{
    return QDate::fromString(taskValue(file, group, key).toString(), TaskValues::dateFormat);
}

} // namespace

Cron::Cron(QObject *parent)
    : QObject(parent)
{
    // Queued connections can carry a vexa::LogType argument of toLog only once the type is
    // registered under this name.
    qRegisterMetaType<vexa::LogType>("vexa::LogType");
    m_programFolder = vexa::applicationDir(true, true);
    m_profileRoot = talvix::profileRootFolder(m_programFolder);
    QDir().mkpath(m_profileRoot);

    // The first argument is the program itself, so only a second one names a task group and
    // switches to running that group alone.
    const QStringList arguments = QCoreApplication::arguments();
    m_oneTask = arguments.size() > 1;
    if (m_oneTask)
        m_taskFilter = arguments.at(1);

    // The log is created, connected and opened before the first info(), otherwise the start line
    // would have no receiver.
    m_cronLog = new vexa::Log(this, QDateTime(), QString(), false);
    connect(this, &Cron::toLog, m_cronLog, &vexa::Log::onLog);
    m_cronLog->openLogFile(
        m_profileRoot + QDir::toNativeSeparators(ProfileFiles::tempFolder) + cron::Program::cronLogFile, true);
    info(cron::tr(cron::Text::programStart));
    // Catches a log file that could not be opened, before any task depends on it for its messages.
    checkLogs();

    // Single shot: it fires at most once per start. done() stops it and deletes it later, after
    // which the QPointer reads null; setWatchdogInterval() relies on that.
    m_watchdog = new QTimer(this);
    m_watchdog->setSingleShot(true);
    m_watchdog->setInterval(cron::Program::watchdogMs);
    connect(this, &Cron::done, m_watchdog.data(), &QTimer::stop);
    connect(this, &Cron::done, m_watchdog.data(), &QObject::deleteLater);
    connect(m_watchdog.data(), &QTimer::timeout, this, &Cron::onWatchdog);
    m_watchdog->start();
}

// The closing line is sent while m_cronLog still exists to receive it. processProfile() sets
// m_client and m_runLogFile back to null after deleting them, so nothing is deleted twice here.
Cron::~Cron()
{
    info(cron::tr(cron::Text::programEnd));
    delete m_client;
    delete m_runLogFile;
    delete m_cronLog;
}

void Cron::setWatchdogInterval(int ms)
{
    // start(ms) begins the countdown anew from this moment, so time already spent is not counted.
    if (m_watchdog)
        m_watchdog->start(ms);
}

bool Cron::failed() const
{
    return m_failed;
}

void Cron::setClock(const QDateTime &now)
{
    m_clock = now;
}

QDateTime Cron::now() const
{
    // A fixed clock does not advance: with it set, each call during the run returns the same
    // moment.
    return m_clock.isValid() ? m_clock : QDateTime::currentDateTime();
}

QDateTime Cron::nowUtc() const
{
    return now().toUTC();
}

void Cron::info(const QString &text)
{
    emit toLog(vexa::LogInfo, text);
}

void Cron::warning(const QString &text)
{
    emit toLog(vexa::LogWarning, text);
}

void Cron::error(const QString &text)
{
    // The text is sent to the logs first and the logs are checked afterwards, so if writing this
    // very message fails it still reaches standard error.
    emit toLog(vexa::LogError, text);
    if (checkLogs())
        toStandardError(text);
}

// True once a log could not be written: from then on errors also go to standard error,
// where the one who started the program sees them.
bool Cron::checkLogs()
{
    for (vexa::Log *log : {m_cronLog, m_runLogFile}) {
        // Only the first failure is printed. m_logFailed is not reset, so a later working run log
        // does not stop errors from also going to standard error.
        if (log && !log->lastError().isEmpty() && !m_logFailed) {
            m_logFailed = true;
            toStandardError(cron::tr(cron::Text::logFailed) + log->lastError());
        }
    }
    return m_logFailed;
}

void Cron::toStandardError(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Unlike error(), this also decides the exit status. m_failed is not cleared again, so one failed
// task marks the whole run even if later tasks succeed.
void Cron::failTask(const QString &text)
{
    m_failed = true;
    error(text);
}

void Cron::onWatchdog()
{
    // Ends the waits of a running request or radio dialogue; the runner then starts
    // nothing new, and the quit queued by done() ends the program.
    m_stopped = true;
    failTask(cron::tr(cron::Text::watchdog));
    // The client exists only while a profile is being processed, so it can be null when the timer
    // fires.
    if (m_client)
        emit m_client->abortRequest();
    // startProcess() emits done() as well when its loop ends, so after a timeout receivers can get
    // the signal twice.
    emit done();
}

void Cron::startProcess()
{
    info(cron::tr(cron::Text::searchingTasks));
    // Sorting by name without regard to case gives a fixed order of profiles. Linked folders are
    // left out, so a profile is not reached a second time through a link.
    const QFileInfoList folders =
        QDir(m_profileRoot)
            .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &folder : folders) {
        if (m_stopped)
            break;
        processProfile(folder.fileName());
    }
    emit done();
}

void Cron::processProfile(const QString &folderName)
{
    // Ends with a separator because file and folder names are appended to it directly throughout
    // the run.
    m_profileFolder = m_profileRoot + folderName + QDir::separator();
    info(cron::tr(cron::Text::checkingFolder) + m_profileFolder);
    if (!QFileInfo(m_profileFolder + ProfileFiles::taskFile).isFile()) {
        info(cron::tr(cron::Text::noTaskFile) + ProfileFiles::taskFile);
        return;
    }
    if (!QFileInfo(m_profileFolder + ProfileFiles::settingsFile).isFile())
        info(cron::tr(cron::Text::noSettingsFile) + ProfileFiles::settingsFile + cron::tr(cron::Text::defaultSettings));
    info(cron::tr(cron::Text::taskFile) + ProfileFiles::taskFile);

    // One run at a time per profile; the lock of a run that died is taken over. A profile
    // that cannot hold the lock file (a full or read-only disk) is still worked in: its
    // state cannot be saved either, which the run reports.
    QLockFile lock(m_profileFolder + cron::Files::lockFile);
    // With 0 a lock does not go stale through age. Qt's default of 30 seconds would let a second
    // run take the lock from a longer one that is still alive.
    lock.setStaleLockTime(0);
    // A timeout of 0 means no waiting. Only LockFailedError, a lock held by someone else, skips
    // the profile; other errors mean the lock file could not be made, and the run goes on without
    // it.
    if (!lock.tryLock(0)) {
        if (lock.error() == QLockFile::LockFailedError) {
            warning(cron::tr(cron::Text::profileBusy));
            return;
        }
        warning(cron::tr(cron::Text::noLockFile));
    }

    // These values belong to one profile. Without the reset, the last error or the token of the
    // previous profile would carry over into this one.
    m_runStart = nowUtc();
    m_lastError.clear();
    m_auth.clear();
    // Has to come before the run log is opened, since it sets m_runLog, and before
    // setupServerClient(), which uses the address, timeout and proxy it reads.
    readSettings();
    if (m_runLog) {
        m_runLogFile = new vexa::Log(this, m_runStart,
                                     QDir::toNativeSeparators(m_profileFolder + ProfileFiles::cronLogFolder), true);
        // From here on messages go to both logs. Deleting the run log at the end of the profile
        // also removes this connection, so the next profile's messages do not reach it.
        connect(this, &Cron::toLog, m_runLogFile, &vexa::Log::onLog);
        checkLogs();
    }
    info(cron::tr(cron::Text::readingSettings));
    info(cron::tr(cron::Text::checkingParameters));
    // Runs after the run log is open, so a token that cannot be read is reported there too.
    loadTasks();
    info(cron::tr(cron::Text::networkSettings));
    m_client = new HttpTalvixClient(this);
    setupServerClient();
    info(cron::tr(cron::Text::processStart));
    if (m_taskGroups.isEmpty())
        info(cron::tr(cron::Text::noTasks));
    for (const QString &group : qAsConst(m_taskGroups)) {
        if (m_stopped)
            break;
        // The filter is compared in each profile, so a group name found in two profiles runs in
        // both. A name that matches nothing runs nothing and raises no error.
        if (!m_oneTask || group == m_taskFilter)
            runTask(group);
    }
    info(cron::tr(cron::Text::processEnd));
    delete m_client;
    // onWatchdog() tests this pointer, and checkLogs() tests m_runLogFile, so both must be null
    // once the objects are gone.
    m_client = nullptr;
    delete m_runLogFile;
    m_runLogFile = nullptr;
}

void Cron::readSettings()
{
    QSettings settings(m_profileFolder + ProfileFiles::settingsFile, QSettings::IniFormat);
    // Must be set before values are read, otherwise non-ASCII text in the file would be decoded
    // wrongly.
    settings.setIniCodec("UTF-8");
    m_runLog = settings.value(cron::Settings::runLog, true).toBool();
    const auto connection = talvix::ConnectionSettings::read(
        settings, m_profileRoot, QStringLiteral(TALVIX_DEFAULT_SERVER_URL), cron::Settings::defaultTimeoutSeconds);
    m_serverUrl = connection.serverUrl;
    m_timeout = connection.timeoutSeconds;
    m_proxy = connection.proxy;
    // A password that cannot be read is only logged; the profile's tasks still run and the exit
    // status is not changed here.
    if (!connection.passwordError.isEmpty())
        error(connection.passwordError);
}

void Cron::setupServerClient()
{
    m_client->url = m_serverUrl + cron::Server::uploadScript;
    // Seconds become milliseconds, so 60 gives 60000. Widening comes before the multiplication
    // because 3000000 seconds would already exceed a 32-bit int.
    m_client->defaultTimeout = qint64(m_timeout) * 1000;
    m_client->replyLogFile =
        QDir::toNativeSeparators(m_profileRoot + ProfileFiles::tempFolder) + cron::Program::savedQueryFile;
    vexa::applyProxy(m_client, m_proxy);
}

void Cron::loadTasks()
{
    m_taskGroups.clear();
    const auto file = openTaskFile(m_profileFolder + ProfileFiles::taskFile);
    const QString stored = file->value(TaskValues::authKey).toString();
    vexa::SecretStore secrets(m_profileRoot);
    // The token in clear text is kept only in m_auth; the file object keeps the stored form. A
    // failure is logged and the task groups are still listed.
    if (!secrets.reveal(stored, m_auth))
        error(secrets.lastError());
    m_taskGroups = taskGroups(*file);
}

void Cron::runTask(const QString &group)
{
    const auto file = openTaskFile(m_profileFolder + ProfileFiles::taskFile);
    // Taken once and passed on, so the schedule check, the export date and the stored lastDate
    // agree even when the task runs past midnight.
    const QDateTime startTime = now();
    info(QString());
    info(cron::tr(cron::Text::checkingTask) + group);
    const bool active = taskValue(*file, group, TaskKeys::active).toBool();
    const bool currentMonth = taskValue(*file, group, TaskKeys::currentMonth).toBool();
    // A task without a title is shown under its group name.
    const QString title = file->value(taskKey(group, TaskKeys::title), group).toString();
    info(cron::tr(cron::Text::taskTitle) + title);
    // Stops a disabled task only if it works on the current month, even when it was named on the
    // command line. A disabled export with a fixed date goes on to runExportTask(), which decides
    // by m_oneTask.
    if (!active && currentMonth) {
        info(cron::tr(cron::Text::taskDisabled) + QLatin1Char('1'));
        return;
    }
    const QString type = taskValue(*file, group, TaskKeys::type).toString();
    if (type == TaskValues::typeImport)
        runImportTask(*file, group, startTime);
    else if (type == TaskValues::typeExport)
        runExportTask(*file, group, startTime);
    else
        failTask(cron::tr(cron::Text::unknownType) + type);
}

void Cron::runImportTask(QSettings &file, const QString &group, const QDateTime &startTime)
{
    info(cron::tr(cron::Text::typeImport));
    const QString format = taskValue(file, group, TaskKeys::format).toString();
    if (format != TaskValues::formatZorvan) {
        // Ends with a warning and without finishTask(), so lastDate and the exit status stay as
        // they were.
        warning(cron::tr(cron::Text::unknownImportFormat) + format);
        return;
    }
    info(cron::tr(cron::Text::formatZorvan));
    ImportTask task;
    task.autoport = taskValue(file, group, TaskKeys::autoport).toBool();
    task.port = taskValue(file, group, TaskKeys::port).toString();
    task.baudrate = taskValue(file, group, TaskKeys::baudrate).toInt();
    task.allfind = taskValue(file, group, TaskKeys::allfind).toBool();
    task.numlist = taskValue(file, group, TaskKeys::numlist).toString();
    // importJournal() leaves its error text in m_lastError, which finishTask() appends to the
    // failure message.
    finishTask(file, group, startTime, importJournal(task));
}

// Passes three gates before anything is requested: the schedule for current-month tasks, the
// active flag, and the value checks of checkExportTask(). A task that is not due returns without
// finishTask(), so it neither fails nor gets a new lastDate.
void Cron::runExportTask(QSettings &file, const QString &group, const QDateTime &startTime)
{
    info(cron::tr(cron::Text::typeExport));
    const QString format = taskValue(file, group, TaskKeys::format).toString();
    if (format != TaskValues::formatFile) {
        failTask(cron::tr(cron::Text::unknownExportFormat) + format);
        return;
    }
    info(cron::tr(cron::Text::formatFile));
    ExportTask task = readExportSchedule(file, group);
    const QDate lastDate = taskDate(file, group, TaskKeys::lastDate);
    info(QStringLiteral("taskExport.active = ") + boolText(task.active));
    info(QStringLiteral("oneTask = ") + boolText(m_oneTask));
    info(QStringLiteral("taskExport.currentMonth = ") + boolText(task.currentMonth));

    // Only current-month tasks follow the calendar; one with a fixed date is not held back by
    // lastDate and can be repeated.
    if (task.currentMonth) {
        const ScheduleDecision decision = scheduleDecision(startTime, task.day, task.srez, task.onepermonth, lastDate);
        switch (decision.verdict) {
        case ScheduleDecision::Run:
            break;
        case ScheduleDecision::RanToday:
            warning(cron::tr(cron::Text::ranToday));
            return;
        case ScheduleDecision::RanThisMonth:
            warning(cron::tr(cron::Text::ranThisMonth) + lastDate.toString(TaskValues::dateFormat));
            return;
        case ScheduleDecision::TooEarly:
            warning(cron::tr(cron::Text::notBefore).arg(decision.runDay));
            return;
        }
    }
    // A disabled task with a fixed date runs only on request: started by its group name it passes,
    // in a run over all groups it ends here.
    if (!m_oneTask && !task.active) {
        info(cron::tr(cron::Text::noTaskDefined));
        return;
    }
    readExportTask(file, group, &task);
    const bool valid = checkExportTask(file, group, task);
    // The && keeps runExport() from starting with rejected values; checkExportTask() has then
    // already put the reason into m_lastError.
    finishTask(file, group, startTime, valid && runExport(startTime, task));
}

// Values that would send a request for nothing or write outside the export folder end
// the task before anything is sent.
bool Cron::checkExportTask(const QSettings &file, const QString &group, const ExportTask &task)
{
    // The stored date matters only without currentMonth, since otherwise the date is built from
    // the start month and the task's day.
    if (!task.currentMonth && (!task.date.isValid() || task.date < cron::Files::firstDate)) {
        m_lastError = cron::tr(cron::Text::badTaskDate).arg(taskValue(file, group, TaskKeys::date).toString());
        return false;
    }
    for (const TaskKey *key : {&TaskKeys::prefixfilename, &TaskKeys::postfixfilename}) {
        const QString value = taskValue(file, group, *key).toString();
        if (!isFileNamePart(value)) {
            m_lastError = cron::tr(cron::Text::badFileNamePart).arg(key->name, value);
            return false;
        }
    }
    return true;
}

void Cron::readExportTask(const QSettings &file, const QString &group, ExportTask *task)
{
    readExportOutput(file, group, task);
    // An empty folder counts as none: it would otherwise become the file system's root.
    if (task->dir.trimmed().isEmpty())
        task->dir = m_profileFolder + ProfileFiles::dataFolder;
    // Done after the default folder is filled in, so a configured folder and the default both end
    // with a separator.
    task->dir = vexa::withTrailingSeparator(task->dir);
    QDir().mkpath(task->dir);
    // The xlsx format is exempt from the code page check. An unknown code page only brings a
    // warning and does not end the task.
    if (task->fileformat != QLatin1String("xlsx") && !QTextCodec::codecForName(task->codepage.toLatin1()))
        warning(cron::tr(cron::Text::unknownCodePage).arg(task->codepage));
    task->columndelimiter = delimiter(file, group, TaskKeys::columndelimiter, QLatin1Char('\t'));
    task->precisedelimiter = delimiter(file, group, TaskKeys::precisedelimiter, QLatin1Char('.'));
}

QChar Cron::delimiter(const QSettings &file, const QString &group, const TaskKey &key, QChar defaultChar)
{
    const QString text = taskValue(file, group, key).toString().trimmed();
    bool exact = true;
    const QChar character = parseDelimiter(text, defaultChar, &exact);
    // parseDelimiter() clears the flag when the text does not stand for exactly one character; the
    // warning then names the character really used.
    if (!exact)
        warning(cron::tr(cron::Text::delimiterCut).arg(key.name, text, QString(character)));
    return character;
}

// Success is recorded by writing lastDate. A failed task keeps its old date, so the schedule does
// not count the failed attempt as a run.
void Cron::finishTask(QSettings &file, const QString &group, const QDateTime &startTime, bool succeeded)
{
    if (!succeeded) {
        failTask(cron::tr(cron::Text::taskFailed) + m_lastError);
        return;
    }
    // The start date counts, not the end: a task begun at 23:59 on the 5th and finished after
    // midnight is stored as run on the 5th.
    file.setValue(taskKey(group, TaskKeys::lastDate), startTime.date().toString(TaskValues::dateFormat));
    // Must precede syncTaskFile(), so that the protected token and the new date reach the disk in
    // the same write.
    protectStoredAuth(file);
    if (!syncTaskFile(file)) {
        // The task's work is done but the next run will not know it, so the exit status reports
        // failure and the message goes to standard error whatever state the logs are in.
        m_failed = true;
        error(cron::tr(cron::Text::lastDateNotSaved));
        toStandardError(cron::tr(cron::Text::lastDateNotSaved) + QLatin1Char(' ') + file.fileName());
    }
    info(cron::tr(cron::Text::taskDone));
}

// A token the file holds in clear text is written back protected with the file.
void Cron::protectStoredAuth(QSettings &file)
{
    const QString stored = file.value(TaskValues::authKey).toString();
    if (stored.isEmpty() || vexa::SecretStore::isProtected(stored))
        return;
    vexa::SecretStore secrets(m_profileRoot);
    QString protectedAuth;
    // If protecting fails, the stored value is left as it was and only the error is logged.
    if (secrets.protect(stored, protectedAuth))
        file.setValue(TaskValues::authKey, protectedAuth);
    else
        error(secrets.lastError());
}

// The context borrows from this object: the client pointer holds only while the profile is
// processed, and the callbacks capture this. The stop flag is passed by address so that a task
// already running sees the watchdog set it.
TaskContext Cron::taskContext()
{
    TaskContext context;
    context.client = m_client;
    context.serverUrl = m_serverUrl;
    context.auth = m_auth;
    context.stopped = &m_stopped;
    context.nowUtc = [this] { return nowUtc(); };
    context.log = [this](vexa::LogType logType, const QString &text) { emit toLog(logType, text); };
    context.error = [this](const QString &text) { error(text); };
    return context;
}

bool Cron::runExport(const QDateTime &startTime, const ExportTask &task)
{
    ReadingsExport readingsExport(taskContext());
    const bool succeeded = readingsExport.runExport(startTime, task);
    // Copied before the local export object is destroyed, since finishTask() needs the text
    // afterwards.
    m_lastError = readingsExport.lastError();
    return succeeded;
}

bool Cron::importJournal(ImportTask task)
{
    JournalImport journalImport(taskContext());
    connect(this, &Cron::done, &journalImport, &JournalImport::runEnded);
    connect(&journalImport, &JournalImport::rx, this, &Cron::rx);
    // Points to a local object, so it is set only for the duration of the call and cleared before
    // that object dies. The port slots below forward through it.
    m_import = &journalImport;
    const bool succeeded = journalImport.importJournal(task);
    m_import = nullptr;
    m_lastError = journalImport.lastError();
    return succeeded;
}

// Like the other port slots, does nothing unless an import is running; events that arrive before
// or after it are dropped.
void Cron::portOpen()
{
    if (m_import)
        m_import->portOpen();
}

void Cron::portClose()
{
    if (m_import)
        m_import->portClose();
}

void Cron::portLog(const QString &text)
{
    if (m_import)
        m_import->portLog(text);
}

void Cron::rxWMBus(FieldsStruct fields, DevStruct devMain, bool devSlaveExists, DevStruct devSlave, DataVector data,
                   QVector<quint8> dataBytes, int modemSignal, bool ok)
{
    if (m_import)
        m_import->rxWMBus(fields, devMain, devSlaveExists, devSlave, data, dataBytes, modemSignal, ok);
}

void Cron::portError(QSerialPort::SerialPortError error)
{
    if (m_import)
        m_import->portError(error);
}
