/*
 * Runs the built talvixcron inside a temporary folder laid out like an installation, and gives
 * tests access to the files it reads and leaves behind. The constructor places the program, picks
 * the profile root and prepares the environment. A test then writes settings and tasks, calls run,
 * or start followed by wait, and looks at the exit code, error output and logs. The process object
 * is created in start, so wait must not be called before it.
 */
#include "CronSandbox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSettings>

#include <unistd.h>

// Failures are kept in m_error for isValid to report. Without a temporary folder nothing else is
// set up, and the profile root stays empty.
CronSandbox::CronSandbox(bool portable)
{
    if (!m_dir.isValid()) {
        m_error = m_dir.errorString();
        return;
    }
    const QString bin = m_dir.path() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    // A hard link or a copy, not a symbolic link: the program finds its folder through the
    // path it was started from.
    const QString program = QStringLiteral(TALVIX_BINARY_DIR "/bin/talvixcron");
    const QString target = bin + QStringLiteral("/talvixcron");
    // A hard link cannot cross file systems, so when the temporary folder is on another one the
    // program is copied instead. QFile::copy keeps the permissions, so the copy can still be
    // executed.
    if (::link(QFile::encodeName(program).constData(), QFile::encodeName(target).constData()) != 0
        && !QFile::copy(program, target))
        m_error = QStringLiteral("cannot put the program into ") + bin;
    m_profileRoot = m_dir.path() + (portable ? QStringLiteral("/profiles/") : QStringLiteral("/xdg/QVR/talvix2/"));
    // Opening the file for writing is enough to create it; the marker stays empty.
    if (portable) {
        QFile marker(m_dir.path() + QStringLiteral("/portable"));
        if (!marker.open(QIODevice::WriteOnly))
            m_error = marker.errorString();
    }
    // Each run finds its own profile root: the XDG data home is this folder's too.
    m_environment = QProcessEnvironment::systemEnvironment();
    // Must agree with the non-portable profile root above, which lies under the same xdg folder.
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.path() + QStringLiteral("/xdg"));
    m_environment.insert(QStringLiteral("HOME"), m_dir.path() + QStringLiteral("/home"));
}

// Values are merged into a file that already exists: keys not given here keep what they had.
bool CronSandbox::writeIni(const QString &profile, const QString &fileName, const QMap<QString, QVariant> &values)
{
    QDir().mkpath(profileFolder(profile));
    QSettings settings(profileFolder(profile) + fileName, QSettings::IniFormat);
    // The codec has to be set before any value is written or read, so that non-Latin text is
    // stored as UTF-8.
    settings.setIniCodec("UTF-8");
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        settings.setValue(it.key(), it.value());
    // Writes the file now, so that the status below also covers errors in writing.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool CronSandbox::writeSettings(const QString &profile, const QString &serverUrl, bool runLog)
{
    return writeIni(profile, QStringLiteral("talvix.cfg"),
                    {{QStringLiteral("server/url"), serverUrl},
                     {QStringLiteral("server/timeout"), 10},
                     {QStringLiteral("cron/log"), runLog}});
}

bool CronSandbox::writeTasks(const QString &profile, const QString &auth,
                             const QMap<QString, QMap<QString, QVariant>> &tasks)
{
    QMap<QString, QVariant> values{{QStringLiteral("user/auth"), auth}};
    for (auto task = tasks.constBegin(); task != tasks.constEnd(); ++task) {
        // Flattens the nested maps into "group/key" names: key "time" of task "a" becomes
        // "a/time". A task named user with a key auth would replace the token.
        for (auto it = task->constBegin(); it != task->constEnd(); ++it)
            values.insert(task.key() + QLatin1Char('/') + it.key(), it.value());
    }
    return writeIni(profile, QStringLiteral("talvix.tsk"), values);
}

QVariant CronSandbox::taskValue(const QString &profile, const QString &group, const QString &key) const
{
    QSettings settings(profileFolder(profile) + QStringLiteral("talvix.tsk"), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    return settings.value(group + QLatin1Char('/') + key);
}

bool CronSandbox::run(const QStringList &arguments, const QProcessEnvironment &extra, int timeoutMs)
{
    return start(arguments, extra) && wait(timeoutMs);
}

bool CronSandbox::start(const QStringList &arguments, const QProcessEnvironment &extra)
{
    m_process = std::make_unique<QProcess>();
    QProcessEnvironment environment = m_environment;
    // Variables in extra win over the sandbox's own, including XDG_DATA_HOME and HOME.
    environment.insert(extra);
    m_process->setProcessEnvironment(environment);
    // Standard output goes straight to the test's output; only standard error is kept for wait to
    // read.
    m_process->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    QStringList command = m_wrapper;
    command << m_dir.path() + QStringLiteral("/bin/talvixcron") << arguments;
    // The first item is the program to start and the rest are its arguments. With a wrapper, that
    // is the wrapper's command, and the path of talvixcron becomes one of its arguments.
    m_process->start(command.takeFirst(), command);
    if (!m_process->waitForStarted(10000)) {
        m_error = m_process->errorString();
        return false;
    }
    return true;
}

bool CronSandbox::wait(int timeoutMs)
{
    if (!m_process->waitForFinished(timeoutMs)) {
        m_error = QStringLiteral("talvixcron did not end in time");
        // The process is killed and waited for, so it does not outlive the failed test. The exit
        // code and error text keep their earlier values.
        m_process->kill();
        m_process->waitForFinished(5000);
        return false;
    }
    // After a crash the exit code means nothing, so -1 stands for it.
    m_exitCode = m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
    m_standardError = QString::fromLocal8Bit(m_process->readAllStandardError());
    return true;
}

QString CronSandbox::readText(const QString &path)
{
    // A file that cannot be opened and an empty file both give an empty string.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString CronSandbox::cronLog() const
{
    return readText(profileRoot() + QStringLiteral("temp/cron.log"));
}

QStringList CronSandbox::runLogs(const QString &profile) const
{
    QStringList logs;
    QDirIterator it(profileFolder(profile) + QStringLiteral("log/cron"), {QStringLiteral("*.log")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        logs.append(it.next());
    // The iterator promises no order, so the full paths are sorted to give tests a stable list.
    logs.sort();
    return logs;
}

QStringList CronSandbox::files(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}
