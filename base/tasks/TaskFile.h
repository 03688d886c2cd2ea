#pragma once

#include <QDateTime>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QSettings;

namespace talvix {

// File and folder names shared by the scheduler, the task manager and the session profile.
namespace ProfileFiles {
inline const QLatin1String taskFile("talvix.tsk");
inline const QLatin1String settingsFile("talvix.cfg");
inline const QLatin1String cronLogFolder("log/cron/");
inline const QLatin1String tempFolder("temp/");
inline const QLatin1String dataFolder("data/");
} // namespace ProfileFiles

// One key of a task group with the default each side reads it with. An invalid default
// means that side does not read the key or computes its default itself (the group name,
// the profile's data folder, today's date).
struct TaskKey
{
    QLatin1String name;
    QVariant schedulerDefault;
    QVariant editorDefault;
};

namespace TaskKeys {
extern const TaskKey active;
extern const TaskKey activeOld;
extern const TaskKey title;
extern const TaskKey type;
extern const TaskKey format;
extern const TaskKey lastDate;
// import
extern const TaskKey autoport;
extern const TaskKey port;
extern const TaskKey baudrate;
extern const TaskKey allfind;
extern const TaskKey numlist;
// export
extern const TaskKey fileformat;
extern const TaskKey rescode;
extern const TaskKey dir;
extern const TaskKey prefixfilename;
extern const TaskKey postfixfilename;
extern const TaskKey currentMonth;
extern const TaskKey date;
extern const TaskKey day;
extern const TaskKey srez;
extern const TaskKey onepermonth;
extern const TaskKey codepage;
extern const TaskKey columndelimiter;
extern const TaskKey dateformat;
extern const TaskKey endstring;
extern const TaskKey emptystr;
extern const TaskKey transkoef;
extern const TaskKey onlyintval;
extern const TaskKey precisedelimiter;
extern const TaskKey endlineformat;
extern const TaskKey showheaders;
extern const TaskKey edelectro;
extern const TaskKey edteplo;
extern const TaskKey edvoda;
extern const TaskKey edgas;
extern const TaskKey fields;
extern const TaskKey fieldsXLSX;
} // namespace TaskKeys

// Values and names of the task file outside the task groups.
namespace TaskValues {
inline const QLatin1String authKey("user/auth");
inline const QLatin1String groupPrefix("task_");
inline const QLatin1String typeExport("export");
inline const QLatin1String typeImport("import");
inline const QLatin1String formatFile("file");
inline const QLatin1String formatZorvan("zorvan");
inline const QLatin1String dateFormat("yyyy-MM-dd");
inline const QLatin1String groupTimeFormat("yyyy-MM-dd-HH-mm-ss-"); // then the milliseconds, unpadded
inline const QLatin1String numlistSeparator(",");
} // namespace TaskValues

// Opens a task file the way every reader and writer must: INI format, UTF-8 codec.
// Writers call sync() before they let it go.
std::unique_ptr<QSettings> openTaskFile(const QString &path);

// Ends a write: flushes the file and keeps it owner-only, since it holds the user's
// token. False when the settings class reports that the file was not written.
bool syncTaskFile(QSettings &settings);

// The full key of a task group's key: group + "/" + key.
QString taskKey(const QString &group, const TaskKey &key);

// Reads a key with the scheduler's default; a list the INI format made of a text with
// commas comes back as that text.
QVariant readSchedulerValue(const QSettings &settings, const QString &group, const TaskKey &key);
// The same with the task editor's default.
QVariant readEditorValue(const QSettings &settings, const QString &group, const TaskKey &key);
// The same with a default of the caller's (a computed one: today, the group name).
QVariant readTaskValue(const QSettings &settings, const QString &group, const TaskKey &key,
                       const QVariant &defaultValue);

// True for a group that names a task: it begins with "task_" in any case.
bool isTaskGroup(const QString &group);

// The task groups of an opened task file, in the order the INI reader lists them.
QStringList taskGroups(QSettings &settings);

// The group name of a task first saved at the given local time.
QString newTaskGroupName(const QDateTime &created);

// Limits a day of the month to 1..28.
int clampDay(int day);

} // namespace talvix
