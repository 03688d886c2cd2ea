#include "testkit/AccessRuleChecks.h"
#include "testkit/FormDriver.h"
#include "testkit/ModuleUnderTest.h"
#include "testkit/PluginHost.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"
#include "testkit/StandinServer.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTranslator>
#include <QUrl>

#include <memory>

using namespace talvix::test;

namespace {

const QString kSql = QStringLiteral("Sql");
const QString kStructure = QStringLiteral("Get_StructureDB");
const QString kRunBusy = QStringLiteral("busy: Выполняется запрос...");
const QString kHint = QStringLiteral("<--  Выполнить запрос");
const QString kQuestion =
    QStringLiteral("Подтверждение: Заменить текст запроса? Несохраненные изменения будут потеряны.");
// The two stripe colours of the result table; even row indexes are grey.
const QColor kGrey(0xF0, 0xF0, 0xF0);
const QColor kWhite(0xFF, 0xFF, 0xFF);

// A table reply with the server's message added to its envelope. QJsonObject::value() returns a
// copy, so the envelope is taken out, changed and put back; changing the copy alone would leave
// the rule as it was.
QJsonObject sqlRows(const QJsonArray& rows, const QString& text = QString())
{
    QJsonObject rule = tableRule(rows);
    QJsonObject envelope = rule.value(QStringLiteral("envelope")).toObject();
    envelope.insert(QStringLiteral("text"), text);
    rule.insert(QStringLiteral("envelope"), envelope);
    return rule;
}

// One result row. The same "fields" key holds the column names in the header element.
QJsonObject fields(const QJsonArray& values)
{
    return QJsonObject{{"fields", values}};
}

// The first element of a reply. The count is passed apart from the names, so a test can make them
// disagree, as header(0, {"id"}) does.
QJsonObject header(int count, const QJsonArray& names)
{
    return QJsonObject{{"count", count}, {"fields", names}};
}

} // namespace

// Records the files the form opens with the desktop's default application.
class OpenedFiles : public QObject
{
    Q_OBJECT

public:
    // Read by the export tests; init() empties it, so each test sees only its own files.
    QList<QUrl> urls;

public slots:
    // QDesktopServices calls this by its name, so it has to stay a slot taking one QUrl, and
    // renaming it means changing the "open" strings at the registrations.
    void open(const QUrl& url) { urls.append(url); }
};

// The host, the module and the URL recorder are shared by all tests, while the form and the log
// are made anew. Files in the session's data folder would outlast a test, which is why init()
// removes the saved queries.
class SqlConsoleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void moduleAnswers();
    void structureListed();
    void structureFailure();
    void sqlSentAsTyped();
    void sqlReplies_data();
    void sqlReplies();
    void sqlFailure();
    void saveAndLoadVerbatim();
    void savedNameWithADot();
    void replaceQuestion();
    void unreadableFile();
    void exportOpensWorkbook();
    void exportFailures_data();
    void exportFailures();

private:
    void open();
    template <typename Widget> Widget* widget(const char* name) const
    {
        return findWidget<Widget>(form.get(), QLatin1String(name));
    }
    QTextEdit* editor() const { return widget<QTextEdit>("textEdit"); }
    // Index 0 is the "-Не выбран-" entry, which carries no data; the entries after it are the
    // saved files, with the full path as data.
    QComboBox* saved() const { return widget<QComboBox>("comboBox_SavedSQL"); }
    // Typing into the editor, as a user edits the query.
    void typeQuery(const QString& text);
    // The name is joined on without a separator, so dataDir() has to end with one.
    QString dataFile(const QString& name) const { return host.session()->dataDir() + name; }

    StandinServer server{QStringLiteral("tst_plug_sqlconsole")};
    QTranslator translator;
    PluginHost host;
    module::Interface* console = nullptr;
    // QDesktopServices keeps only a pointer to this object, so the handler has to be unregistered,
    // as cleanupTestCase() does, before the object is destroyed.
    OpenedFiles opened;
    std::unique_ptr<UserLog> log;
    std::unique_ptr<QWidget> form;
};

