/*
 * Loads the plug_orgs module once and drives its organisation table, filters and editor dialog
 * through their widgets, comparing the events in the log and the requests the test server
 * recorded. Before each test, init() installs the table reply and clears the stored filter
 * settings, so a form starts with no filter ticked. A test then opens the form, refreshes it or
 * chooses a row, installs further replies before the click that needs them, and checks log,
 * requests and widgets. The tests share the form, server, log and host objects, so events or
 * requests of an earlier step must be cleared before a check that counts them.
 */
#include "testkit/AccessRuleChecks.h"
#include "testkit/FormDriver.h"
#include "testkit/ListFormBench.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"

#include <QCheckBox>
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

// The command that loads the table. It also serves as the sign of a reload: editor() and deletes()
// look for it among the recorded requests.
const QString kList = QStringLiteral("Get_CompanyTable");
// The log writes a busy window as "busy: " plus its text and its closing as "hide", so a refresh
// without errors leaves exactly these two events.
const QString kBusy = QStringLiteral("busy: Запрос таблицы организаций...");
const QString kSaveBusy = QStringLiteral("busy: Сохранение данных...");
const QString kSaved = QStringLiteral("Информация: Данные об организации успешно сохранены.");
// Takes the place of the record count while the table no longer matches the filters, and after a
// refresh that was stopped by an empty filter.
const QString kHint = QStringLiteral("<--  Обновите таблицу");
// Name endings shared by the filter check boxes, their text fields and the settings keys. The
// order matters: filtersSent() pairs it by index with the ticked and texts columns.
const QStringList kFilters = {"Name", "Mail", "Phone"};

// Ids as numbers, as texts and as 0; fields missing or not texts.
const QJsonArray kRows = {
    QJsonObject{{"id", 101},
                {"name", "ООО «Водоканал»"},
                {"mail", "info@vodokanal.example"},
                {"phone", "+7 4852 30-10-01"},
                {"note", "Холодная вода"}},
    QJsonObject{{"id", "15"}, {"name", "АО «Теплосеть»"}, {"phone", 5}},
    QJsonObject{{"id", 0}, {"name", "Черновик"}},
};

// Settings key under which the form keeps a widget's state, so "lineEdit_Name" becomes
// "Form_plug_orgs_lineEdit_Name". init() clears the same keys that filtersSavedAndRestored()
// reads.
QString key(const QString& widget)
{
    return QStringLiteral("Form_plug_orgs_") + widget;
}

// The four fields of the editor, in the order of the form.
const QStringList kEditorFields = {"lineEdit_Name", "lineEdit_Mail", "lineEdit_Phone", "lineEdit_Note"};

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data supplies
// the rows for the slot it is named after, with init() and cleanup() around each row.
class OrgsTest : public QObject, private ListFormBench
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void moduleAnswers();
    void fillsTheTable();
    void filtersSent_data();
    void filtersSent();
    void filtersSavedAndRestored();
    void failedLoads_data();
    void failedLoads();
    void editor_data();
    void editor();
    void deletes_data();
    void deletes();
    void exports();

private:
    QWidget* open();
    bool loadAndChoose(FormDriver& driver, int row);

    // Set once in initTestCase() and then used by all the tests.
    module::Interface* orgs = nullptr;
};

void OrgsTest::initTestCase()
{
    // The module is loaded only once the bench has started. A failed check in initTestCase() ends
    // the run before the first test, which is why the tests use orgs without a null check.
    QVERIFY2(startBench(), qPrintable(benchError()));
    orgs = host.loadModule(pluginPath(QStringLiteral("plug_orgs")));
    QVERIFY2(orgs, qPrintable(host.error()));
}

void OrgsTest::init()
{
    QVERIFY(beginTest());
    QVERIFY(server.installFixture(kList, tableRule(kRows)));
    // Filter settings outlive a form, and filtersSavedAndRestored() leaves Name ticked with a
    // text. Without this reset a later test could open with that filter active and send a field it
    // doesn't expect.
    for (const QString& filter : kFilters) {
        host.session()->setValue(key("checkBox_" + filter), false);
        host.session()->setValue(key("lineEdit_" + filter), QString());
    }
}

void OrgsTest::cleanup()
{
    endTest();
}

// The caller takes over the returned form by passing it to form.reset(). The argument is evaluated
// first, so the new form is already built when the previous one is destroyed.
QWidget* OrgsTest::open()
{
    return host.openForm(orgs, 1);
}

