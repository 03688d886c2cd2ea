/*
 * Tests the helpers around the task file: naming and listing groups, scheduler defaults, filling
 * widgets, converting export columns, aliases and the choice of profile root. Tests that need
 * stored data write one file in a shared temporary directory and reopen it with openTaskFile.
 * Columns are stored in two forms, a comma-separated code list and a JSON description.
 * loadTaskColumns takes the description when it is usable, falls back to the code list when it is
 * not, and fails when an entry carries a bad type.
 */
#include "tasks/ExportFieldTable.h"
#include "tasks/ProfileRoot.h"
#include "tasks/TaskAliases.h"
#include "tasks/TaskColumns.h"
#include "tasks/TaskFile.h"
#include "tasks/TaskWidgets.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace talvix;

class TestTaskFile : public QObject
{
    Q_OBJECT

private slots:
    void groupNameFromCreationTime();
    void taskGroupsIgnoreOtherGroups();
    void schedulerDefaults_data();
    void schedulerDefaults();
    void clampDay_data();
    void clampDay();
    void fillTaskListUsesTitleOrFallback();
    void fillTaskTypeCombo();
    void columnTableOrder();
    void columnsFromFields_data();
    void columnsFromFields();
    void columnsFromDescription();
    void descriptionWithEmptyTypeFails();
    void columnsRoundTrip();
    void noColumnsRoundTrip();
    void aliases_data();
    void aliases();
    void profileRoot();

private:
    QString writeTaskFile(const QString &contents);
    QTemporaryDir m_dir;
};

// Replaces the file on every call, so a test sees just its own groups. The path is empty when the
// file cannot be opened.
QString TestTaskFile::writeTaskFile(const QString &contents)
{
    const QString path = m_dir.filePath(QStringLiteral("talvix.tsk"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    // The bytes reach the disk when the QFile is destroyed on return, before the caller opens the
    // path.
    file.write(contents.toUtf8());
    return path;
}

void TestTaskFile::groupNameFromCreationTime()
{
    // Date and time parts are padded to two digits, but the milliseconds are not: 7 ends the name
    // as -7. They keep two tasks created within the same second apart.
    const QDateTime created(QDate(2021, 7, 15), QTime(9, 5, 3, 7));
    QCOMPARE(newTaskGroupName(created), QStringLiteral("task_2021-07-15-09-05-03-7"));
}

void TestTaskFile::taskGroupsIgnoreOtherGroups()
{
    // The prefix is matched without regard to case, so Task_a counts, but only at the start of the
    // name, so mytask_c does not. The result comes back sorted and not in file order.
    const QString path = writeTaskFile(QStringLiteral("[user]\nauth=abc\n"
                                                      "[task_b]\ntitle=B\n"
                                                      "[Task_a]\ntitle=A\n"
                                                      "[mytask_c]\ntitle=C\n"));
    const auto settings = openTaskFile(path);
    QCOMPARE(taskGroups(*settings), QStringList({QStringLiteral("Task_a"), QStringLiteral("task_b")}));
    // The user group is left out of the task list, yet its values stay readable through the same
    // settings object.
    QCOMPARE(settings->value(TaskValues::authKey).toString(), QStringLiteral("abc"));
}

void TestTaskFile::schedulerDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("active") << QStringLiteral("active") << QVariant(false);
    QTest::newRow("type") << QStringLiteral("type") << QVariant(QStringLiteral("export"));
    QTest::newRow("day") << QStringLiteral("day") << QVariant(25);
    QTest::newRow("port") << QStringLiteral("port") << QVariant(QStringLiteral("COM3"));
    QTest::newRow("baudrate") << QStringLiteral("baudrate") << QVariant(57600);
    QTest::newRow("lastDate") << QStringLiteral("lastDate") << QVariant(QStringLiteral("2000-01-01"));
    QTest::newRow("fields") << QStringLiteral("fields") << QVariant(QStringLiteral("LicNum,ZavNum,Date,Val1,Val2"));
    QTest::newRow("edteplo") << QStringLiteral("edteplo") << QVariant(9);
}

void TestTaskFile::schedulerDefaults()
{
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    // Has to contain every key named by a data row; a row without a match runs into QFAIL at the
    // end.
    const QVector<const TaskKey *> keys = {&TaskKeys::active, &TaskKeys::type,     &TaskKeys::day,
                                           &TaskKeys::port,   &TaskKeys::baudrate, &TaskKeys::lastDate,
                                           &TaskKeys::fields, &TaskKeys::edteplo};
    // The group exists but holds only a title, so each key under test is missing and its default
    // is returned.
    const QString path = writeTaskFile(QStringLiteral("[task_1]\ntitle=x\n"));
    const auto settings = openTaskFile(path);
    for (const TaskKey *taskKey : keys) {
        if (taskKey->name == key) {
            QCOMPARE(readSchedulerValue(*settings, QStringLiteral("task_1"), *taskKey), expected);
            return;
        }
    }
    QFAIL("key not in the list");
}

void TestTaskFile::clampDay_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("expected");
    // Results stay within 1 to 28: smaller days rise to 1, larger ones drop to 28, so the day
    // exists in every month including February.
    QTest::newRow("negative") << -5 << 1;
    QTest::newRow("zero") << 0 << 1;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("28") << 28 << 28;
    QTest::newRow("29") << 29 << 28;
    QTest::newRow("31") << 31 << 28;
}