void SqlConsoleTest::initTestCase()
{
    QString why;
    console = loadModuleUnderTest(&host, server, &translator, pluginPath(QStringLiteral("plug_sqlconsole")), &why);
    QVERIFY2(console, qPrintable(why));
    // From here on, opening a local file through the desktop lands in opened and starts no program
    // on the test machine.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
}

void SqlConsoleTest::init()
{
    QVERIFY(server.reset());
    QDir data(host.session()->dataDir());
    // The form lists the saved queries when it opens, so files left by an earlier test would shift
    // the counts and indexes: structureListed() expects just the one placeholder entry.
    for (const QString& name : data.entryList({QStringLiteral("*.sql")}, QDir::Files))
        QVERIFY(data.remove(name));
    opened.urls.clear();
    log.reset(new UserLog(host.sessionObject()));
}

void SqlConsoleTest::cleanup()
{
    form.reset();
    log.reset();
}

void SqlConsoleTest::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void SqlConsoleTest::open()
{
    form.reset(host.openForm(console, 1));
    QVERIFY2(form, qPrintable(host.error()));
}

// Inserts at the cursor and keeps the text already there. Editing through the cursor also marks
// the document as modified, which replacing the text with setPlainText() would not do; the tests
// of the replace question need the text to count as edited.
void SqlConsoleTest::typeQuery(const QString& text)
{
    editor()->setFocus();
    editor()->textCursor().insertText(text);
}

void SqlConsoleTest::moduleAnswers()
{
    QCOMPARE(console->name(), QStringLiteral("plug_sqlconsole"));
    QCOMPARE(console->title(), QStringLiteral("Запрос Sql"));
    QCOMPARE(console->group(), QStringLiteral("Администратор"));
    QCOMPARE(console->icon(), QStringLiteral("sql"));
    QCOMPARE(console->order(), 2);
    QCOMPARE(console->version(), QStringLiteral("1.0.0"));
    QVERIFY(console->showInMenu() && !console->showOnToolBar() && !console->showOnHomePage());
    QVERIFY(!console->singleInstance());
    talvix::test::verifyAllowedTo(console, {1, 2}, {0, 3, 4, 129});
    // Access 1 is allowed above, but is refused when the second argument is false.
    QVERIFY(!console->isAllowed(1, false));
}

// The tables and their fields come once, at the start, in the reply's order; a click lists
// a table's fields, a double click quotes the name into the editor at the cursor.
void SqlConsoleTest::structureListed()
{
    QVERIFY(server.installFixture(
        kStructure, tableRule({QJsonObject{{"table", "device"}, {"fields", QJsonArray{"id", "ident_num"}}},
                               QJsonObject{{"table", "address"}, {"fields", QJsonArray{"id", "name"}}}})));
    open();
    QCOMPARE(log->events(), (QStringList{"busy: Инициализация интерфейса...", "hide"}));
    const QJsonObject request = server.lastRequest();
    QCOMPARE(request.value(QStringLiteral("script")).toString(), QStringLiteral("admin.cgi"));
    QCOMPARE(sentFields(request), QStringList{"CMD=Get_StructureDB"});
    FormDriver driver(form.get());
    // The state before the first query: the hint in place of a row count, export off, and a
    // saved-query box holding only its placeholder.
    QCOMPARE(driver.countText(), kHint);
    QVERIFY(!widget<QToolButton>("toolButton_ActExcel")->isEnabled());
    QCOMPARE(saved()->count(), 1);
    QCOMPARE(saved()->currentText(), QStringLiteral("-Не выбран-"));
    QVERIFY(!saved()->currentData().isValid());

    auto* tables = widget<QListWidget>("listWidget_Tables");
    auto* fieldList = widget<QListWidget>("listWidget_Fields");
    QCOMPARE(tables->count(), 2);
    QCOMPARE(tables->item(0)->text(), QStringLiteral("device"));
    QCOMPARE(tables->item(1)->text(), QStringLiteral("address"));
    // The list's signals are emitted directly, so the test does not depend on where the items lie
    // on the screen.
    emit tables->itemClicked(tables->item(1));
    QCOMPARE(fieldList->count(), 2);
    QCOMPARE(fieldList->item(1)->text(), QStringLiteral("name"));

    typeQuery(QStringLiteral("select  from "));
    QTextCursor cursor = editor()->textCursor();
    // The typed text has two blanks after "select"; position 7 is between them, so the quoted
    // field name lands there with one blank on either side.
    cursor.setPosition(7);
    editor()->setTextCursor(cursor);
    emit fieldList->itemDoubleClicked(fieldList->item(1));
    // This cursor is a copy of the editor's, so moving it has no effect until setTextCursor()
    // hands it back.
    cursor.movePosition(QTextCursor::End);
    editor()->setTextCursor(cursor);
    emit tables->itemDoubleClicked(tables->item(1));
    QCOMPARE(editor()->toPlainText(), QStringLiteral("select \"name\" from \"address\""));
}