// Fills the table and makes a row current for the Edit and Del buttons. Callers take the first
// recorded request for their own save or delete, so the load made here must not remain in the
// record. The table reply is installed again for the reload that follows a success, and is skipped
// if the choice failed.
bool OrgsTest::loadAndChoose(FormDriver& driver, int row)
{
    return refreshAndChoose(driver, row, 1) && server.installFixture(kList, tableRule(kRows));
}

void OrgsTest::moduleAnswers()
{
    QCOMPARE(orgs->name(), QStringLiteral("plug_orgs"));
    QCOMPARE(orgs->title(), QStringLiteral("Организации"));
    QCOMPARE(orgs->group(), QStringLiteral("Управление"));
    QCOMPARE(orgs->icon(), QStringLiteral("organization"));
    QCOMPARE(orgs->order(), 8);
    QCOMPARE(orgs->version(), QStringLiteral("1.0.0"));
    QVERIFY(orgs->showInMenu() && !orgs->showOnToolBar() && !orgs->showOnHomePage());
    // The first list must be let in and the second refused. The line below asks about 1 again with
    // false, so a number from the first list isn't enough by itself.
    verifyAllowedTo(orgs, {1, 128}, {0, 129, 131});
    QVERIFY(!orgs->isAllowed(1, false));
}

void OrgsTest::fillsTheTable()
{
    form.reset(open());
    QVERIFY(form);
    // Opening sends no request; the table stays unloaded until update(), and until then Add is the
    // one button on offer.
    QCOMPARE(commandNames(server.requests()), QStringList());
    QCOMPARE(FormDriver(form.get()).navigatorButtons(true), QStringList{"Add"});
    FormDriver driver(form.get());
    // Drops the events of opening, so that the comparison below covers the refresh alone.
    log->clear();
    QVERIFY(driver.update());
    QCOMPARE(log->events(), (QStringList{kBusy, "hide"}));
    QCOMPARE(sentFields(server.lastRequest()), QStringList{"CMD=Get_CompanyTable"});
    QCOMPARE(driver.countText(), QStringLiteral("Всего записей: 3"));
    QCOMPARE(driver.rowTexts(0),
             (QStringList{"101", "ООО «Водоканал»", "info@vodokanal.example", "+7 4852 30-10-01", "Холодная вода"}));
    // A phone the server sends as a number shows its decimal text.
    QCOMPARE(driver.rowTexts(1), (QStringList{"15", "АО «Теплосеть»", "", "5", ""}));
    // The reply gives this id as the text "15"; the cell must hold a value that reads as the
    // number 15.
    QCOMPARE(driver.table()->item(1, 0)->data(Qt::UserRole).toLongLong(), 15);
    // textAlignment() returns an int and QCOMPARE needs both sides of one type, hence the cast.
    QCOMPARE(driver.table()->item(1, 0)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    // Row 2 has no phone in the reply, yet its cell must exist: item() would return null for a
    // cell that was never set.
    QCOMPARE(driver.table()->item(2, 3)->background().color(), QColor(Qt::white));
    QCOMPARE(driver.table()->item(1, 3)->background().color(), QColor(240, 240, 240));
    // Edit and Delete only on stored organisations: never Add_Company from Edit, never Id 0.
    const QList<QPair<int, QStringList>> rows = {
        {0, {"Add", "Edit", "Del"}}, {2, {"Add"}}, {1, {"Add", "Edit", "Del"}}};
    // The order 0, 2, 1 passes through the row with Id 0, so Edit and Del must go away there and
    // come back on the next stored row.
    for (const auto& row : rows) {
        driver.table()->setCurrentCell(row.first, 1);
        QCOMPARE(FormDriver(form.get()).navigatorButtons(true), row.second);
    }
}

void OrgsTest::filtersSent_data()
{
    // ticked and texts follow the order of kFilters. A row expects either the sent fields or an
    // error; sent isn't compared when error has a text.
    QTest::addColumn<QList<bool>>("ticked");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("error");
    QTest::newRow("none ticked, texts kept") << QList<bool>{false, false, false} << QStringList{"Вода", "x@y", "12"}
                                             << QStringList{"CMD=Get_CompanyTable"} << QString();
    // Filter texts go out untrimmed, and three spaces count as filled, so Phone is sent as blanks.
    // The editor, by contrast, trims what was typed.
    QTest::newRow("as typed") << QList<bool>{true, true, true} << QStringList{" Вода ", "x@y", "   "}
                              << QStringList{"CMD=Get_CompanyTable", "Mail=x@y", "Name= Вода ", "Phone=   "}
                              << QString();
    // Mail is ticked and empty as well, but a single error comes out, for Name: the check stops at
    // the first empty field.
    QTest::newRow("name empty") << QList<bool>{true, true, false} << QStringList{"", "", ""} << QStringList()
                                << "Поле 'Название' не заполнено.";
    QTest::newRow("mail empty") << QList<bool>{false, true, true} << QStringList{"", "", "1"} << QStringList()
                                << "Поле 'E-Mail' не заполнено.";
    QTest::newRow("phone empty") << QList<bool>{true, false, true} << QStringList{"a", "", ""} << QStringList()
                                 << "Поле 'Телефон' не заполнено.";
}

void OrgsTest::filtersSent()
{
    QFETCH(QList<bool>, ticked);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, sent);
    QFETCH(QString, error);

    form.reset(open());
    QVERIFY(form);
    FormDriver driver(form.get());
    // Fills the table beforehand, so that the zero row count checked in the error case shows rows
    // being removed.
    QVERIFY(driver.update());
    for (int index = 0; index < kFilters.size(); ++index) {
        findWidget<QCheckBox>(form.get(), "checkBox_" + kFilters.at(index))->setChecked(ticked.at(index));
        findWidget<QLineEdit>(form.get(), "lineEdit_" + kFilters.at(index))->setText(texts.at(index));
    }
    // Removes the first load from the record; otherwise the check for no requests at all would
    // fail in the error rows.
    QVERIFY(server.reset() && server.installFixture(kList, tableRule(kRows)));
    log->clear();
    QVERIFY(driver.update());
    if (error.isEmpty()) {
        QCOMPARE(log->events(), (QStringList{kBusy, "hide"}));
        QCOMPARE(sentFields(server.lastRequest()), sent);
        return;
    }
    // The busy window opens and closes before the error although nothing is sent, so the empty
    // field is found while it is up.
    QCOMPARE(log->events(), (QStringList{kBusy, "hide", "Ошибка: " + error}));
    QCOMPARE(server.requests().size(), 0);
    QCOMPARE(driver.table()->rowCount(), 0);
    QCOMPARE(driver.countText(), kHint);
    // After a rejected filter even Add is gone, unlike on a freshly opened form.
    QCOMPARE(FormDriver(form.get()).navigatorButtons(true), QStringList());
}

