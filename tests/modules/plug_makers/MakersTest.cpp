#include "testkit/AccessRuleChecks.h"
#include "testkit/FormDriver.h"
#include "testkit/ListFormBench.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"

#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace talvix::test;

namespace {

// Serves both as the key of the installed answer and as the command expected in the requests, so
// the two cannot drift apart.
const QString kList = QStringLiteral("Get_ManufTable");
const QString kBusy = QStringLiteral("busy: Запрос таблицы производителей приборов...");
const QString kEditorBusy = QStringLiteral("busy: Редактор производителя приборов");
const QString kSaveBusy = QStringLiteral("busy: Сохранение данных о производителе...");
const QString kSaved = QStringLiteral("Информация: Данные о производителе успешно сохранены.");
const QString kDialog = QStringLiteral("dialog: Редактор производителя");

// The catalogue as the stand-in server holds it: ids as numbers and as texts, a missing
// note and one that is not a text.
const QJsonArray kRows = {QJsonObject{{"id", 1}, {"name", "Бетар"}, {"note", "BMT"}},
                          QJsonObject{{"id", "2"}, {"name", "Зеникс"}},
                          QJsonObject{{"id", 3}, {"name", "Энергомера"}, {"note", 5}}};

// What the user does in the editor: the texts typed (null: left as shown), then OK or Cancel.
struct EditorInput
{
    // A null string and an empty one differ: QString() leaves the field as the dialog filled it,
    // while "" replaces its text with nothing.
    QString name;
    QString note;
    bool ok = true;
};

} // namespace

// QTest::addColumn and QFETCH carry the value in a QVariant, which needs the type declared. The
// macro specialises a Qt template, so it has to stand at global scope, after the anonymous
// namespace and before the first use.
Q_DECLARE_METATYPE(EditorInput)

class MakersTest : public QObject, private ListFormBench
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void moduleAnswers();
    void setUpAndTable();
    void failedLoads_data();
    void failedLoads();
    void editor_data();
    void editor();
    void deletes_data();
    void deletes();
    void rowWithoutStoredIdDoesNothing();
    void exports();

private:
    QWidget* open();
    // The table loaded, the current row chosen; the log and the requests cleared.
    bool loadAndChoose(FormDriver& driver, int row);

    module::Interface* makers = nullptr;
};

// Qt Test runs this once, and a failure here skips the test functions, so the cases can use makers
// without checking it.
void MakersTest::initTestCase()
{
    QVERIFY2(startBench(), qPrintable(benchError()));
    makers = host.loadModule(pluginPath(QStringLiteral("plug_makers")));
    QVERIFY2(makers, qPrintable(host.error()));
}

// Qt Test calls this before every data row too, not just before every function. A table that a
// case makes empty or malformed is therefore replaced by kRows before the next row starts.
void MakersTest::init()
{
    QVERIFY(beginTest());
    QVERIFY(server.installFixture(kList, tableRule(kRows)));
}

void MakersTest::cleanup()
{
    endTest();
}

QWidget* MakersTest::open()
{
    return host.openForm(makers, 1);
}

// The && keeps the order: the list answer is installed again only after the refresh and the choice
// have succeeded. A save or delete that the server takes asks for the list once more, and that
// request needs an answer.
bool MakersTest::loadAndChoose(FormDriver& driver, int row)
{
    return refreshAndChoose(driver, row, 1) && server.installFixture(kList, tableRule(kRows));
}

void MakersTest::moduleAnswers()
{
    QCOMPARE(makers->name(), QStringLiteral("plug_makers"));
    QCOMPARE(makers->title(), QStringLiteral("Производители приборов"));
    QCOMPARE(makers->group(), QStringLiteral("Управление"));
    QCOMPARE(makers->icon(), QStringLiteral("scale"));
    QCOMPARE(makers->order(), 8);
    QCOMPARE(makers->version(), QStringLiteral("1.0.0"));
    QVERIFY(makers->showInMenu() && !makers->showOnToolBar() && !makers->showOnHomePage());
    QVERIFY(!makers->singleInstance());
    verifyAllowedTo(makers, {1, 2, 128}, {0, 129, 131});
    // Right 1 is accepted in the check above, so the refusal here comes from the second argument
    // alone.
    QVERIFY(!makers->isAllowed(1, false));
}