void TestTaskFile::clampDay()
{
    QFETCH(int, day);
    QFETCH(int, expected);
    // Without the namespace the name would resolve to this test slot.
    QCOMPARE(talvix::clampDay(day), expected);
}

void TestTaskFile::fillTaskListUsesTitleOrFallback()
{
    const QString path =
        writeTaskFile(QStringLiteral("[task_2]\ntitle=Выгрузка\n[task_1]\ntype=export\n[user]\nauth=x\n"));
    QListWidget list;
    // Leftovers in both the widget and the group list show that each is emptied before it is
    // filled.
    list.addItem(QStringLiteral("old"));
    QStringList groups{QStringLiteral("old")};
    fillTaskList(&list, &groups, path);
    // Groups and list rows run in parallel: row 0 belongs to task_1, so a selected row can be
    // turned into its group by index.
    QCOMPARE(groups, QStringList({QStringLiteral("task_1"), QStringLiteral("task_2")}));
    QCOMPARE(list.count(), 2);
    // The list shows a fixed text for a task without a title, not its group name.
    QCOMPARE(list.item(0)->text(), QStringLiteral("Без названия"));
    QCOMPARE(list.item(1)->text(), QStringLiteral("Выгрузка"));
}

void TestTaskFile::fillTaskTypeCombo()
{
    QComboBox box;
    box.addItem(QStringLiteral("old"));
    talvix::fillTaskTypeCombo(&box);
    QCOMPARE(box.count(), 2);
    QCOMPARE(box.currentIndex(), 0);
    QCOMPARE(box.itemText(0), QStringLiteral("Экспорт данных из БД в файл"));
    // The item data carries the task type as a number, so code can tell the types apart without
    // comparing translated text.
    QCOMPARE(box.itemData(0).toInt(), 0);
    QCOMPARE(box.itemText(1), QStringLiteral("Выгрузка журнала данных с Зорвана"));
    QCOMPARE(box.itemData(1).toInt(), 1);
}

void TestTaskFile::columnTableOrder()
{
    const QVector<ExportField> &table = exportFieldTable();
    // The size and the positions checked here pin down the table's order; inserting a field in the
    // middle shifts the indexes.
    QCOMPARE(table.size(), 25);
    QCOMPARE(table.first().code, QStringLiteral("Adr"));
    QCOMPARE(table.last().code, QStringLiteral("Const"));
    QCOMPARE(table.at(23).caption, QStringLiteral("Коэф.трансформациий"));
    QCOMPARE(table.at(23).width, 5);
    // Codes are looked up with exact case: licnum finds nothing although LicNum exists, and the
    // result is then null.
    QVERIFY(!findExportField(QStringLiteral("licnum")));
}

void TestTaskFile::columnsFromFields_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("fieldsXlsx");
    QTest::addColumn<QStringList>("codes");
    // Four parts are split off, of which the empty one and Foo are skipped without making the load
    // fail.
    QTest::newRow("empty part and unknown code dropped")
        << QStringLiteral("LicNum,,Foo,Date") << QString() << QStringList{"LicNum", "Date"};
    // licnum fails on its case and ZavNum on the blank before it, which leaves Sum.
    QTest::newRow("codes are case-sensitive and not trimmed")
        << QStringLiteral("licnum, ZavNum,Sum") << QString() << QStringList{"Sum"};
    QTest::newRow("not JSON falls back once")
        << QStringLiteral("LicNum,Date") << QStringLiteral("{not json") << QStringList{"LicNum", "Date"};
    // This text is valid JSON, but its fields member is a number, so the code list is used just as
    // for text that cannot be parsed.
    QTest::newRow("fields member not an array")
        << QStringLiteral("Ed") << QStringLiteral("{\"fields\":5}") << QStringList{"Ed"};
    // Only a description is limited; a code list taken in its place keeps every code.
    QStringList manyCodes;
    // Counting up to and including the limit gives one code more than a description may hold.
    for (int i = 0; i <= maxTaskColumns; ++i)
        manyCodes.append(i % 2 ? QStringLiteral("Val1") : QStringLiteral("Adr"));
    // The JSON breaks off before its brackets close, so it cannot be parsed and the long code list
    // takes over.
    QTest::newRow("unusable description, codes beyond a description's limit")
        << manyCodes.join(QLatin1Char(',')) << QStringLiteral("{\"fields\":[{\"typu\":\"Adr\"") << manyCodes;
}

