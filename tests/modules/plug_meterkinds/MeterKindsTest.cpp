/*
 * Opens the list form of the plug_meterkinds module against a test server and compares what the
 * user sees, and what the server receives, with literal texts. The module is loaded once for the
 * whole run; init then installs the catalogue and zeroes the saved filters, so each test opens its
 * own form from a known start. A test works the form through FormDriver and reads the results from
 * two records: the log of busy messages, boxes and dialogs, and the server's list of requests.
 * Both must be emptied after the set-up steps, or those steps show up in the comparison. Code for
 * an open dialog is handed to the log before the click, because it runs while that click is still
 * in progress.
 */
#include "testkit/AccessRuleChecks.h"
#include "testkit/FormDriver.h"
#include "testkit/ListFormBench.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace talvix::test;

namespace {

// Serves both as the key of the reply the server gives and as the command name by which tests
// recognise a list reload among the requests.
const QString kList = QStringLiteral("Get_ModelTable");
const QString kBusy = QStringLiteral("busy: Запрос таблицы моделей приборов...");
const QString kEditorBusy = QStringLiteral("busy: Редактор модели прибора");
const QString kSaveBusy = QStringLiteral("busy: Сохранение данных...");
const QString kSaved = QStringLiteral("Информация: Данные о модели прибора успешно сохранены.");
// Session keys under which the form keeps the chosen filter indexes. The values are positions in
// the combo boxes, not database ids.
const QString kManufKey = QStringLiteral("Form_plug_meterkinds_comboBox_FilterManuf");
const QString kResKey = QStringLiteral("Form_plug_meterkinds_comboBox_FilterRes");

// The ids run 1, 2, 3 in list order, and both the filter and the editor put one special item in
// front. A box index therefore equals the manufacturer's id: index 2 is "Зеникс" with id 2.
// Reordering these rows would break the index-based test data.
const QJsonArray kManufacturers = {idNameRow(1, "Бетар"), idNameRow(2, "Зеникс"), idNameRow(3, "Энергомера")};

// Models of every shape the catalogue shows: ids as numbers and as texts, no resource, no
// interval, data formats given, missing and unknown.
const QJsonArray kModels = {
    QJsonObject{{"id", 11},
                {"modelName", "ВСХ-15"},
                {"manufId", 1},
                {"manufName", "Бетар"},
                {"resCode", 2},
                {"povInterval", 72},
                {"data", QJsonObject{}}},
    QJsonObject{{"id", "13"},
                {"modelName", "СГБ-4 LoRa"},
                {"manufId", 1},
                {"manufName", "Бетар"},
                {"resCode", 5},
                {"povInterval", 120},
                {"data", QJsonObject{{"loraDataFormat", 8}}}},
    QJsonObject{{"id", 40},
                {"modelName", "Карат-307"},
                {"manufId", 0},
                {"manufName", ""},
                {"data", QJsonObject{{"loraDataFormat", 100}}}},
    QJsonObject{{"id", 41},
                {"modelName", "Прочий"},
                {"manufId", 3},
                {"manufName", "Энергомера"},
                {"resCode", 4},
                {"povInterval", 0},
                {"data", QJsonObject{{"note", "x"}}}},
};

// The editor's state as the user sees it.
QStringList editorState(QDialog* dialog)
{
    const auto text = [dialog](const char* name) { return findWidget<QLineEdit>(dialog, QLatin1String(name)); };
    const auto box = [dialog](const char* name) { return findWidget<QComboBox>(dialog, QLatin1String(name)); };
    const auto check = [dialog](const char* name) { return findWidget<QCheckBox>(dialog, QLatin1String(name)); };
    const auto* interval = findWidget<QSpinBox>(dialog, QStringLiteral("spinBox_PovInterval"));
    // isEnabled() is also false when a parent widget is disabled, so "off" means the user cannot
    // use the field, whatever the cause.
    const auto on = [](const QWidget* widget) { return QString(widget->isEnabled() ? "on" : "off"); };
    // The order of these nine entries is the contract with the rows of editorOpens_data; a new
    // entry here needs a text at the same place in each of those rows.
    return {findWidget<QLabel>(dialog, QStringLiteral("label_Title"))->text(),
            text("lineEdit_Name")->text(),
            box("comboBox_Manuf")->currentText(),
            on(text("lineEdit_ManufName")),
            box("comboBox_Res")->currentText(),
            QString(check("checkBox_Pov")->isChecked() ? "interval" : "no interval"),
            QString::number(interval->value()) + " " + on(interval),
            QString(check("checkBox_LoRa")->isChecked() ? "format" : "no format"),
            box("comboBox_LoRa")->currentText() + " " + on(box("comboBox_LoRa"))};
}

using EditorAction = std::function<void(QDialog*)>;

// click() runs the connected slots before it returns, so a caller can read the log and the
// requests straight afterwards. On a disabled button it does nothing.
void press(QDialog* dialog, const char* button)
{
    findWidget<QPushButton>(dialog, QLatin1String(button))->click();
}

} // namespace