void MakersTest::setUpAndTable()
{
    form.reset(open());
    QVERIFY(form);
    FormDriver driver(form.get());
    // Nothing is asked before the user refreshes; a new manufacturer can be added at once.
    QCOMPARE(commandNames(server.requests()), QStringList());
    QCOMPARE(FormDriver(form.get()).navigatorButtons(true), QStringList{"Add"});
    QVERIFY(!findWidget<QToolButton>(form.get(), QStringLiteral("toolButton_NavShow")));
    // Export is off before the first load, yet on at the end of this case with 0 records. What
    // enables it is a finished load, not the presence of rows.
    QVERIFY(!findWidget<QToolButton>(form.get(), QStringLiteral("toolButton_ActExcel"))->isEnabled());

    // Drops what opening the form logged, so that the comparison below holds the events of the
    // refresh alone.
    log->clear();
    QVERIFY(driver.update());
    QCOMPARE(log->events(), (QStringList{kBusy, "hide"}));
    QCOMPARE(sentFields(server.lastRequest()), QStringList{"CMD=" + kList});
    QCOMPARE(driver.countText(), QStringLiteral("Всего записей: 3"));
    QCOMPARE(driver.rowTexts(0), (QStringList{"1", "Бетар", "BMT"}));
    // This row has its id as the text "2" and no note at all: the id shows like a numeric one and
    // the missing note shows empty.
    QCOMPARE(driver.rowTexts(1), (QStringList{"2", "Зеникс", ""}));
    // A note the server sends as a number shows its decimal text.
    QCOMPARE(driver.rowTexts(2), (QStringList{"3", "Энергомера", "5"}));
    QCOMPARE(driver.table()->horizontalHeaderItem(1)->text(), QStringLiteral("Производитель"));
    QCOMPARE(driver.table()->horizontalHeaderItem(2)->text(), QStringLiteral("Информация"));
    QCOMPARE(driver.table()->item(1, 0)->background().color(), QColor(240, 240, 240));
    // Loading rows makes none of them current, so Edit and Del stay off until a cell of row 1 is
    // chosen below.
    QCOMPARE(FormDriver(form.get()).navigatorButtons(true), QStringList{"Add"});
    driver.table()->setCurrentCell(1, 2);
    QCOMPARE(FormDriver(form.get()).navigatorButtons(true), (QStringList{"Add", "Edit", "Del"}));

    // An empty catalogue: export and Add stay on.
    QVERIFY(server.installFixture(kList, tableRule({})));
    QVERIFY(driver.update());
    QCOMPARE(driver.countText(), QStringLiteral("Всего записей: 0"));
    QCOMPARE(FormDriver(form.get()).navigatorButtons(true), QStringList{"Add"});
    QVERIFY(findWidget<QToolButton>(form.get(), QStringLiteral("toolButton_ActExcel"))->isEnabled());
}

void MakersTest::failedLoads_data()
{
    // Both tables begin with a good row, so the fault lies further on. The first has the bare
    // number 7 where a row object belongs. The second has the id "x1", which is no number, unlike
    // the text id "2" that kRows loads without trouble.
    addFailedRefreshRows(tableRule({kRows.at(0), 7, kRows.at(2)}),
                         tableRule({kRows.at(0), QJsonObject{{"id", "x1"}, {"name", "Икс"}}}));
}

void MakersTest::failedLoads()
{
    form.reset(open());
    QVERIFY(form);
    verifyFailedRefresh(kList, kBusy);
}

