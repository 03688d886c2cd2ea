/*
 * Compares what the editor and the scheduler get from the same task file, and checks the editor's
 * choice lists, its date limit and the saving of the file. The value tests write a short file,
 * open it with openTaskFile and read it through TaskKey entries, which carry the key name and the
 * defaults. The saving tests change a value and then call syncTaskFile, whose result tells whether
 * the change reached the disk and which also narrows the file's permissions.
 */
#include "tasks/TaskAliases.h"
#include "tasks/TaskChoices.h"
#include "tasks/TaskFile.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace talvix;

// What the task editor reads and writes of the task file beside the scheduler: its
// defaults, its choices and the end of every write.
class TestTaskEditorValues : public QObject
{
    Q_OBJECT

private slots:
    void editorDefaults_data();
    void editorDefaults();
    void computedDefault();
    void choicesReadBackAsThemselves();
    void editorDate_data();
    void editorDate();
    void syncKeepsFileOwnerOnly();
    void syncReportsFailedWrite();

private:
    QString writeTaskFile(const QByteArray &contents);
    QTemporaryDir m_dir;
};

// Returns an empty path when the file cannot be opened or written in full. Every call reuses one
// file name, and Truncate drops what the previous test stored.
QString TestTaskEditorValues::writeTaskFile(const QByteArray &contents)
{
    const QString path = m_dir.filePath(QStringLiteral("talvix.tsk"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        return QString();
    return path;
}

void TestTaskEditorValues::editorDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("editor");
    QTest::addColumn<QVariant>("scheduler");
    // A task without active is off on both sides; the two sides differ where they differ.
    QTest::newRow("active") << "active" << QVariant(false) << QVariant(false);
    // The same missing key means true in the editor and false in the scheduler, so the two readers
    // cannot replace each other.
    QTest::newRow("currentMonth") << "currentMonth" << QVariant(true) << QVariant(false);
    QTest::newRow("fields") << "fields" << QVariant("LicNum,ZavNum,Date,Val1,Val2,Sum,Ed")
                            << QVariant("LicNum,ZavNum,Date,Val1,Val2");
    // The editor gets a valid but empty text, the scheduler an invalid QVariant, which is how it
    // can notice that no folder was stored.
    QTest::newRow("dir") << "dir" << QVariant(QString()) << QVariant();
    // The value has no quotes in the file, so QSettings splits it at the comma into a list. Both
    // readers have to join the parts again to give the one text that was written.
    QTest::newRow("written by hand with commas")
        << "numlist" << QVariant("A 1 2 3,B 4 5 6") << QVariant("A 1 2 3,B 4 5 6");
}

void TestTaskEditorValues::editorDefaults()
{
    QFETCH(QString, key);
    QFETCH(QVariant, editor);
    QFETCH(QVariant, scheduler);
    const QString path = writeTaskFile("[task_1]\ntitle=x\nnumlist=A 1 2 3,B 4 5 6\n");
    const auto file = openTaskFile(path);
    // A row names its key as text, and this list maps the name to the TaskKey. A new row needs its
    // key here too, otherwise the loop ends without a match and the test fails.
    for (const TaskKey *taskKey :
         {&TaskKeys::active, &TaskKeys::currentMonth, &TaskKeys::fields, &TaskKeys::dir, &TaskKeys::numlist}) {
        if (taskKey->name != key)
            continue;
        QCOMPARE(readEditorValue(*file, QStringLiteral("task_1"), *taskKey), editor);
        QCOMPARE(readSchedulerValue(*file, QStringLiteral("task_1"), *taskKey), scheduler);
        return;
    }
    QFAIL("key not in the list");
}

void TestTaskEditorValues::computedDefault()
{
    const QString path = writeTaskFile("[task_1]\ntype=export\n");
    const auto file = openTaskFile(path);
    // Here the caller supplies the default. The missing title yields the passed group name, while
    // the stored export wins over the passed import.
    QCOMPARE(readTaskValue(*file, QStringLiteral("task_1"), TaskKeys::title, QStringLiteral("task_1")).toString(),
             QStringLiteral("task_1"));
    QCOMPARE(readTaskValue(*file, QStringLiteral("task_1"), TaskKeys::type, QStringLiteral("import")).toString(),
             QStringLiteral("export"));
}

// Every form the editor offers is one its own alias rules read back unchanged.
void TestTaskEditorValues::choicesReadBackAsThemselves()
{
    for (const QString &codepage : codepageChoices())
        QCOMPARE(codepageFromAlias(codepage), codepage);
    for (const TaskChoice &delimiter : columnDelimiterChoices())
        QCOMPARE(columnDelimiterFromAlias(delimiter.value), delimiter.value);
    QCOMPARE(columnDelimiterChoices().size(), 7);
    // The constant is used as an index into the list, so reordering the formats without changing
    // it would select another format.
    QCOMPARE(valueFormatChoices().at(wholeValueFormat).text, QStringLiteral("123"));
    // A default outside the offered rates could not be shown as one of the choices.
    QVERIFY(baudRateChoices().contains(TaskKeys::baudrate.editorDefault.toInt()));
}

void TestTaskEditorValues::editorDate_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("shown");
    QTest::newRow("28th kept") << QDate(2021, 2, 28) << QDate(2021, 2, 28);
    QTest::newRow("26th kept") << QDate(2021, 7, 26) << QDate(2021, 7, 26);
    // Days after the 28th fall back to the 28th of the same month and year: 30 July becomes 28
    // July.
    QTest::newRow("30th") << QDate(2021, 7, 30) << QDate(2021, 7, 28);
    QTest::newRow("31st") << QDate(2021, 12, 31) << QDate(2021, 12, 28);
    QTest::newRow("first") << QDate(2021, 1, 1) << QDate(2021, 1, 1);
}

void TestTaskEditorValues::editorDate()
{
    QFETCH(QDate, date);
    QFETCH(QDate, shown);
    // The qualifier is needed because the test slot of the same name hides the function inside
    // this class.
    QCOMPARE(talvix::editorDate(date), shown);
}

void TestTaskEditorValues::syncKeepsFileOwnerOnly()
{
    const QString path = writeTaskFile("[task_1]\ntitle=x\n");
    // Group and others get read access first, so the check below proves that the sync took it
    // away.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup));
    const auto file = openTaskFile(path);
    file->setValue(TaskValues::authKey, QStringLiteral("sealed"));
    QVERIFY(syncTaskFile(*file));
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(int(QFile::permissions(path) & others), 0);
    QVERIFY(QFile::permissions(path).testFlag(QFile::ReadOwner)
            && QFile::permissions(path).testFlag(QFile::WriteOwner));
    QCOMPARE(openTaskFile(path)->value(TaskValues::authKey).toString(), QStringLiteral("sealed"));
}

void TestTaskEditorValues::syncReportsFailedWrite()
{
    // A folder in place of the file makes the write fail for any user, even one whom permission
    // bits would not stop.
    const QString path = m_dir.filePath(QStringLiteral("folder.tsk"));
    QVERIFY(QDir().mkpath(path));
    const auto file = openTaskFile(path);
    file->setValue(QStringLiteral("task_1/title"), QStringLiteral("x"));
    QVERIFY(!syncTaskFile(*file));
    // The settings class keeps the change for the file's next write; let it go.
    QVERIFY(QDir(path).removeRecursively());
    // Settings objects for one path share their pending changes within the process, so this sync
    // writes the title left over from the failed attempt.
    QVERIFY(syncTaskFile(*openTaskFile(path)));
}

QTEST_MAIN(TestTaskEditorValues)
#include "tst_taskeditorvalues.moc"
