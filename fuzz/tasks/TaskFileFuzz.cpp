// Any file as the task file talvix.tsk: every task group is read as the scheduler and the
// task editor read it, its column lists (the code list and the JSON description) are
// built, and its schedule is decided at a few start times. Besides not crashing: days stay
// within 1..28, the run day within the month, a description gives at most its 32 columns
// (a code list, used when the description is empty or unusable, has no such limit), and
// columns that have a code and fit a description come back unchanged through it.
#include "scheduler/ExportFormat.h"
#include "scheduler/ScheduleRule.h"
#include "tasks/ExportTask.h"
#include "tasks/TaskColumns.h"
#include "tasks/TaskFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstdlib>

using namespace talvix;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

const TaskKey* const kKeys[] = {&TaskKeys::active,
                                &TaskKeys::activeOld,
                                &TaskKeys::title,
                                &TaskKeys::type,
                                &TaskKeys::format,
                                &TaskKeys::lastDate,
                                &TaskKeys::autoport,
                                &TaskKeys::port,
                                &TaskKeys::baudrate,
                                &TaskKeys::allfind,
                                &TaskKeys::numlist,
                                &TaskKeys::fileformat,
                                &TaskKeys::rescode,
                                &TaskKeys::dir,
                                &TaskKeys::prefixfilename,
                                &TaskKeys::postfixfilename,
                                &TaskKeys::currentMonth,
                                &TaskKeys::date,
                                &TaskKeys::day,
                                &TaskKeys::srez,
                                &TaskKeys::onepermonth,
                                &TaskKeys::codepage,
                                &TaskKeys::columndelimiter,
                                &TaskKeys::dateformat,
                                &TaskKeys::endstring,
                                &TaskKeys::emptystr,
                                &TaskKeys::transkoef,
                                &TaskKeys::onlyintval,
                                &TaskKeys::precisedelimiter,
                                &TaskKeys::endlineformat,
                                &TaskKeys::showheaders,
                                &TaskKeys::edelectro,
                                &TaskKeys::edteplo,
                                &TaskKeys::edvoda,
                                &TaskKeys::edgas,
                                &TaskKeys::fields,
                                &TaskKeys::fieldsXLSX};

void readColumns(const ExportTask& task)
{
    QList<TaskColumn> columns;
    bool loaded = false;
    {
        // Qt 5.15's JSON parser leaks on some malformed objects (a key given twice with
        // containers); those are not ours, so only the reading is left out of leak checks.
        __lsan::ScopedDisabler parserLeaks;
        loaded = loadTaskColumns(task.fields, task.fieldsXLSX, &columns);
    }
    check(!loaded || columns.size() <= maxTaskColumns || columns == taskColumnsFromCodes(task.fields));
    bool allCoded = loaded;
    for (const TaskColumn& column : qAsConst(columns))
        allCoded = allCoded && !column.code.isEmpty();
    // A code list may name more columns than a description holds.
    if (allCoded && !columns.isEmpty() && columns.size() <= maxTaskColumns) {
        QList<TaskColumn> again;
        check(loadTaskColumns(QString(), taskColumnsToFieldsXlsx(columns), &again) && again == columns);
    }
    taskColumnsFromCodes(taskColumnsToFields(columns));
}

void readGroup(const QSettings& file, const QString& group)
{
    for (const TaskKey* key : kKeys) {
        readSchedulerValue(file, group, *key);
        readEditorValue(file, group, *key);
    }
    ExportTask task = readExportSchedule(file, group);
    check(task.day >= 1 && task.day <= 28 && task.srez >= 0 && task.srez <= 27);
    readExportOutput(file, group, &task);
    readColumns(task);

    bool exact = true;
    parseDelimiter(readSchedulerValue(file, group, TaskKeys::columndelimiter).toString().trimmed(), '\t', &exact);
    parseDelimiter(readSchedulerValue(file, group, TaskKeys::precisedelimiter).toString().trimmed(), '.', &exact);
    isValidFileName(task.prefixfilename, 64);
    isValidDateFormat(task.dateformat, 32);

    const QDate lastDate =
        QDate::fromString(readSchedulerValue(file, group, TaskKeys::lastDate).toString(), TaskValues::dateFormat);
    for (const QDateTime& start :
         {QDateTime(QDate(2024, 2, 29), QTime(12, 0)), QDateTime(QDate(2024, 3, 1), QTime(9, 0)),
          QDateTime(QDate(2025, 12, 31), QTime(23, 59))}) {
        const ScheduleDecision decision = scheduleDecision(start, task.day, task.srez, task.onepermonth, lastDate);
        check(decision.runDay >= 1 && decision.runDay <= start.date().daysInMonth());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    // A new name each time: the settings class keeps what it read of a file by its name.
    static int serial = 0;
    const QString path = folder.filePath(QStringLiteral("talvix%1.tsk").arg(++serial));
    QFile file(path);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();
    file.close();
    {
        const std::unique_ptr<QSettings> settings = openTaskFile(path);
        for (const QString& group : taskGroups(*settings)) {
            check(isTaskGroup(group));
            readGroup(*settings, group);
        }
    }
    QFile::remove(path);
    return 0;
}