void MakersTest::editor_data()
{
    QTest::addColumn<int>("row"); // -1: Add
    QTest::addColumn<EditorInput>("input");
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("shown"); // name and note when the dialog opened
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("sent"); // the save's fields, empty when nothing is sent

    const QString added = QStringLiteral("Новый производитель приборов");
    const QString edited = QStringLiteral("Редактирование производителя приборов");
    QTest::newRow("add, trimmed") << -1 << EditorInput{"  Пульсар ", " PLS  "} << okRule() << added
                                  << QStringList{"", ""} << QStringList{kSaveBusy, "hide", kSaved}
                                  << QStringList{"CMD=Add_Manuf", "Name=Пульсар", "Note=PLS"};
    QTest::newRow("add without a note") << -1 << EditorInput{"Пульсар", ""} << okRule() << added << QStringList{"", ""}
                                        << QStringList{kSaveBusy, "hide", kSaved}
                                        << QStringList{"CMD=Add_Manuf", "Name=Пульсар", "Note="};
    // Row 1 stores its id as text and has no note. With the note untouched, the save sends Id=2
    // and an empty Note.
    QTest::newRow("edit the text id") << 1 << EditorInput{"Зеникс-М", QString()} << okRule() << edited
                                      << QStringList{"Зеникс", ""} << QStringList{kSaveBusy, "hide", kSaved}
                                      << QStringList{"CMD=Upd_Manuf", "Id=2", "Name=Зеникс-М", "Note="};
    QTest::newRow("edit kept") << 0 << EditorInput{QString(), QString()} << okRule() << edited
                               << QStringList{"Бетар", "BMT"} << QStringList{kSaveBusy, "hide", kSaved}
                               << QStringList{"CMD=Upd_Manuf", "Id=1", "Name=Бетар", "Note=BMT"};
    // The three spaces trim to nothing, so the error box comes at once: no busy text is shown and
    // nothing is sent.
    QTest::newRow("blank name") << -1 << EditorInput{"   ", "x"} << okRule() << added << QStringList{"", ""}
                                << QStringList{"Ошибка: Не указано название производителя."} << QStringList();
    // The request does go out, so its fields are expected, but without kSaved among the boxes the
    // list must not be reloaded.
    QTest::newRow("refused") << 0 << EditorInput{"Бетар", "B"} << refusedRule("OK") << edited
                             << QStringList{"Бетар", "BMT"}
                             << QStringList{kSaveBusy, "hide", "Ошибка: Отказано сервером"}
                             << QStringList{"CMD=Upd_Manuf", "Id=1", "Name=Бетар", "Note=B"};
    QTest::newRow("cancelled") << 0 << EditorInput{"Другой", "x", false} << okRule() << edited
                               << QStringList{"Бетар", "BMT"} << QStringList() << QStringList();
}

void MakersTest::editor()
{
    QFETCH(int, row);
    QFETCH(EditorInput, input);
    QFETCH(QJsonObject, reply);
    QFETCH(QString, title);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, sent);

    form.reset(open());
    QVERIFY(form);
    FormDriver driver(form.get());
    // Add has row -1, which becomes 0 here. A row is thus current even for Add, and the empty
    // fields expected there show that the dialog does not take over its texts.
    QVERIFY(loadAndChoose(driver, qMax(row, 0)));
    // Both commands get the same answer, so a save under the wrong command is answered too and
    // shows up in the comparison of the sent fields.
    for (const char* command : {"Add_Manuf", "Upd_Manuf"})
        QVERIFY(server.installFixture(QLatin1String(command), reply));

    QStringList opened;
    QStringList inDialog;
    // Runs while the click below is still in progress, so it may capture the locals by reference.
    // It reads title, texts and length limits before typing, since typing would overwrite the
    // texts that shown describes.
    log->setDialogAnswer([&](QDialog* dialog) {
        auto* name = findWidget<QLineEdit>(dialog, QStringLiteral("lineEdit_ManufName"));
        auto* note = findWidget<QLineEdit>(dialog, QStringLiteral("lineEdit_ManufNote"));
        opened = QStringList{findWidget<QLabel>(dialog, QStringLiteral("label_Title"))->text(), name->text(),
                             note->text(), QString::number(name->maxLength()), QString::number(note->maxLength())};
        // Marks the end of the log before the input. Everything after it, up to the return from
        // the click, was caused inside the open dialog.
        const int before = log->events().size();
        if (!input.name.isNull())
            name->setText(input.name);
        if (!input.note.isNull())
            note->setText(input.note);
        findWidget<QPushButton>(dialog,
                                input.ok ? QStringLiteral("pushButton_OK") : QStringLiteral("pushButton_Cancel"))
            ->click();
        inDialog = log->events().mid(before);
        return dialog->result();
    });
    QVERIFY(driver.click(row < 0 ? QStringLiteral("toolButton_NavAdd") : QStringLiteral("toolButton_NavEdit")));

    QCOMPARE(opened, (QStringList{title} << shown << "50"
                                         << "50"));
    QCOMPARE(log->events().mid(0, 3), (QStringList{kEditorBusy, "hide", kDialog}));
    QCOMPARE(inDialog, boxes);
    const QList<QJsonObject> requests = server.requests();
    QCOMPARE(requests.isEmpty() ? QStringList() : sentFields(requests.first()), sent);
    // Only a save that the server took reloads the list.
    const bool saved = boxes.contains(kSaved);
    QCOMPARE(commandNames(requests).contains(kList), saved);
    // The log starts with three events for opening the editor, followed by those of the save. With
    // the three boxes of a successful save, the reload is expected from index 6.
    if (saved)
        QCOMPARE(log->events().mid(3 + boxes.size()), (QStringList{kBusy, "hide"}));
}