// A refused structure request is shown after the busy text; the console still opens.
void SqlConsoleTest::structureFailure()
{
    QVERIFY(server.installFixture(kStructure, refusedRule("TABLE", 7, QStringLiteral("Нет доступа к БД"))));
    open();
    // The error follows "hide", so its box does not stand over the busy window.
    QCOMPARE(log->events(), (QStringList{"busy: Инициализация интерфейса...", "hide", "Ошибка: Нет доступа к БД"}));
    QCOMPARE(widget<QListWidget>("listWidget_Tables")->count(), 0);
    QCOMPARE(FormDriver(form.get()).countText(), kHint);
}

// The editor's text goes as typed, as UTF-8, in the DATA part after "CMD=Sql".
void SqlConsoleTest::sqlSentAsTyped()
{
    QVERIFY(server.installFixture(kSql, sqlRows({})));
    open();
    // Line breaks, indentation, Cyrillic letters, both kinds of quotes and an SQL comment would
    // each show a change made to the text on its way.
    const QString query = QStringLiteral("update address\n   set name = 'ул. Ленина, 1' -- \"x\"\nwhere id = 7;");
    typeQuery(query);
    QVERIFY(FormDriver(form.get()).update());
    const QJsonObject request = server.lastRequest();
    QCOMPARE(request.value(QStringLiteral("script")).toString(), QStringLiteral("admin.cgi"));
    QCOMPARE(fieldMap(request).value(QStringLiteral("CMD")), kSql);
    QByteArray data;
    for (const QJsonValue& part : request.value(QStringLiteral("parts")).toArray()) {
        const QJsonObject object = part.toObject();
        // The recorded part holds its body either as plain text or as base64, so both forms are
        // read back into the same bytes.
        if (object.value(QStringLiteral("name")).toString() == QLatin1String("DATA"))
            data = object.contains(QStringLiteral("text"))
                       ? object.value(QStringLiteral("text")).toString().toUtf8()
                       : QByteArray::fromBase64(object.value("base64").toString().toLatin1());
    }
    QCOMPARE(QString::fromUtf8(data), query);
}