// Needed so that addColumn and QFETCH can carry an EditorAction in a QVariant. The macro
// specialises a Qt template and so has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(EditorAction)

class MeterKindsTest : public QObject, private ListFormBench
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void moduleAnswers();
    // Qt Test pairs a slot with the one of the same name ending in _data: it calls that first and
    // then runs the test once for each row, with init and cleanup around every run.
    void filtersSent_data();
    void filtersSent();
    void filtersSavedAsIndexes_data();
    void filtersSavedAsIndexes();
    void manufacturerFilterFails();
    void fillsTheTable();
    void failedLoads_data();
    void failedLoads();
    void editorOpens_data();
    void editorOpens();
    void editorSaves_data();
    void editorSaves();
    void newManufacturerRetried();
    void editorCannotFill();
    void deletes_data();
    void deletes();
    void rowWithoutStoredIdDoesNothing();
    void exports();

private:
    // The caller owns the returned form; the tests put it into the bench's form pointer at once.
    QWidget* open();
    bool installCatalogue();
    // The table loaded, the row chosen; the log and the requests cleared.
    bool loadAndChoose(FormDriver& driver, int row);

    // Set by initTestCase and shared by all tests. They use it unchecked, because Qt Test runs no
    // test function after initTestCase has failed.
    module::Interface* models = nullptr;
};

void MeterKindsTest::initTestCase()
{
    QVERIFY2(startBench(), qPrintable(benchError()));
    models = host.loadModule(pluginPath(QStringLiteral("plug_meterkinds")));
    QVERIFY2(models, qPrintable(host.error()));
}

void MeterKindsTest::init()
{
    QVERIFY(beginTest());
    QVERIFY(installCatalogue());
    // Index 0 is the item for "all". The tests write to the session too, for example
    // filtersSavedAsIndexes leaves 3 and 1 behind, and a leftover index would add a filter to the
    // next test's request.
    host.session()->setValue(kManufKey, 0);
    host.session()->setValue(kResKey, 0);
}

void MeterKindsTest::cleanup()
{
    endTest();
}

bool MeterKindsTest::installCatalogue()
{
    // Both tables are needed: the form asks for the manufacturers to fill its filter, and a
    // refresh asks for the models. The second is installed only if the first succeeded.
    return server.installFixture(QStringLiteral("Get_ManufTable"), tableRule(kManufacturers))
           && server.installFixture(kList, tableRule(kModels));
}

QWidget* MeterKindsTest::open()
{
    return host.openForm(models, 2);
}

bool MeterKindsTest::loadAndChoose(FormDriver& driver, int row)
{
    // The catalogue is installed again after the refresh, because the steps that follow still need
    // it: the editor loads the manufacturers afresh, and a successful save or deletion reloads the
    // models.
    return refreshAndChoose(driver, row, 3) && installCatalogue();
}

void MeterKindsTest::moduleAnswers()
{
    QCOMPARE(models->name(), QStringLiteral("plug_meterkinds"));
    QCOMPARE(models->title(), QStringLiteral("Модели приборов"));
    QCOMPARE(models->group(), QStringLiteral("Управление"));
    QCOMPARE(models->icon(), QStringLiteral("scale"));
    QCOMPARE(models->order(), 8);
    QCOMPARE(models->version(), QStringLiteral("1.0.0"));
    QVERIFY(models->showInMenu() && !models->showOnToolBar() && !models->showOnHomePage());
    verifyAllowedTo(models, {1, 128}, {0, 129, 130});
    // The value 1 is among the accepted ones above, so here it is the false second argument that
    // must lead to the refusal.
    QVERIFY(!models->isAllowed(1, false));
}