void MakersTest::deletes_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("commands");
    QTest::newRow("deleted and reloaded")
        << 1 << "Да" << okRule() << "Удалить Производителя <Зеникс>?"
        << QStringList{"busy: Удаление производителя приборов", "hide", "Информация: Данные удалены.", kBusy, "hide"}
        << QStringList{"Del_Manuf", kList};
    QTest::newRow("refused") << 0 << "Да" << refusedRule("OK") << "Удалить Производителя <Бетар>?"
                             << QStringList{"busy: Удаление производителя приборов", "hide",
                                            "Ошибка: Отказано сервером"}
                             << QStringList{"Del_Manuf"};
    QTest::newRow("cancelled") << 2 << "Отмена" << okRule() << "Удалить Производителя <Энергомера>?" << QStringList()
                               << QStringList();
}

void MakersTest::deletes()
{
    QFETCH(int, row);
    QFETCH(QString, answer);
    QFETCH(QJsonObject, reply);
    QFETCH(QString, question);
    QFETCH(QStringList, after);
    QFETCH(QStringList, commands);

    form.reset(open());
    QVERIFY(form);
    FormDriver driver(form.get());
    QVERIFY(loadAndChoose(driver, row));
    QVERIFY(server.installFixture(QStringLiteral("Del_Manuf"), reply));
    log->answerBoxesWith(answer);
    QVERIFY(driver.click(QStringLiteral("toolButton_NavDel")));

    QCOMPARE(log->events(), QStringList{QStringLiteral("Подтверждение: ") + question} + after);
    // The catalogue is everyone's: the question has no parent window, the delete no organisation.
    QCOMPARE(log->boxes().first().parent, nullptr);
    QCOMPARE(commandNames(server.requests()), commands);
    if (!commands.isEmpty()) {
        // The ids in kRows run 1, 2, 3 in row order, so row 1 must send Id=2.
        QCOMPARE(sentFields(server.requests().first()),
                 (QStringList{"CMD=Del_Manuf", QStringLiteral("Id=%1").arg(row + 1)}));
    }
}

void MakersTest::rowWithoutStoredIdDoesNothing()
{
    // Replaces the answer installed by init before the form opens. The second row has the id 0,
    // which stands for no stored record.
    QVERIFY(server.installFixture(kList, tableRule({kRows.at(0), QJsonObject{{"id", 0}, {"name", "Черновик"}}})));
    form.reset(open());
    QVERIFY(form);
    verifyIdlessRowInert(1);
}

void MakersTest::exports()
{
    form.reset(open());
    QVERIFY(form);
    verifyTableExported(QStringLiteral("Производители приборов"), QString(), 3);
}

// Supplies main with an application object, which the widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(MakersTest)
#include "MakersTest.moc"