void SqlConsoleTest::sqlReplies_data()
{
    QTest::addColumn<QJsonArray>("rows");
    QTest::addColumn<QString>("replyText");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QList<QStringList>>("cells");
    QTest::addColumn<QString>("box");

    QTest::newRow("no result set") << QJsonArray() << QString() << QStringList() << QList<QStringList>()
                                   << QStringLiteral("Информация: Выполнено.");
    // A text from the server takes the place of the default "Выполнено."
    QTest::newRow("no result set, server text")
        << QJsonArray() << QStringLiteral("Изменено строк: 3") << QStringList() << QList<QStringList>()
        << QStringLiteral("Информация: Изменено строк: 3");
    // The count decides, not the names or the rows: with 0 the reply is treated as having no
    // result set although a name and a row follow. The next case shows that a missing count has
    // the same effect.
    QTest::newRow("count 0") << QJsonArray{header(0, {"id"}), fields({"1"})} << QString() << QStringList()
                             << QList<QStringList>() << QStringLiteral("Информация: Выполнено.");
    QTest::newRow("count missing") << QJsonArray{QJsonObject{{"fields", QJsonArray{"id"}}}} << QString()
                                   << QStringList() << QList<QStringList>() << QStringLiteral("Информация: Выполнено.");
    // A result set without rows is still a result set: the columns appear and no box is shown.
    QTest::newRow("header only") << QJsonArray{header(2, {"id", "name"})} << QString() << QStringList{"id", "name"}
                                 << QList<QStringList>() << QString();
    QTest::newRow("rows") << QJsonArray{header(2, {"id", "name"}), fields({"1", "Вода"}), fields({"2", "Тепло"}),
                                        fields({"3", "Газ"})}
                          << QString() << QStringList{"id", "name"}
                          << QList<QStringList>{{"1", "Вода"}, {"2", "Тепло"}, {"3", "Газ"}} << QString();
    QTest::newRow("short rows, extra values")
        << QJsonArray{header(3, {"a", "b", "c"}), fields({"1"}), fields({}), fields({"1", "2", "3", "4"})} << QString()
        << QStringList{"a", "b", "c"}
        << QList<QStringList>{{"1", "", "<none>"}, {"", "<none>", "<none>"}, {"1", "2", "3"}} << QString();
    // The number, the null and the boolean all come out as empty text; only the string "x" is
    // shown.
    QTest::newRow("values that are not strings")
        << QJsonArray{header(4, {"a", "b", "c", "d"}), fields({5, QJsonValue(), true, "x"})} << QString()
        << QStringList{"a", "b", "c", "d"} << QList<QStringList>{{"", "", "", "x"}} << QString();
}