void MeterKindsTest::filtersSent_data()
{
    // Both numbers are combo box indexes. For the resource they differ from the code sent: index 1
    // gives code 0, while index 2 gives code 2.
    QTest::addColumn<int>("manufacturer");
    QTest::addColumn<int>("resource");
    QTest::addColumn<QStringList>("sent");
    // With both boxes on index 0 no filter field is sent at all, rather than a field with an empty
    // or zero value.
    QTest::newRow("all") << 0 << 0 << QStringList{"CMD=Get_ModelTable"};
    QTest::newRow("one maker") << 2 << 0 << QStringList{"CMD=Get_ModelTable", "ManufId=2"};
    // The resource item "Нет" is code 0, which is sent.
    QTest::newRow("no resource") << 0 << 1 << QStringList{"CMD=Get_ModelTable", "ResCode=0"};
    QTest::newRow("both") << 3 << 2 << QStringList{"CMD=Get_ModelTable", "ManufId=3", "ResCode=2"};
}

void MeterKindsTest::filtersSent()
{
    QFETCH(int, manufacturer);
    QFETCH(int, resource);
    QFETCH(QStringList, sent);

    form.reset(open());
    QVERIFY(form);
    FormDriver driver(form.get());
    QCOMPARE(driver.filter(QStringLiteral("comboBox_FilterManuf"))->itemText(0), QStringLiteral("Все производители"));
    QCOMPARE(driver.filter(QStringLiteral("comboBox_FilterRes"))->itemText(0), QStringLiteral("Все типы ресурсов"));
    QVERIFY(driver.choose(QStringLiteral("comboBox_FilterManuf"), manufacturer));
    QVERIFY(driver.choose(QStringLiteral("comboBox_FilterRes"), resource));
    // Opening the form has already sent requests, so the server is reset to leave only those of
    // the update. Its replies have to be installed again before the form asks for the list.
    QVERIFY(server.reset() && installCatalogue());
    log->clear();
    QVERIFY(driver.update());
    // An exact comparison: an error box during the refresh would add an entry and fail the test.
    QCOMPARE(log->events(), (QStringList{kBusy, "hide"}));
    // The whole field list is compared, so a filter sent without being chosen fails as well as one
    // that is lost.
    QCOMPARE(sentFields(server.lastRequest()), sent);
}

void MeterKindsTest::filtersSavedAsIndexes_data()
{
    QTest::addColumn<QVariant>("savedManuf");
    QTest::addColumn<QVariant>("savedRes");
    QTest::addColumn<int>("restoredManuf");
    QTest::addColumn<int>("restoredRes");
    // The resource index 7 is restored and 8 is not, which makes 7 the last valid position. Each
    // box falls back to 0 when its saved index does not fit.
    QTest::newRow("in range") << QVariant(2) << QVariant(7) << 2 << 7;
    QTest::newRow("past the end") << QVariant(5) << QVariant(8) << 0 << 0;
    QTest::newRow("negative") << QVariant(-1) << QVariant(-3) << 0 << 0;
}

void MeterKindsTest::filtersSavedAsIndexes()
{
    QFETCH(QVariant, savedManuf);
    QFETCH(QVariant, savedRes);
    QFETCH(int, restoredManuf);
    QFETCH(int, restoredRes);

    // The session must be filled before the form opens, since the form restores its filters while
    // it is being built.
    host.session()->setValue(kManufKey, savedManuf);
    host.session()->setValue(kResKey, savedRes);
    form.reset(open());
    QVERIFY(form);
    FormDriver driver(form.get());
    QCOMPARE(driver.filter(QStringLiteral("comboBox_FilterManuf"))->currentIndex(), restoredManuf);
    QCOMPARE(driver.filter(QStringLiteral("comboBox_FilterRes"))->currentIndex(), restoredRes);
    // Restoring saves nothing; the user's choice is saved as its index and asks for a refresh.
    QCOMPARE(host.session()->value(kManufKey, QVariant()), savedManuf);
    // The new indexes 3 and 1 differ from the restored ones in every row (2 and 7, or 0 and 0), so
    // the choice is a real change each time.
    QVERIFY(driver.choose(QStringLiteral("comboBox_FilterManuf"), 3));
    QVERIFY(driver.choose(QStringLiteral("comboBox_FilterRes"), 1));
    QCOMPARE(host.session()->value(kManufKey, QVariant()).toInt(), 3);
    QCOMPARE(host.session()->value(kResKey, QVariant()).toInt(), 1);
    QCOMPARE(driver.countText(), QStringLiteral("<--  Обновите таблицу"));
}

