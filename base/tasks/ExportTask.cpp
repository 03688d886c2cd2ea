/*
 * Reads one export task from its group in the task file, in two steps. The first returns a new
 * task holding what decides when it runs; the second adds the output settings to a task the caller
 * already has. They must run in that order, since assigning the result of the first to the same
 * task later would wipe the output settings. Most keys go through the shared scheduler reader,
 * while title and folder are read directly.
 */
#include "ExportTask.h"

#include "TaskFile.h"

#include <QSettings>

namespace talvix {

namespace {

QVariant value(const QSettings &file, const QString &group, const TaskKey &key)
{
    return readSchedulerValue(file, group, key);
}

quint16 unitValue(const QSettings &file, const QString &group, const TaskKey &key)
{
    return quint16(value(file, group, key).toInt());
}

} // namespace

ExportTask readExportSchedule(const QSettings &file, const QString &group)
{
    ExportTask task;
    // The group name stands in only when the key is missing; a title stored as empty stays empty.
    task.title = file.value(taskKey(group, TaskKeys::title), group).toString();
    task.active = value(file, group, TaskKeys::active).toBool();
    task.transkoef = value(file, group, TaskKeys::transkoef).toBool();
    // Limiting the day to 28 gives a day that every month has: a stored 31 becomes 28, while 25
    // stays.
    task.day = clampDay(value(file, group, TaskKeys::day).toInt());
    task.currentMonth = value(file, group, TaskKeys::currentMonth).toBool();
    // Text that does not match the format gives an invalid QDate, not an error.
    task.date = QDate::fromString(value(file, group, TaskKeys::date).toString(), TaskValues::dateFormat);
    // The limit comes before the subtraction, so the result lies in 0..27: a stored 1 gives 0 and
    // a stored 31 gives 27.
    task.srez = clampDay(value(file, group, TaskKeys::srez).toInt()) - 1;
    task.onepermonth = value(file, group, TaskKeys::onepermonth).toBool();
    return task;
}

// Writes through task without a check, so it must not be null; the schedule members are left
// alone.
void readExportOutput(const QSettings &file, const QString &group, ExportTask *task)
{
    task->dir = file.value(taskKey(group, TaskKeys::dir)).toString();
    task->onlyintval = value(file, group, TaskKeys::onlyintval).toBool();
    task->showheaders = value(file, group, TaskKeys::showheaders).toBool();
    task->codepage = value(file, group, TaskKeys::codepage).toString();
    // Lower case lets later comparisons ignore how the format was typed, so "XLSX" is kept as
    // "xlsx".
    task->fileformat = value(file, group, TaskKeys::fileformat).toString().toLower();
    task->dateformat = value(file, group, TaskKeys::dateformat).toString();
    task->fields = value(file, group, TaskKeys::fields).toString();
    task->fieldsXLSX = value(file, group, TaskKeys::fieldsXLSX).toString();
    task->endstring = value(file, group, TaskKeys::endstring).toString();
    task->endlineformat = value(file, group, TaskKeys::endlineformat).toString();
    task->emptystr = value(file, group, TaskKeys::emptystr).toString();
    task->prefixfilename = value(file, group, TaskKeys::prefixfilename).toString();
    task->postfixfilename = value(file, group, TaskKeys::postfixfilename).toString();
    task->edteplo = unitValue(file, group, TaskKeys::edteplo);
    task->edelectro = unitValue(file, group, TaskKeys::edelectro);
    task->edvoda = unitValue(file, group, TaskKeys::edvoda);
    task->edgas = unitValue(file, group, TaskKeys::edgas);
    task->rescode = unitValue(file, group, TaskKeys::rescode);
}

} // namespace talvix