// The reply as the table shows it: columns from the header element, one grey-white
// striped row per later element, read-only centred cells, the row count, and export only
// with rows; a statement without a result set is an information box and an empty table.
void SqlConsoleTest::sqlReplies()
{
    QFETCH(QJsonArray, rows);
    QFETCH(QString, replyText);
    QFETCH(QStringList, headers);
    QFETCH(QList<QStringList>, cells);
    QFETCH(QString, box);
    QVERIFY(server.installFixture(kSql, sqlRows(rows, replyText)));
    open();
    typeQuery(QStringLiteral("select 1"));
    // Opening the form logs a busy text of its own, so the log is cleared to leave the events of
    // the query alone.
    log->clear();
    FormDriver driver(form.get());
    QVERIFY(driver.update());

    // The box comes after the busy text.
    QStringList expected{kRunBusy, QStringLiteral("hide")};
    if (!box.isEmpty())
        expected << box;
    QCOMPARE(log->events(), expected);
    if (!box.isEmpty())
        QCOMPARE(log->boxes().first().parent, nullptr);
    QTableWidget* table = driver.table();
    QCOMPARE(table->columnCount(), headers.size());
    for (int column = 0; column < headers.size(); ++column) {
        QCOMPARE(table->horizontalHeaderItem(column)->text(), headers.at(column));
        QCOMPARE(table->horizontalHeaderItem(column)->textAlignment(), int(Qt::AlignCenter));
    }
    QCOMPARE(table->rowCount(), cells.size());
    for (int row = 0; row < cells.size(); ++row) {
        QCOMPARE(driver.rowTexts(row), cells.at(row));
        // Column 0 has an item even for a row without values, so the pointer can be used here
        // without a check.
        QTableWidgetItem* item = table->item(row, 0);
        QCOMPARE(item->background().color(), row % 2 == 0 ? kGrey : kWhite);
        // The flags are compared as a whole: a default item would also carry ItemIsEditable and
        // fail here.
        QCOMPARE(item->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        QCOMPARE(item->textAlignment(), int(Qt::AlignCenter));
    }
    // The two conditions differ for the "header only" case: it has columns, so the text is "Всего
    // строк: 0" and not the hint, but with no rows to export the button stays off.
    QCOMPARE(driver.countText(), headers.isEmpty() ? kHint : QStringLiteral("Всего строк: %1").arg(cells.size()));
    QCOMPARE(widget<QToolButton>("toolButton_ActExcel")->isEnabled(), !cells.isEmpty());
}

// A refused statement: the transport's error, a line break and the server's text, shown
// after the busy text; the table stays empty.
void SqlConsoleTest::sqlFailure()
{
    // Both texts of the envelope are given, since the box must show errorText first and the
    // server's own message on the line below it.
    QVERIFY(server.installFixture(
        kSql, StandinServer::envelopeRule(QStringLiteral("TABLE"), 7,
                                          {{"errorText", "Ошибка выполнения запроса"},
                                           {"text", "ERROR: relation \"devices\" does not exist"}})));
    open();
    typeQuery(QStringLiteral("select * from devices"));
    log->clear();
    FormDriver driver(form.get());
    QVERIFY(driver.update());
    QCOMPARE(log->events(),
             (QStringList{kRunBusy, "hide",
                          "Ошибка: Ошибка выполнения запроса\nERROR: relation \"devices\" does not exist"}));
    QCOMPARE(driver.table()->rowCount(), 0);
    QCOMPARE(driver.countText(), kHint);
    QVERIFY(!widget<QToolButton>("toolButton_ActExcel")->isEnabled());
}

// An indented query is saved with one line break after it, listed and chosen in the
// saved-query box, and comes back line for line; "-Не выбран-" empties the editor.
void SqlConsoleTest::saveAndLoadVerbatim()
{
    // Creates an empty file; the temporary QFile closes it at the end of the statement. It has to
    // exist before open(), so that the form finds it and the box starts with two entries.
    QVERIFY(QFile(dataFile(QStringLiteral("old.sql"))).open(QIODevice::WriteOnly));
    open();
    QCOMPARE(saved()->count(), 2);
    // Spaces and a tab are mixed in the indentation, so any tidying on the way to the file or back
    // would show.
    const QString query = QStringLiteral("select id,\n    name\n\tfrom company\n  where id > 100");
    typeQuery(query);
    const QString path = dataFile(QStringLiteral("companies.sql"));
    log->clear();
    log->answerFilesWith(path);
    QTest::mouseClick(widget<QToolButton>("toolButton_Save"), Qt::LeftButton);
    QCOMPARE(log->events(),
             (QStringList{"file: Сохранить файл", "busy: Сохранение файла...", "hide", "Информация: Файл сохранен."}));
    QCOMPARE(log->fileDialogs().first().directory, host.session()->dataDir());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The added line break is in the file only. Loading takes it off again, or the comparison
    // after choosing the file below would fail.
    QCOMPARE(QString::fromUtf8(file.readAll()), query + QLatin1Char('\n'));
    // The placeholder, old.sql and the new file.
    QCOMPARE(saved()->count(), 3);
    QCOMPARE(saved()->currentText(), QStringLiteral("companies.sql"));
    QCOMPARE(saved()->currentData().toString(), path);
    QCOMPARE(editor()->toPlainText(), query);

    // Saved text is not edited text: no question.
    log->clear();
    saved()->setCurrentIndex(0);
    QCOMPARE(editor()->toPlainText(), QString());
    // Found by its text, so the test does not depend on the order of the list.
    saved()->setCurrentIndex(saved()->findText(QStringLiteral("companies.sql")));
    QCOMPARE(editor()->toPlainText(), query);
    // Two changes of the box but a single read: choosing the placeholder opens no file, and
    // neither change asks about lost text.
    QCOMPARE(log->events(), (QStringList{"busy: Чтение файла...", "hide"}));

    // The next save starts at the chosen file.
    log->answerFilesWith(QString());
    QTest::mouseClick(widget<QToolButton>("toolButton_Save"), Qt::LeftButton);
    // The recorded starting place is the full path of the chosen query, where the first save began
    // at the data folder.
    QCOMPARE(log->fileDialogs().last().directory, path);
}

// A name with a dot of its own is still saved as a query, so the saved-query list has it.
void SqlConsoleTest::savedNameWithADot()
{
    open();
    typeQuery(QStringLiteral("select 1"));
    // The name contains ".sql" but does not end with it. Taken for a name that already has the
    // extension, it would be saved as it is and be missed by the *.sql filter of the list.
    log->answerFilesWith(dataFile(QStringLiteral("companies.sqlmyquery")));
    QTest::mouseClick(widget<QToolButton>("toolButton_Save"), Qt::LeftButton);
    QCOMPARE(QDir(host.session()->dataDir()).entryList({QStringLiteral("companies*")}, QDir::Files),
             QStringList{"companies.sqlmyquery.sql"});
    QCOMPARE(saved()->currentText(), QStringLiteral("companies.sqlmyquery.sql"));
    QCOMPARE(saved()->currentData().toString(), dataFile(QStringLiteral("companies.sqlmyquery.sql")));
}

// Edited text is replaced only when the user agrees, by a saved query or by Open.
void SqlConsoleTest::replaceQuestion()
{
    const QString path = dataFile(QStringLiteral("one.sql"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("select 1\n");
    // Closing writes the buffered text out before the form can read the file.
    file.close();
    open();
    typeQuery(QStringLiteral("draft"));
    log->clear();

    log->answerBoxesWith(QStringLiteral("Отмена"));
    // init() removed older queries, so index 1 is one.sql.
    saved()->setCurrentIndex(1);
    QCOMPARE(log->events(), QStringList{kQuestion});
    QCOMPARE(editor()->toPlainText(), QStringLiteral("draft"));
    // After a refusal the box returns to its former entry, so it does not name a file whose text
    // is not in the editor.
    QCOMPARE(saved()->currentIndex(), 0);
    QTest::mouseClick(widget<QToolButton>("toolButton_Open"), Qt::LeftButton);
    // The question comes before the file dialog: a refusal at Open leaves no "file:" event.
    QCOMPARE(log->events(), (QStringList{kQuestion, kQuestion}));
    QCOMPARE(editor()->toPlainText(), QStringLiteral("draft"));

    log->clear();
    log->answerBoxesWith(QStringLiteral("Да"));
    log->answerFilesWith(path);
    QTest::mouseClick(widget<QToolButton>("toolButton_Open"), Qt::LeftButton);
    QCOMPARE(log->events(), (QStringList{kQuestion, "file: Открыть файл запроса", "busy: Чтение файла...", "hide"}));
    QCOMPARE(log->fileDialogs().first().directory, host.session()->dataDir());
    QCOMPARE(log->fileDialogs().first().filter, QStringLiteral("Файлы Sql (*.sql);;Все файлы (*)"));
    QCOMPARE(editor()->toPlainText(), QStringLiteral("select 1"));
    // Open leaves the box on its placeholder even when the file is in the list. That also makes
    // setCurrentIndex(1) below a real change; setting the index it already has would emit no
    // signal.
    QCOMPARE(saved()->currentIndex(), 0);

    // The loaded text does not count as edited, so it takes another change to bring the question
    // back. The "Да" given above still applies after log->clear().
    typeQuery(QStringLiteral(" + 1"));
    log->clear();
    saved()->setCurrentIndex(1);
    QCOMPARE(log->events(), (QStringList{kQuestion, "busy: Чтение файла...", "hide"}));
    QCOMPARE(editor()->toPlainText(), QStringLiteral("select 1"));
}

void SqlConsoleTest::unreadableFile()
{
    open();
    typeQuery(QStringLiteral("kept"));
    // The folder "missing" does not exist, so the same path fails both for reading and for
    // writing.
    const QString missing = dataFile(QStringLiteral("missing/none.sql"));
    log->answerFilesWith(missing);
    log->answerBoxesWith(QStringLiteral("Да"));
    QTest::mouseClick(widget<QToolButton>("toolButton_Open"), Qt::LeftButton);
    // Only the errors are compared here, as the question and the file dialog are logged too. The
    // text must survive although the user agreed to replace it.
    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")), QStringList{"Ошибка: Не удалось открыть файл\n" + missing});
    QCOMPARE(editor()->toPlainText(), QStringLiteral("kept"));
    log->clear();
    QTest::mouseClick(widget<QToolButton>("toolButton_Save"), Qt::LeftButton);
    // No busy text appears, so the file is opened before the busy window is shown.
    QCOMPARE(log->events(), (QStringList{"file: Сохранить файл", "Ошибка: Не удалось открыть файл\n" + missing}));
    QCOMPARE(editor()->toPlainText(), QStringLiteral("kept"));
}

// The result goes into an Excel 2003 workbook in the profile root's temporary folder,
// which the desktop then opens; no table export module is asked.
void SqlConsoleTest::exportOpensWorkbook()
{
    QVERIFY(server.installFixture(kSql, sqlRows({header(1, {"name"}), fields({"Вода"})})));
    open();
    FormDriver driver(form.get());
    QVERIFY(driver.update());
    log->clear();
    // The update above supplies the row that enables the export.
    QVERIFY(driver.exportTable());
    QCOMPARE(log->events(), (QStringList{"busy: Экспорт данных в файл...", "hide"}));
    QCOMPARE(opened.urls.size(), 1);
    const QString shown = opened.urls.first().toLocalFile();
    QVERIFY2(shown.startsWith(host.session()->tempDir()), qPrintable(shown));
    // The workbook itself, not a Windows helper script.
    QVERIFY2(shown.endsWith(QLatin1String(".xml")), qPrintable(shown));
    const QStringList workbooks = QDir(host.session()->tempDir()).entryList({QStringLiteral("*.xml")}, QDir::Files);
    // Workbooks of earlier runs of the action may still lie in the folder, so only their presence
    // is checked and not their number.
    QVERIFY(!workbooks.isEmpty());
    QVERIFY(host.tableExportObject()->property("calls").toList().isEmpty());
}

void SqlConsoleTest::exportFailures_data()
{
    QTest::addColumn<bool>("written");
    QTest::newRow("workbook not written") << false;
    QTest::newRow("nothing opens the workbook") << true;
}

// Neither failure's box stands over the busy window.
void SqlConsoleTest::exportFailures()
{
    QFETCH(bool, written);
    QVERIFY(server.installFixture(kSql, sqlRows({header(1, {"name"}), fields({"Вода"})})));
    open();
    FormDriver driver(form.get());
    QVERIFY(driver.update());
    const QString folder = host.session()->tempDir();
    // Serves both cases: without the folder the workbook cannot be written, and when the folder is
    // made again it is empty, so exactly one workbook can be expected below.
    QDir(folder).removeRecursively();
    if (written)
        QVERIFY(QDir().mkpath(folder));
    // No desktop here: without the recorder, nothing opens the workbook.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    log->clear();
    // The result is only stored here and checked after the handler and the folder are back. A
    // failing QVERIFY returns at once and would leave later tests without them.
    const bool exported = driver.exportTable();
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(exported);
    QCOMPARE(log->events().mid(0, 2), (QStringList{"busy: Экспорт данных в файл...", "hide"}));
    // The busy pair and one box, so a failure is reported once only.
    QCOMPARE(log->events().size(), 3);
    const QStringList workbooks = QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files);
    if (written) {
        // A workbook that nothing can open stays on the disk, and the message gives its path so
        // the user can find it.
        QCOMPARE(workbooks.size(), 1);
        QCOMPARE(log->events().last(),
                 QStringLiteral("Ошибка: Не удалось открыть файл %1: в системе нет программы для файлов этого типа.")
                     .arg(QDir::toNativeSeparators(folder + workbooks.first())));
    } else {
        QVERIFY(workbooks.isEmpty());
        QCOMPARE(log->events().last(), QStringLiteral("Ошибка: Ошибка при сохранении файла."));
    }
    QCOMPARE(log->boxes().first().parent, host.window());
    // The recorder was not registered during the export, so an entry here would mean that the file
    // was opened after it was put back.
    QVERIFY(opened.urls.isEmpty());
}

QTEST_MAIN(SqlConsoleTest)
#include "SqlConsoleTest.moc"