void MeterKindsTest::manufacturerFilterFails()
{
    // Replaces the good reply from init, and must do so before open(), which is when the form asks
    // for the manufacturers.
    QVERIFY(server.installFixture(QStringLiteral("Get_ManufTable"), refusedRule("TABLE")));
    form.reset(open());
    QVERIFY(form);
    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")), QStringList{"Ошибка: Отказано сервером"});
    // A healthy form offers Add even before its first refresh, as fillsTheTable shows. With the
    // filter unfilled, not even that is offered.
    QCOMPARE(FormDriver(form.get()).navigatorButtons(true), QStringList());
    FormDriver driver(form.get());
    // The resource box stays without its "all" item too: the failed manufacturer load ends the
    // filling of the filters before that box gets its turn.
    QCOMPARE(driver.filter(QStringLiteral("comboBox_FilterRes"))->count(), 0);
}

void MeterKindsTest::fillsTheTable()
{
    form.reset(open());
    QVERIFY(form);
    FormDriver driver(form.get());
    QCOMPARE(FormDriver(form.get()).navigatorButtons(true), QStringList{"Add"});
    QVERIFY(driver.update());
    QTableWidget* table = driver.table();
    QCOMPARE(driver.countText(), QStringLiteral("Всего записей: 4"));
    // The cells are id, manufacturer id, resource code, name, manufacturer, resource, interval and
    // format. The empty data object of this model gives an empty format cell.
    QCOMPARE(driver.rowTexts(0),
             (QStringList{"11", "1", "2", "ВСХ-15", "Бетар", "Водоснабжение (холодная вода)", "72", ""}));
    // This id comes from the server as the text "13" and is shown just like a numeric one. Format
    // 8 appears as the code, a colon and the name.
    QCOMPARE(driver.rowTexts(1), (QStringList{"13", "1", "5", "СГБ-4 LoRa", "Бетар", "Газоснабжение", "120",
                                              "8:Бетар - Счетчик газа LoRa"}));
    // A missing resource code is shown as 0 with an empty name, and a missing interval leaves its
    // cell empty.
    QCOMPARE(driver.rowTexts(2),
             (QStringList{"40", "0", "0", "Карат-307", "", "", "", "100:Карат - Тепловычислитель"}));
    // An interval of 0 is shown as empty, like a missing one. The data object here has a key but
    // no loraDataFormat, which reads as format 0 with the text for an unknown format, unlike the
    // empty object in the first row.
    QCOMPARE(driver.rowTexts(3),
             (QStringList{"41", "3", "4", "Прочий", "Энергомера", "Электроснабжение", "", "0:Неизвестный формат"}));
    QCOMPARE(table->horizontalHeaderItem(6)->text(), QStringLiteral("Межповерочный\nинтервал, мес."));
    QCOMPARE(table->horizontalHeaderItem(7)->text(), QStringLiteral("Формат\nданных"));
    // Columns 1 and 2 hold the bare manufacturer id and resource code; they are filled but hidden,
    // and the names beside them are what the user sees.
    for (int column = 0; column < table->columnCount(); ++column)
        QCOMPARE(table->isColumnHidden(column), column == 1 || column == 2);
    // The first cell of a row carries the model's id in UserRole and its whole data object in the
    // role after it.
    QCOMPARE(table->item(1, 0)->data(Qt::UserRole).toLongLong(), 13);
    QCOMPARE(table->item(1, 0)->data(Qt::UserRole + 1).toJsonObject(), (QJsonObject{{"loraDataFormat", 8}}));
    // Loading alone leaves no usable row, so Edit and Del appear only once a cell is made current
    // below.
    QCOMPARE(FormDriver(form.get()).navigatorButtons(true), QStringList{"Add"});
    table->setCurrentCell(3, 3);
    QCOMPARE(FormDriver(form.get()).navigatorButtons(true), (QStringList{"Add", "Edit", "Del"}));
}

