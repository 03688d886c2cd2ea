#pragma once

#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

// A program folder of its own for one run of the built talvixcron: <tmp>/bin/talvixcron,
// <tmp>/portable and <tmp>/profiles/<name>/ with the files a test writes there.
class CronSandbox
{
public:
    explicit CronSandbox(bool portable = true);

    bool isValid() const { return m_dir.isValid() && m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString root() const { return m_dir.path(); }
    // "profiles" beside the program folder, or the XDG data home's QVR/talvix2/.
    QString profileRoot() const { return m_profileRoot; }
    QString profileFolder(const QString &profile) const { return profileRoot() + profile + QLatin1Char('/'); }

    // Writes an INI file (UTF-8) into the profile folder, creating the folder; keys are
    // "group/key".
    bool writeIni(const QString &profile, const QString &fileName, const QMap<QString, QVariant> &values);
    bool writeSettings(const QString &profile, const QString &serverUrl, bool runLog);
    // A task file with the token and one group per task, each given as key -> value.
    bool writeTasks(const QString &profile, const QString &auth, const QMap<QString, QMap<QString, QVariant>> &tasks);
    QVariant taskValue(const QString &profile, const QString &group, const QString &key) const;

    // Runs the program to its end (at most timeoutMs); false when it did not start or end.
    bool run(const QStringList &arguments = {}, const QProcessEnvironment &extra = {}, int timeoutMs = 60000);
    // The same in two steps, so a test can act while the program runs.
    bool start(const QStringList &arguments = {}, const QProcessEnvironment &extra = {});
    bool wait(int timeoutMs = 60000);
    // A command the program is started through (its path and arguments follow).
    void setWrapper(const QStringList &command) { m_wrapper = command; }
    int exitCode() const { return m_exitCode; }
    QString standardError() const { return m_standardError; }

    QString cronLog() const;
    // The run logs a profile has under log/cron/.
    QStringList runLogs(const QString &profile) const;
    static QString readText(const QString &path);
    // The files of a folder, sorted by name.
    static QStringList files(const QString &folder);

private:
    QTemporaryDir m_dir;
    QString m_error;
    QString m_profileRoot;
    QProcessEnvironment m_environment;
    QStringList m_wrapper;
    std::unique_ptr<QProcess> m_process;
    int m_exitCode = -1;
    QString m_standardError;
};
