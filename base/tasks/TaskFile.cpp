/*
 * Defines the keys of a task file with the defaults used by the scheduler and the editor, and the
 * functions through which such a file is opened, read and flushed. openTaskFile gives the caller a
 * QSettings object; taskGroups picks out the groups that hold tasks, and the read functions look
 * up one key in one of them. Both side-specific readers pass their default to readTaskValue, where
 * a list is joined back into text. A writer ends with syncTaskFile, so that the permissions are
 * set after the file has been written.
 */
#include "tasks/TaskFile.h"

#include <QFile>
#include <QSettings>

namespace talvix {

namespace TaskKeys {
// A task without the key counts as off on both sides.
const TaskKey active{QLatin1String("active"), false, false};
// The scheduler's default is invalid here, so readSchedulerValue gives an invalid QVariant when
// the key is missing; a caller with a default of its own uses readTaskValue.
const TaskKey activeOld{QLatin1String("activeOld"), QVariant(), false};
const TaskKey title{QLatin1String("title"), QVariant(), QVariant()};
const TaskKey type{QLatin1String("type"), QStringLiteral("export"), QStringLiteral("export")};
const TaskKey format{QLatin1String("format"), QStringLiteral("file"), QStringLiteral("file")};
const TaskKey lastDate{QLatin1String("lastDate"), QStringLiteral("2000-01-01"), QVariant()};

const TaskKey autoport{QLatin1String("autoport"), true, true};
const TaskKey port{QLatin1String("port"), QStringLiteral("COM3"), QStringLiteral("COM3")};
const TaskKey baudrate{QLatin1String("baudrate"), 57600, 57600};
const TaskKey allfind{QLatin1String("allfind"), true, true};
const TaskKey numlist{QLatin1String("numlist"), QString(), QString()};

const TaskKey fileformat{QLatin1String("fileformat"), QStringLiteral("csv"), QStringLiteral("csv")};
const TaskKey rescode{QLatin1String("rescode"), 0, 0};
const TaskKey dir{QLatin1String("dir"), QVariant(), QString()};
const TaskKey prefixfilename{QLatin1String("prefixfilename"), QStringLiteral("export_"), QStringLiteral("export_")};
const TaskKey postfixfilename{QLatin1String("postfixfilename"), QString(), QString()};
// The defaults differ: without the key the scheduler side reads false and the editor side true.
const TaskKey currentMonth{QLatin1String("currentMonth"), false, true};
const TaskKey date{QLatin1String("date"), QStringLiteral("2000-01-01"), QVariant()};
const TaskKey day{QLatin1String("day"), 25, 25};
const TaskKey srez{QLatin1String("srez"), 1, 1};
const TaskKey onepermonth{QLatin1String("onepermonth"), true, true};
const TaskKey codepage{QLatin1String("codepage"), QStringLiteral("CP1251"), QStringLiteral("CP1251")};
const TaskKey columndelimiter{QLatin1String("columndelimiter"), QStringLiteral("tab"), QStringLiteral("tab")};
const TaskKey dateformat{QLatin1String("dateformat"), QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-MM-dd")};
const TaskKey endstring{QLatin1String("endstring"), QStringLiteral("#end"), QStringLiteral("#end")};
const TaskKey emptystr{QLatin1String("emptystr"), QString(), QString()};
const TaskKey transkoef{QLatin1String("transkoef"), false, false};
const TaskKey onlyintval{QLatin1String("onlyintval"), false, false};
const TaskKey precisedelimiter{QLatin1String("precisedelimiter"), QStringLiteral("."), QStringLiteral(".")};
const TaskKey endlineformat{QLatin1String("endlineformat"), QStringLiteral("crlf"), QStringLiteral("crlf")};
const TaskKey showheaders{QLatin1String("showheaders"), true, true};
const TaskKey edelectro{QLatin1String("edelectro"), 2, 2};
const TaskKey edteplo{QLatin1String("edteplo"), 9, 9};
const TaskKey edvoda{QLatin1String("edvoda"), 10, 10};
const TaskKey edgas{QLatin1String("edgas"), 10, 10};
// Without the key the editor starts with Sum and Ed added, while the scheduler's default has five
// codes.
const TaskKey fields{QLatin1String("fields"), QStringLiteral("LicNum,ZavNum,Date,Val1,Val2"),
                     QStringLiteral("LicNum,ZavNum,Date,Val1,Val2,Sum,Ed")};
const TaskKey fieldsXLSX{QLatin1String("fieldsXLSX"), QString(), QString()};
} // namespace TaskKeys

std::unique_ptr<QSettings> openTaskFile(const QString &path)
{
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    // Set before any value is read or written, because Qt 5 does not otherwise treat the file as
    // UTF-8 and Cyrillic titles would be garbled.
    settings->setIniCodec("UTF-8");
    return settings;
}

bool syncTaskFile(QSettings &settings)
{
    // sync() may create the file, so it must run before the permissions are set; it also updates
    // the status returned below.
    settings.sync();
    QFile::setPermissions(settings.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return settings.status() == QSettings::NoError;
}

QString taskKey(const QString &group, const TaskKey &key)
{
    return group + QLatin1Char('/') + key.name;
}

QVariant readSchedulerValue(const QSettings &settings, const QString &group, const TaskKey &key)
{
    return readTaskValue(settings, group, key, key.schedulerDefault);
}

QVariant readEditorValue(const QSettings &settings, const QString &group, const TaskKey &key)
{
    return readTaskValue(settings, group, key, key.editorDefault);
}

QVariant readTaskValue(const QSettings &settings, const QString &group, const TaskKey &key,
                       const QVariant &defaultValue)
{
    // The INI format keeps no types: a stored 25 comes back as text, while a default keeps its own
    // type, so callers convert the result.
    const QVariant value = settings.value(taskKey(group, key), defaultValue);
    // A value with commas written by hand without quotes ("fields=LicNum,ZavNum") is read
    // by the INI format as a list; it was meant as the text.
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value;
}

bool isTaskGroup(const QString &group)
{
    return group.startsWith(TaskValues::groupPrefix, Qt::CaseInsensitive);
}

QStringList taskGroups(QSettings &settings)
{
    QStringList groups;
    // childGroups() is relative to the current group, so call this with no beginGroup() open.
    const QStringList all = settings.childGroups();
    for (const QString &group : all) {
        if (isTaskGroup(group))
            groups.append(group);
    }
    return groups;
}

// A time with 45 milliseconds ends the name in "-45", not "-045".
QString newTaskGroupName(const QDateTime &created)
{
    // Qt 5 pads "z" to three digits; the stored names carry the milliseconds unpadded.
    return TaskValues::groupPrefix + created.toString(TaskValues::groupTimeFormat)
           + QString::number(created.time().msec());
}

// Every month has a 28th, so a clamped day is valid in any month: 0 gives 1, 31 gives 28.
int clampDay(int day)
{
    if (day <= 0)
        return 1;
    if (day > 28)
        return 28;
    return day;
}

} // namespace talvix