void MeterKindsTest::failedLoads_data()
{
    // Both replies begin with a good model and then spoil the second row, first with an element
    // that is not an object, then with an id that is not a number. The failure thus comes after a
    // row has already been read.
    addFailedRefreshRows(tableRule({kModels.at(0), "x"}), tableRule({kModels.at(0), QJsonObject{{"id", "a"}}}));
}

void MeterKindsTest::failedLoads()
{
    form.reset(open());
    QVERIFY(form);
    verifyFailedRefresh(kList, kBusy);
}

void MeterKindsTest::editorOpens_data()
{
    QTest::addColumn<int>("row"); // -1: Add
    QTest::addColumn<QStringList>("state");
    // A new model starts on the item for a new manufacturer, which is why the manufacturer's name
    // field is enabled. The interval is on at 72.
    QTest::newRow("new") << -1 << QStringList{"Новая модель прибора",
                                              "",
                                              "<Новый производитель>",
                                              "on",
                                              "<Не задан>",
                                              "interval",
                                              "72 on",
                                              "no format",
                                              "Тарвел - LoRa off"};
    QTest::newRow("with a format") << 1 << QStringList{"Редактирование модели прибора",
                                                       "СГБ-4 LoRa",
                                                       "Бетар",
                                                       "off",
                                                       "Газоснабжение",
                                                       "interval",
                                                       "120 on",
                                                       "format",
                                                       "Бетар - Счетчик газа LoRa on"};
    // The stored interval 0 clears the check box, while the disabled spin box shows 72, the same
    // value a new model starts with.
    QTest::newRow("no interval, unknown format") << 3
                                                 << QStringList{"Редактирование модели прибора",
                                                                "Прочий",
                                                                "Энергомера",
                                                                "off",
                                                                "Электроснабжение",
                                                                "no interval",
                                                                "72 off",
                                                                "no format",
                                                                "Тарвел - LoRa off"};
}

void MeterKindsTest::editorOpens()
{
    QFETCH(int, row);
    QFETCH(QStringList, state);

    form.reset(open());
    QVERIFY(form);
    FormDriver driver(form.get());
    // For Add, qMax(-1, 0) still chooses row 0. The expected empty name then also proves that the
    // new editor takes nothing from the chosen row.
    QVERIFY(loadAndChoose(driver, qMax(row, 0)));
    QStringList shown;
    log->setDialogAnswer([&](QDialog* dialog) {
        // The widgets are read while the dialog is open; only the collected texts are used after
        // the click returns.
        shown = editorState(dialog);
        return int(QDialog::Rejected);
    });
    QVERIFY(driver.click(row < 0 ? QStringLiteral("toolButton_NavAdd") : QStringLiteral("toolButton_NavEdit")));
    QCOMPARE(shown, state);
    // The busy message is hidden before the dialog appears, so the user never faces the editor
    // behind it.
    QCOMPARE(log->events(), (QStringList{kEditorBusy, "hide", "dialog: Редактор модели прибора"}));
    // The editor asked for the manufacturers only; a rejected editor saves nothing.
    QCOMPARE(commandNames(server.requests()), QStringList{"Get_ManufTable"});
}