void TestTaskFile::columnsFromFields()
{
    QFETCH(QString, fields);
    QFETCH(QString, fieldsXlsx);
    QFETCH(QStringList, codes);
    QList<TaskColumn> columns;
    QVERIFY(loadTaskColumns(fields, fieldsXlsx, &columns));
    QStringList loaded;
    for (const TaskColumn &column : columns) {
        loaded.append(column.code);
        const ExportField *field = findExportField(column.code);
        QVERIFY(field);
        // A code list carries no names or widths, so the table supplies both, and its caption
        // doubles as the column name.
        QCOMPARE(column.caption, field->caption);
        QCOMPARE(column.name, field->caption);
        QCOMPARE(column.width, field->width);
    }
    QCOMPARE(loaded, codes);
}

void TestTaskFile::columnsFromDescription()
{
    QJsonArray entries;
    entries.append(QJsonObject{{"type", "Val1"}, {"name", "Показание"}});
    // A description keeps an unknown type as a column with no caption, whereas a code list drops
    // it.
    entries.append(QJsonObject{{"type", "Unknown"}, {"length", 7}});
    // A missing type is accepted and gives an empty code, unlike a type that is present but empty,
    // which makes loading fail.
    entries.append(QJsonObject{{"name", "без типа"}});
    // Brings the entries to 40, more than are kept. Each value is its own index, so finding 31 at
    // position 31 shows that no earlier entry was dropped and the cut falls at the end.
    for (int i = 3; i < 40; ++i)
        entries.append(QJsonObject{{"type", "Const"}, {"value", QString::number(i)}, {"length", 3}});
    const QString description = QString::fromUtf8(QJsonDocument(QJsonObject{{"fields", entries}}).toJson());

    QList<TaskColumn> columns;
    QVERIFY(loadTaskColumns(QStringLiteral("LicNum"), description, &columns));
    QCOMPARE(columns.size(), maxTaskColumns);
    // The code list with LicNum is ignored because the description is usable. The caption comes
    // from the table, the name from the entry, and the width is 12 as no length was given.
    QCOMPARE(columns.at(0), (TaskColumn{"Val1", "Показание конечное дневное", "Показание", 12, {}}));
    QCOMPARE(columns.at(1), (TaskColumn{"Unknown", {}, {}, 7, {}}));
    QCOMPARE(columns.at(2), (TaskColumn{{}, {}, "без типа", 12, {}}));
    QCOMPARE(columns.at(31).value, QStringLiteral("31"));
}

void TestTaskFile::descriptionWithEmptyTypeFails()
{
    // Loading stops at the empty type: Date is already in the list, and Sum is not reached.
    const QString description = QStringLiteral("{\"fields\":[{\"type\":\"Date\"},{\"type\":\"\"},{\"type\":\"Sum\"}]}");
    QList<TaskColumn> columns;
    QVERIFY(!loadTaskColumns(QString(), description, &columns));
    QCOMPARE(columns.size(), 1);
    QCOMPARE(columns.first().code, QStringLiteral("Date"));

    // A type that is not text fails in the same way. The Date column from the call before is gone,
    // so the list is emptied even when loading fails.
    QVERIFY(!loadTaskColumns(QString(), QStringLiteral("{\"fields\":[{\"type\":3}]}"), &columns));
    QVERIFY(columns.isEmpty());
}

void TestTaskFile::columnsRoundTrip()
{
    // The second value contains a comma, which the code list could not carry; it is stored in the
    // description only.
    const QList<TaskColumn> columns = {
        {"LicNum", "Лицевой счет", "Лицевой", 14, {}},
        {"Const", "Постояное значение", "Код", 6, "A,1"},
    };
    const QString xlsx = taskColumnsToFieldsXlsx(columns);
    // QJsonObject orders its keys by name, which makes the text predictable. An empty value is
    // left out, and the caption is not stored at all.
    QCOMPARE(xlsx, QStringLiteral("{\"fields\":[{\"length\":14,\"name\":\"Лицевой\",\"type\":\"LicNum\"},"
                                  "{\"length\":6,\"name\":\"Код\",\"type\":\"Const\",\"value\":\"A,1\"}]}"));
    QCOMPARE(taskColumnsToFields(columns), QStringLiteral("LicNum,Const"));

    // Stored through the task file: both keys stay single text values.
    const QString path = writeTaskFile(QString());
    {
        // The inner block destroys this object before the file is opened again. QSettings quotes
        // and escapes the commas and quotation marks, so each text comes back whole and not as a
        // list.
        const auto settings = openTaskFile(path);
        settings->setValue(taskKey("task_1", TaskKeys::fields), taskColumnsToFields(columns));
        settings->setValue(taskKey("task_1", TaskKeys::fieldsXLSX), xlsx);
        settings->sync();
    }
    const auto settings = openTaskFile(path);
    QList<TaskColumn> loaded;
    QVERIFY(loadTaskColumns(settings->value(taskKey("task_1", TaskKeys::fields)).toString(),
                            settings->value(taskKey("task_1", TaskKeys::fieldsXLSX)).toString(), &loaded));
    // The captions match because loading looks them up by code, so the ones given above must equal
    // those in the table.
    QCOMPARE(loaded, columns);
}

