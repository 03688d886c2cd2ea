/*
 * Writes small task files and reads them back as an ExportTask, once with almost every key missing
 * and once with most of them set. Reading takes two steps: readExportSchedule creates the task
 * with its scheduling values, then readExportOutput fills the output values into that same object.
 * Both steps get the same group name, otherwise the task would mix values of two groups.
 */
#include "tasks/ExportTask.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace talvix;

// The typed export task the scheduler runs, read from a task group.
class TestExportTask : public QObject
{
    Q_OBJECT

private slots:
    void missingKeysTakeTheSchedulersDefaults();
    void storedValuesAndDayLimits();

private:
    // Returns null when the contents could not be written in full, so callers check the pointer
    // before they dereference it.
    std::unique_ptr<QSettings> taskFile(const QByteArray &contents);
    QTemporaryDir m_dir;
};

std::unique_ptr<QSettings> TestExportTask::taskFile(const QByteArray &contents)
{
    const QString path = m_dir.filePath(QStringLiteral("talvix.tsk"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        return nullptr;
    // Pushes buffered bytes to disk before QSettings opens the same path.
    file.close();
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    // Qt 5 reads INI bytes as Latin-1 unless told otherwise, which would garble the Cyrillic
    // title. The codec has to be set before the first value is read.
    settings->setIniCodec("UTF-8");
    return settings;
}

void TestExportTask::missingKeysTakeTheSchedulersDefaults()
{
    const auto file = taskFile("[task_1]\ntype=export\n");
    QVERIFY(file);
    ExportTask task = readExportSchedule(*file, QStringLiteral("task_1"));
    readExportOutput(*file, QStringLiteral("task_1"), &task);
    // A task without a title is called by its group name.
    QCOMPARE(task.title, QStringLiteral("task_1"));
    QCOMPARE(task.day, 25);
    QCOMPARE(task.srez, 0);
    QVERIFY(task.onepermonth);
    QVERIFY(task.showheaders);
    QCOMPARE(task.date, QDate(2000, 1, 1));
    QCOMPARE(task.dir, QString());
    QCOMPARE(task.edteplo, quint16(9));
    QCOMPARE(task.edvoda, quint16(10));
}

void TestExportTask::storedValuesAndDayLimits()
{
    // The quotes around a,b keep it a single text; QSettings turns an unquoted value with commas
    // into a string list.
    const auto file = taskFile("[task_2]\ntitle=Вода\nactive=true\ncurrentMonth=true\nday=31\nsrez=0\n"
                               "date=2024-03-25\nonepermonth=false\ntranskoef=true\ndir=/tmp/out\n"
                               "fileformat=XLSX\ncodepage=UTF-8\nfields=\"a,b\"\nprefixfilename=p_\nedvoda=11\n"
                               "rescode=2\n");
    QVERIFY(file);
    ExportTask task = readExportSchedule(*file, QStringLiteral("task_2"));
    QCOMPARE(task.title, QStringLiteral("Вода"));
    QVERIFY(task.active && task.currentMonth && task.transkoef && !task.onepermonth);
    // The stored 31 is cut to 28, the last day that every month has.
    QCOMPARE(task.day, 28);
    QCOMPARE(task.srez, 0);
    QCOMPARE(task.date, QDate(2024, 3, 25));
    readExportOutput(*file, QStringLiteral("task_2"), &task);
    QCOMPARE(task.dir, QStringLiteral("/tmp/out"));
    // The format is lower-cased on reading, so XLSX and xlsx are the same to later code.
    QCOMPARE(task.fileformat, QStringLiteral("xlsx"));
    QCOMPARE(task.fields, QStringLiteral("a,b"));
    QCOMPARE(task.prefixfilename, QStringLiteral("p_"));
    QCOMPARE(task.edvoda, quint16(11));
    QCOMPARE(task.rescode, quint16(2));
}

QTEST_GUILESS_MAIN(TestExportTask)
#include "tst_exporttask.moc"