void MeterKindsTest::editorSaves_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<EditorAction>("action");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QList<QStringList>>("sent");

    // These helpers build the actions for the rows below. The inner lambda captures by value
    // because it runs long after the helper has returned; the captured pointers refer to string
    // literals, which live as long as the program.
    const auto typing = [](const char* name, const char* text) {
        return [=](QDialog* dialog) {
            findWidget<QLineEdit>(dialog, QLatin1String(name))->setText(QString::fromUtf8(text));
        };
    };
    const auto choosing = [](const char* name, int index) {
        return [=](QDialog* dialog) { findWidget<QComboBox>(dialog, QLatin1String(name))->setCurrentIndex(index); };
    };
    const auto both = [](EditorAction first, EditorAction second) {
        return [=](QDialog* dialog) {
            first(dialog);
            second(dialog);
        };
    };
    // The spaces around the name are cut before sending. Index 1 becomes ManufId=1, an unset
    // resource goes out as ResCode=0, and no format field is sent while its check box is clear.
    QTest::newRow("new model, maker chosen")
        << -1 << EditorAction(both(typing("lineEdit_Name", "  ВСХд-20 "), choosing("comboBox_Manuf", 1)))
        << QStringList{kSaveBusy, "hide", kSaved}
        << QList<QStringList>{{"CMD=Add_Model", "ManufId=1", "Name=ВСХд-20", "PovInterval=72", "ResCode=0"}};
    // Nothing is touched, so this row proves that opening and saving keeps every stored value, the
    // format 8 included.
    QTest::newRow("edit kept, with format")
        << 1 << EditorAction([](QDialog*) {}) << QStringList{kSaveBusy, "hide", kSaved}
        << QList<QStringList>{{"CMD=Upd_Model", "Id=13", "LoRaDataFormat=8", "ManufId=1", "Name=СГБ-4 LoRa",
                               "PovInterval=120", "ResCode=5"}};
    // The interval goes out as 0, not as the 72 standing in the disabled spin box, so saving does
    // not give the model an interval it never had.
    QTest::newRow("edit without interval")
        << 3 << EditorAction([](QDialog*) {}) << QStringList{kSaveBusy, "hide", kSaved}
        << QList<QStringList>{{"CMD=Upd_Model", "Id=41", "ManufId=3", "Name=Прочий", "PovInterval=0", "ResCode=4"}};
    // Two commands under one busy message: the manufacturer is added first, because the id 4 from
    // its reply is needed as ManufId in the model's update.
    QTest::newRow("new maker first")
        << 0 << EditorAction(both(choosing("comboBox_Manuf", 0), typing("lineEdit_ManufName", " Пульсар ")))
        << QStringList{kSaveBusy, "hide", kSaved}
        << QList<QStringList>{{"CMD=Add_Manuf", "Name=Пульсар"},
                              {"CMD=Upd_Model", "Id=11", "ManufId=4", "Name=ВСХ-15", "PovInterval=72", "ResCode=2"}};
    // Spaces alone count as no name. The check comes before any request, so nothing is sent and no
    // busy message appears.
    QTest::newRow("blank name") << 0 << EditorAction(typing("lineEdit_Name", "   "))
                                << QStringList{"Ошибка: Не указано название модели."} << QList<QStringList>();
    // The new editor stands on the item for a new manufacturer with an empty name, so a model name
    // alone is not enough to save.
    QTest::newRow("new maker without a name")
        << -1 << EditorAction(typing("lineEdit_Name", "X")) << QStringList{"Ошибка: Не указано название производителя."}
        << QList<QStringList>();
}

void MeterKindsTest::editorSaves()
{
    QFETCH(int, row);
    QFETCH(EditorAction, action);
    QFETCH(QStringList, boxes);
    QFETCH(QList<QStringList>, sent);

    form.reset(open());
    QVERIFY(form);
    FormDriver driver(form.get());
    QVERIFY(loadAndChoose(driver, qMax(row, 0)));
    for (const char* command : {"Add_Model", "Upd_Model"})
        QVERIFY(server.installFixture(QLatin1String(command), okRule()));
    // The id is given as text, so the row with a new manufacturer also covers reading a textual id
    // from the reply.
    QVERIFY(server.installFixture(QStringLiteral("Add_Manuf"), StandinServer::envelopeRule("OK", 0, {{"id", "4"}})));
    QStringList inDialog;
    log->setDialogAnswer([&](QDialog* dialog) {
        // Opening the editor has already logged its own entries; counting them first lets mid()
        // return just those caused by the action and the OK button.
        const int before = log->events().size();
        action(dialog);
        press(dialog, "pushButton_OK");
        inDialog = log->events().mid(before);
        // When the input was refused, the dialog has not been accepted and its result is still
        // Rejected, so the editor ends as if cancelled.
        return dialog->result();
    });
    QVERIFY(driver.click(row < 0 ? QStringLiteral("toolButton_NavAdd") : QStringLiteral("toolButton_NavEdit")));
    QCOMPARE(inDialog, boxes);
    QList<QStringList> saves;
    // Table loads are left out, which leaves the saving commands in the order they were sent.
    for (const QJsonObject& request : server.requests())
        if (!QStringList{"Get_ManufTable", kList}.contains(fieldMap(request).value("CMD")))
            saves << sentFields(request);
    // The comparison works both ways: the list must be reloaded after a successful save and must
    // not be after refused input.
    QCOMPARE(saves, sent);
    // A save reloads the list with its filters.
    QCOMPARE(commandNames(server.requests()).contains(kList), boxes.contains(kSaved));
}