void OrgsTest::filtersSavedAndRestored()
{
    form.reset(open());
    QVERIFY(form);
    FormDriver driver(form.get());
    auto* name = findWidget<QCheckBox>(form.get(), QStringLiteral("checkBox_Name"));
    auto* nameText = findWidget<QLineEdit>(form.get(), QStringLiteral("lineEdit_Name"));
    QVERIFY(!nameText->isEnabled());
    // Puts a record count on the form, so that the hint expected after ticking the box is a
    // visible change.
    QVERIFY(driver.update());
    name->setChecked(true);
    QVERIFY(nameText->isEnabled());
    QCOMPARE(driver.countText(), kHint);
    // Typing alone saves nothing and leaves the count; finishing the edit saves and asks
    // for a refresh.
    nameText->setText(QStringLiteral("Вод"));
    QVERIFY(driver.update());
    QCOMPARE(sentFields(server.lastRequest()), (QStringList{"CMD=Get_CompanyTable", "Name=Вод"}));
    // The request above already carried the new text, while the setting is still empty: a refresh
    // reads the field itself, not the stored value.
    QCOMPARE(host.session()->value(key("lineEdit_Name"), QString()).toString(), QString());
    QCOMPARE(driver.countText(), QStringLiteral("Всего записей: 3"));
    // setText() doesn't raise editingFinished, so the test emits it to imitate the user leaving
    // the field.
    emit nameText->editingFinished();
    QCOMPARE(driver.countText(), kHint);
    // An unticked filter's text is saved and restored too.
    auto* phoneText = findWidget<QLineEdit>(form.get(), QStringLiteral("lineEdit_Phone"));
    phoneText->setText(QStringLiteral("30-20"));
    emit phoneText->editingFinished();
    QCOMPARE(host.session()->value(key("checkBox_Name"), false).toBool(), true);
    QCOMPARE(host.session()->value(key("lineEdit_Name"), QString()).toString(), QStringLiteral("Вод"));
    QCOMPARE(host.session()->value(key("lineEdit_Phone"), QString()).toString(), QStringLiteral("30-20"));

    // The second form is built while the first still exists, so the filters must have been saved
    // as they changed, not on closing.
    form.reset(open());
    QVERIFY(form);
    QVERIFY(findWidget<QCheckBox>(form.get(), QStringLiteral("checkBox_Name"))->isChecked());
    QVERIFY(!findWidget<QCheckBox>(form.get(), QStringLiteral("checkBox_Phone"))->isChecked());
    QCOMPARE(findWidget<QLineEdit>(form.get(), QStringLiteral("lineEdit_Name"))->text(), QStringLiteral("Вод"));
    QCOMPARE(findWidget<QLineEdit>(form.get(), QStringLiteral("lineEdit_Phone"))->text(), QStringLiteral("30-20"));
    QVERIFY(!findWidget<QLineEdit>(form.get(), QStringLiteral("lineEdit_Phone"))->isEnabled());
    FormDriver reopened(form.get());
    // The restored state must work as well as show: Name is sent, while Phone, restored but
    // unticked, stays out.
    QVERIFY(reopened.update());
    QCOMPARE(sentFields(server.lastRequest()), (QStringList{"CMD=Get_CompanyTable", "Name=Вод"}));
}