void TestTaskFile::noColumnsRoundTrip()
{
    const QString xlsx = taskColumnsToFieldsXlsx({});
    QCOMPARE(xlsx, QStringLiteral("{\"fields\":[]}"));
    // Starts with one column to show that loading replaces the list. An empty array is a usable
    // description, so the result is true with no columns.
    QList<TaskColumn> loaded{TaskColumn()};
    QVERIFY(loadTaskColumns(taskColumnsToFields({}), xlsx, &loaded));
    QVERIFY(loaded.isEmpty());
}

void TestTaskFile::aliases_data()
{
    QTest::addColumn<QString>("codepage");
    QTest::addColumn<QString>("storedCodepage");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("storedDelimiter");
    // Code page and delimiter are independent of each other and merely share a row. Blanks around
    // the delimiter word are trimmed before it is compared.
    QTest::newRow("windows, tab with blanks") << "Windows"
                                              << "CP1251"
                                              << "  tab "
                                              << "tab";
    QTest::newRow("unix, backslash s") << "unix"
                                       << "UTF-8"
                                       << "\\s"
                                       << "space";
    QTest::newRow("dos, <tab>") << "DOS"
                                << "CP866"
                                << "<tab>"
                                << "tab";
    QTest::newRow("koi8r, semicolon") << "koi8r"
                                      << "KOI8-R"
                                      << ";"
                                      << ";";
    // Unknown names give an empty text. Delimiter words are matched with exact case, so TAB is not
    // taken for tab.
    QTest::newRow("unknown") << "latin1"
                             << ""
                             << "TAB"
                             << "";
    // The delimiter is known by its character and not by its word, though tab and space are stored
    // as words.
    QTest::newRow("word semicolon is unknown") << "cp-1251"
                                               << "CP1251"
                                               << "semicolon"
                                               << "";
}

void TestTaskFile::aliases()
{
    QFETCH(QString, codepage);
    QFETCH(QString, storedCodepage);
    QFETCH(QString, delimiter);
    QFETCH(QString, storedDelimiter);
    QCOMPARE(codepageFromAlias(codepage), storedCodepage);
    QCOMPARE(columnDelimiterFromAlias(delimiter), storedDelimiter);
}

void TestTaskFile::profileRoot()
{
    QTemporaryDir install;
    const QString program = install.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(program));
    // On Unix systems Qt takes the user's data folder from this variable, so the lookup stays
    // inside the temporary directory. It must be set before the first lookup and remains set for
    // the rest of the process.
    qputenv("XDG_DATA_HOME", install.filePath(QStringLiteral("data")).toUtf8());
    const QString userRoot = QDir::toNativeSeparators(install.filePath(QStringLiteral("data/QVR/talvix2/")));
    // The expected path keeps its /../ part, since the result is compared as text and not as a
    // resolved folder.
    const QString portableRoot = QDir::toNativeSeparators(program + QStringLiteral("/../profiles/"));

    // Without a marker beside the program folder the profiles belong under the user's data folder.
    QVERIFY(!isPortableInstall(program));
    QCOMPARE(profileRootFolder(program), userRoot);

    // A folder named "portable" does not count; a file does.
    QVERIFY(QDir().mkpath(install.filePath(QStringLiteral("portable"))));
    QCOMPARE(profileRootFolder(program), userRoot);
    // The folder has to go first, as a file of the same name cannot be created while it exists.
    QVERIFY(QDir().rmdir(install.filePath(QStringLiteral("portable"))));
    QFile marker(install.filePath(QStringLiteral("portable")));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    // The marker stays empty: its existence decides, not its contents.
    marker.close();
    // A closing slash on the program folder must not change where the marker is looked for.
    QVERIFY(isPortableInstall(program + QLatin1Char('/')));
    QCOMPARE(profileRootFolder(program), portableRoot);
}

// The list and combo box tests create widgets, which need the application object that the guiless
// variant does not provide.
QTEST_MAIN(TestTaskFile)
#include "tst_taskfile.moc"