void MeterKindsTest::newManufacturerRetried()
{
    form.reset(open());
    QVERIFY(form);
    FormDriver driver(form.get());
    QVERIFY(loadAndChoose(driver, 0));
    QVERIFY(server.installFixture(QStringLiteral("Add_Manuf"), StandinServer::envelopeRule("OK", 0, {{"id", "4"}})));
    // The manufacturer is accepted but the model is refused, leaving the save half done with the
    // editor still open.
    QVERIFY(server.installFixture(QStringLiteral("Upd_Model"), refusedRule("OK")));
    QStringList attempts;
    QStringList chosen;
    log->setDialogAnswer([&](QDialog* dialog) {
        auto* manufacturers = findWidget<QComboBox>(dialog, QStringLiteral("comboBox_Manuf"));
        manufacturers->setCurrentIndex(0);
        findWidget<QLineEdit>(dialog, QStringLiteral("lineEdit_ManufName"))->setText(QStringLiteral("Пульсар"));
        press(dialog, "pushButton_OK");
        // After the failed attempt the box must already stand on the added manufacturer with its
        // id 4, not on the item for a new one. That is what keeps the second attempt from adding
        // it twice.
        chosen << manufacturers->currentText() + " " + manufacturers->currentData().toString();
        // The request list is recorded after each attempt; the second record may grow by one
        // Upd_Model only.
        attempts << commandNames(server.requests()).join(' ');
        // The model's save failed: the user tries again once the server takes it.
        if (!server.installFixture(QStringLiteral("Upd_Model"), okRule()))
            return int(QDialog::Rejected);
        press(dialog, "pushButton_OK");
        attempts << commandNames(server.requests()).join(' ');
        return dialog->result();
    });
    QVERIFY(driver.click(QStringLiteral("toolButton_NavEdit")));
    QCOMPARE(chosen, QStringList{"Пульсар 4"});
    QCOMPARE(attempts,
             (QStringList{"Get_ManufTable Add_Manuf Upd_Model", "Get_ManufTable Add_Manuf Upd_Model Upd_Model"}));
    // Request 3 is the retry, after the table load (0), the added manufacturer (1) and the refused
    // update (2). It must carry the id received during the first attempt.
    QCOMPARE(sentFields(server.requests().at(3)),
             (QStringList{"CMD=Upd_Model", "Id=11", "ManufId=4", "Name=ВСХ-15", "PovInterval=72", "ResCode=2"}));
    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")), QStringList{"Ошибка: Отказано сервером"});
}

void MeterKindsTest::editorCannotFill()
{
    form.reset(open());
    QVERIFY(form);
    FormDriver driver(form.get());
    QVERIFY(loadAndChoose(driver, 0));
    // Each pair is a reply and the error it must cause: a refusal by the server, and a table whose
    // id cannot be read as a number.
    const QList<QPair<QJsonObject, QString>> failures = {
        {refusedRule("TABLE"), "Ошибка: Отказано сервером"},
        {tableRule({QJsonObject{{"id", "x"}, {"name", "Бетар"}}}), "Ошибка: Неправильный формат поля id."},
    };
    for (const auto& failure : failures) {
        QVERIFY(server.installFixture(QStringLiteral("Get_ManufTable"), failure.first));
        log->clear();
        QVERIFY(driver.click(QStringLiteral("toolButton_NavAdd")));
        // There is no entry for a dialog: an editor whose manufacturers cannot be loaded is not
        // shown. The second pass uses the same form, so the first failure must leave Add working.
        QCOMPARE(log->events(), (QStringList{kEditorBusy, "hide", failure.second}));
    }

    // "Add_Manuf" that answers without an id stops the save before the model.
    QVERIFY(server.reset() && installCatalogue() && server.installFixture(QStringLiteral("Add_Manuf"), okRule()));
    log->setDialogAnswer([](QDialog* dialog) {
        findWidget<QLineEdit>(dialog, QStringLiteral("lineEdit_Name"))->setText(QStringLiteral("Y"));
        // The manufacturer's name can be given straight away, because a new model starts on the
        // item for a new manufacturer.
        findWidget<QLineEdit>(dialog, QStringLiteral("lineEdit_ManufName"))->setText(QStringLiteral("Z"));
        press(dialog, "pushButton_OK");
        return dialog->result();
    });
    log->clear();
    QVERIFY(driver.click(QStringLiteral("toolButton_NavAdd")));
    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")),
             QStringList{"Ошибка: Не удалось получить идентификатор добавленой записи."});
    // No Add_Model follows: without the new id there is nothing to send as the model's ManufId.
    QCOMPARE(commandNames(server.requests()), (QStringList{"Get_ManufTable", "Add_Manuf"}));
}