void OrgsTest::failedLoads_data()
{
    // Both replies start with a valid row, so the bad one, an array or an object with the id "x",
    // is met in second place.
    addFailedRefreshRows(tableRule({kRows.at(0), QJsonArray{}}), tableRule({kRows.at(0), QJsonObject{{"id", "x"}}}));
}

void OrgsTest::failedLoads()
{
    form.reset(open());
    QVERIFY(form);
    verifyFailedRefresh(kList, kBusy);
}

void OrgsTest::editor_data()
{
    QTest::addColumn<int>("row");           // -1: Add
    QTest::addColumn<QStringList>("typed"); // null: left as shown
    // true clicks OK in the dialog, false clicks Cancel.
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QStringList>("shown"); // title and the four fields
    // The events that the click on OK or Cancel causes while the dialog is being answered.
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("sent");

    // Null strings, not empty ones: editor() tells them apart with isNull(), and an empty string
    // clears the field.
    const QStringList kept = {QString(), QString(), QString(), QString()};
    QTest::newRow("add, trimmed, empties sent")
        << -1 << QStringList{"  ТСЖ «Южный» ", " ", "", ""} << true << okRule()
        << QStringList{"Новая организация", "", "", "", ""} << QStringList{kSaveBusy, "hide", kSaved}
        << QStringList{"CMD=Add_Company", "Mail=", "Name=ТСЖ «Южный»", "Note=", "Phone="};
    QTest::newRow("edit the text id") << 1 << QStringList{QString(), "teplo@example.ru ", QString(), QString()} << true
                                      << okRule()
                                      << QStringList{"Редактирование организации", "АО «Теплосеть»", "", "5", ""}
                                      << QStringList{kSaveBusy, "hide", kSaved}
                                      << QStringList{"CMD=Upd_Company",     "Id=15", "Mail=teplo@example.ru",
                                                     "Name=АО «Теплосеть»", "Note=", "Phone=5"};
    // Two spaces trim to nothing, so the name is refused before the busy window appears and no
    // request goes out.
    QTest::newRow("blank name") << 0 << QStringList{"  ", QString(), QString(), QString()} << true << okRule()
                                << QStringList{"Редактирование организации", "ООО «Водоканал»",
                                               "info@vodokanal.example", "+7 4852 30-10-01", "Холодная вода"}
                                << QStringList{"Ошибка: Не указано название организации."} << QStringList();
    QTest::newRow("refused") << 0 << kept << true << refusedRule("OK")
                             << QStringList{"Редактирование организации", "ООО «Водоканал»", "info@vodokanal.example",
                                            "+7 4852 30-10-01", "Холодная вода"}
                             << QStringList{kSaveBusy, "hide", "Ошибка: Отказано сервером"}
                             << QStringList{"CMD=Upd_Company",
                                            "Id=101",
                                            "Mail=info@vodokanal.example",
                                            "Name=ООО «Водоканал»",
                                            "Note=Холодная вода",
                                            "Phone=+7 4852 30-10-01"};
    QTest::newRow("cancelled") << -1 << QStringList{"Новая", "", "", ""} << false << okRule()
                               << QStringList{"Новая организация", "", "", "", ""} << QStringList() << QStringList();
}