void MeterKindsTest::deletes_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("commands");
    // The form reports the deletion first and reloads the list afterwards, which gives the second
    // pair of busy and hide.
    QTest::newRow("deleted and reloaded")
        << "Да" << okRule()
        << QStringList{"busy: Удаление модели прибора", "hide", "Информация: Данные удалены.", kBusy, "hide"}
        << QStringList{"Del_Model", kList};
    // A refused deletion does not reload the list, so Del_Model is the only request.
    QTest::newRow("refused") << "Да" << refusedRule("OK")
                             << QStringList{"busy: Удаление модели прибора", "hide", "Ошибка: Отказано сервером"}
                             << QStringList{"Del_Model"};
    // The reply is never used here, since a cancelled confirmation must send nothing.
    QTest::newRow("cancelled") << "Отмена" << okRule() << QStringList() << QStringList();
}

void MeterKindsTest::deletes()
{
    QFETCH(QString, answer);
    QFETCH(QJsonObject, reply);
    QFETCH(QStringList, after);
    QFETCH(QStringList, commands);

    form.reset(open());
    QVERIFY(form);
    FormDriver driver(form.get());
    // A model without a maker cannot be edited, but it can be deleted.
    QVERIFY(loadAndChoose(driver, 2));
    QVERIFY(driver.click(QStringLiteral("toolButton_NavEdit")));
    // The click on Edit shows neither an editor nor a message for the model with manufacturer id
    // 0.
    QCOMPARE(log->events(), QStringList());
    QVERIFY(server.installFixture(QStringLiteral("Del_Model"), reply));
    // The answer has to be set before the click, because the confirmation is asked and answered
    // within it.
    log->answerBoxesWith(answer);
    QVERIFY(driver.click(QStringLiteral("toolButton_NavDel")));
    // The confirmation names the chosen model and comes first in every row; the row's own entries
    // follow it.
    QCOMPARE(log->events(), QStringList{"Подтверждение: Удалить модель <Карат-307>?"} + after);
    QCOMPARE(log->boxes().first().parent, nullptr);
    QCOMPARE(commandNames(server.requests()), commands);
    // A cancelled deletion leaves the request list empty, and first() must not be called on an
    // empty list.
    if (!commands.isEmpty())
        QCOMPARE(sentFields(server.requests().first()), (QStringList{"CMD=Del_Model", "Id=40"}));
}

void MeterKindsTest::rowWithoutStoredIdDoesNothing()
{
    // The second model has a name and a manufacturer but the id 0, which counts as having no
    // stored id. It replaces the list from init before the form is opened.
    QVERIFY(server.installFixture(
        kList, tableRule({kModels.at(0),
                          QJsonObject{{"id", 0}, {"modelName", "Черновик"}, {"manufId", 1}, {"manufName", "Бетар"}}})));
    form.reset(open());
    QVERIFY(form);
    verifyIdlessRowInert(1);
}

void MeterKindsTest::exports()
{
    form.reset(open());
    QVERIFY(form);
    // The expected title is the same text that moduleAnswers checks as the module's title.
    verifyTableExported(QStringLiteral("Модели приборов"), QString(), 4);
}

// Creates the application object that Qt widgets need before it runs the tests. The moc output is
// included below because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(MeterKindsTest)
#include "MeterKindsTest.moc"