void OrgsTest::editor()
{
    QFETCH(int, row);
    QFETCH(QStringList, typed);
    QFETCH(bool, ok);
    QFETCH(QJsonObject, reply);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, sent);

    form.reset(open());
    QVERIFY(form);
    FormDriver driver(form.get());
    // Add has row -1, which becomes 0 here: a stored organisation is current, and the new dialog
    // must still open empty.
    QVERIFY(loadAndChoose(driver, qMax(row, 0)));
    // Both commands get the reply, so a form that used the wrong one would show up in the
    // comparison of sent fields.
    for (const char* command : {"Add_Company", "Upd_Company"})
        QVERIFY(server.installFixture(QLatin1String(command), reply));
    QStringList opened;
    QStringList inDialog;
    // The answer runs during the click below and fills opened and inDialog by reference, so it
    // must be set before the click.
    log->setDialogAnswer([&](QDialog* dialog) {
        opened = QStringList{findWidget<QLabel>(dialog, QStringLiteral("label_Title"))->text()};
        for (int field = 0; field < kEditorFields.size(); ++field) {
            auto* edit = findWidget<QLineEdit>(dialog, kEditorFields.at(field));
            opened << edit->text();
            if (!typed.at(field).isNull())
                edit->setText(typed.at(field));
        }
        // Marks the end of the log, so that inDialog holds just what the button caused.
        const int before = log->events().size();
        findWidget<QPushButton>(dialog, ok ? QStringLiteral("pushButton_OK") : QStringLiteral("pushButton_Cancel"))
            ->click();
        inDialog = log->events().mid(before);
        // Passes on the result the button left in the dialog, so the form goes on as it would
        // after a user's click.
        return dialog->result();
    });
    QVERIFY(driver.click(row < 0 ? QStringLiteral("toolButton_NavAdd") : QStringLiteral("toolButton_NavEdit")));
    QCOMPARE(opened, shown);
    QCOMPARE(log->events().mid(0, 3),
             (QStringList{"busy: Редактор организации", "hide", "dialog: Редактор организации"}));
    QCOMPARE(inDialog, boxes);
    const QList<QJsonObject> requests = server.requests();
    // The save must come first, before any reload. The guard is needed because first() may not be
    // called on an empty list.
    QCOMPARE(requests.isEmpty() ? QStringList() : sentFields(requests.first()), sent);
    // The table is reloaded exactly when the save succeeded; a refused, invalid or cancelled edit
    // leaves it alone.
    QCOMPARE(commandNames(requests).contains(kList), boxes.contains(kSaved));
}

void OrgsTest::deletes_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("question");
    // The events after the confirmation question; empty when the user backs out.
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("deleted and reloaded")
        << 1 << "Да" << okRule() << "Удалить организацию <АО «Теплосеть»>?"
        << QStringList{"busy: Удаление организации", "hide", "Информация: Данные удалены.", kBusy, "hide"}
        << QStringList{"CMD=Del_Company", "Id=15"};
    QTest::newRow("refused") << 0 << "Да" << refusedRule("OK") << "Удалить организацию <ООО «Водоканал»>?"
                             << QStringList{"busy: Удаление организации", "hide", "Ошибка: Отказано сервером"}
                             << QStringList{"CMD=Del_Company", "Id=101"};
    QTest::newRow("cancelled") << 0 << "Отмена" << okRule() << "Удалить организацию <ООО «Водоканал»>?" << QStringList()
                               << QStringList();
}

void OrgsTest::deletes()
{
    QFETCH(int, row);
    QFETCH(QString, answer);
    QFETCH(QJsonObject, reply);
    QFETCH(QString, question);
    QFETCH(QStringList, after);
    QFETCH(QStringList, sent);

    form.reset(open());
    QVERIFY(form);
    FormDriver driver(form.get());
    QVERIFY(loadAndChoose(driver, row));
    QVERIFY(server.installFixture(QStringLiteral("Del_Company"), reply));
    // The question appears during the click, so its answer has to be ready beforehand.
    log->answerBoxesWith(answer);
    QVERIFY(driver.click(QStringLiteral("toolButton_NavDel")));
    QCOMPARE(log->events(), QStringList{"Подтверждение: " + question} + after);
    QCOMPARE(log->boxes().first().parent, nullptr);
    const QList<QJsonObject> requests = server.requests();
    QCOMPARE(requests.isEmpty() ? QStringList() : sentFields(requests.first()), sent);
    // A reload is expected only in the row whose events include the table's busy window, the
    // successful delete.
    QCOMPARE(commandNames(requests).contains(kList), after.contains(kBusy));
}

void OrgsTest::exports()
{
    form.reset(open());
    QVERIFY(form);
    verifyTableExported(QStringLiteral("Организации"), QString(), 3);
}

// Supplies main() with the application object that widgets need. The moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(OrgsTest)
#include "OrgsTest.moc"
