/*
 * Opens the address list as a user of a given account type, drives it with FormDriver, and
 * compares what the form shows, logs and sends with what is expected. init() renews the company
 * and address answers before each test, and a test may replace one of them before it loads or
 * refreshes. A loaded form comes from openLoaded(), which also clears the log, so later
 * comparisons see just the events of the step under test. The host, server, log and form come from
 * ListFormBench. The session outlives a single form, so what a form saves there is visible to the
 * next one.
 */
#include "testkit/FormDriver.h"
#include "testkit/ListFormBench.h"
#include "testkit/ListModuleMetadata.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"

#include "frame/FormFrame.h"
#include "widgets/ShortTextDelegate.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace talvix::test;

namespace {

// Both the company the forms are opened with and the first company of the Get_CompanyList answer.
// System accounts see it at filter index 1, behind the entry whose data is 0.
const qint64 kCompany = 101;
// The text of the count label whenever the rows can't be vouched for: before the first load, after
// a failed one, after a filter change and after a deletion. A successful load replaces it with the
// number of records.
const QString kHint = QStringLiteral("<--  Обновите таблицу");
// The order matters: navigatorState() reports buttons in this order and the expected lists are
// compared element by element.
const QStringList kNavigator = {"toolButton_NavShow", "toolButton_NavAdd", "toolButton_NavEdit", "toolButton_NavDel"};

// Three addresses: every field given; the id as text, a number where a text belongs, no
// offset and "data" that is no object; no "data" at all.
const QJsonArray kAddresses = {
    QJsonObject{{"id", 1001},
                {"name", "г. Тула, ул. Ленина, д. 5"},
                {"postIndex", "300041"},
                {"coordLat", "54.193122"},
                {"coordLong", "37.617348"},
                {"timeShift", 180},
                {"note", "Два подъезда"},
                {"data", QJsonObject{{"fias", "a1b2c3d4-0001"}, {"companyId", 101}}}},
    QJsonObject{{"id", "1002"},
                {"name", "г. Тула, ул. Мира, д. 12"},
                {"postIndex", "300012"},
                {"coordLat", 54.18},
                {"coordLong", "37.6"},
                {"note", ""},
                {"data", "a1b2"}},
    QJsonObject{{"id", 4294967298.0}, {"name", "г. Тула, ул. Северная, д. 3"}, {"timeShift", -60}},
};

// isVisible() would be false for the children of a form that was never shown, so the explicit
// hidden flag is read instead.
bool visible(QWidget* form, const QString& name)
{
    // Visible to the user once the form is shown: not hidden explicitly.
    return !findWidget<QWidget>(form, name)->isHidden();
}

// isEnabled() is also false when a parent widget is disabled, so this is what the user could
// really press.
bool enabled(QWidget* form, const QString& name)
{
    return findWidget<QWidget>(form, name)->isEnabled();
}

// Runs visible() or enabled() over the navigator buttons and returns the names that pass without
// their common prefix: "toolButton_NavShow" loses 14 characters and becomes "Show". An empty list
// means that no button passed.
QStringList navigatorState(QWidget* form, bool (*state)(QWidget*, const QString&))
{
    QStringList on;
    for (const QString& name : kNavigator)
        if (state(form, name))
            on << name.mid(int(strlen("toolButton_Nav")));
    return on;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() and cleanup() around
// each data row. A slot ending in _data only fills the table for the test of the same name.
class AddressListTest : public QObject, private ListFormBench
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void moduleAnswers();
    void setUpPerAccountType_data();
    void setUpPerAccountType();
    void refreshFillsTheTable_data();
    void refreshFillsTheTable();
    void emptyReply();
    void malformedRows_data();
    void malformedRows();
    void refusedRefresh();
    void filterSavedAndRestored();
    void navigatorFollowsTheCurrentRow();
    void opensModules();
    void deletes_data();
    void deletes();
    void exports();
    void withoutTableExport();
    void searches();
    void copiesTheSelection();
    void longTextShownCutCopiedAndExportedWhole();
    void otherKeysReachTheTabs_data();
    void otherKeysReachTheTabs();

private:
    QWidget* open(quint16 accountType);
    QWidget* openLoaded(quint16 accountType);

    // Loaded once in initTestCase() and shared by the tests; each test opens its own form from it.
    module::Interface* addresses = nullptr;
};

// A failure here makes Qt Test skip the test functions, so they can use the module without
// checking it again.
void AddressListTest::initTestCase()
{
    QVERIFY2(startBench(), qPrintable(benchError()));
    host.session()->setUserId(42);
    addresses = host.loadModule(pluginPath(QStringLiteral("plug_addresses")));
    QVERIFY2(addresses, qPrintable(host.error()));
}

// Runs before each data row too, so an answer replaced by one row never reaches the next.
void AddressListTest::init()
{
    QVERIFY(beginTest());
    QVERIFY(server.installFixture(QStringLiteral("Get_CompanyList"), tableRule({idNameRow(kCompany, "ООО «Водоканал»"),
                                                                                idNameRow(102, "АО «Теплосеть»")})));
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"), tableRule(kAddresses)));
    // The form saves its company filter in the session under this key. Without the reset, the
    // company chosen in filterSavedAndRestored() would be preselected in the tests that follow.
    host.session()->setValue(QStringLiteral("Form_plug_addresses_comboBox_FilterCompany"), QString());
}

void AddressListTest::cleanup()
{
    endTest();
}

// Returns a form without a table request. The caller takes it over, through form.reset() or by
// adding it to a tab widget.
QWidget* AddressListTest::open(quint16 accountType)
{
    return host.openForm(addresses, accountType, kCompany);
}

// Opens the form and refreshes it once. A null form is passed on for the caller's QVERIFY to
// catch. The outcome of the refresh isn't checked here, so a test that needs rows must have a good
// answer installed beforehand.
QWidget* AddressListTest::openLoaded(quint16 accountType)
{
    QWidget* opened = open(accountType);
    if (opened) {
        FormDriver(opened).update();
        log->clear();
    }
    return opened;
}

void AddressListTest::moduleAnswers()
{
    verifyListModuleMetadata(addresses, {"plug_addresses", "1.0.0", "Адреса", "Модуль: Адреса.", "Управление", "house",
                                         1, 5, ListModuleMetadata::Everywhere});
    // Both ends of the allowed range and two values between them: allowed when the second argument
    // is true, refused when it is false. Account type 0 is refused even with true.
    for (ushort type : {ushort(1), ushort(128), ushort(131), ushort(65535)})
        QVERIFY(addresses->isAllowed(type, true) && !addresses->isAllowed(type, false));
    QVERIFY(!addresses->isAllowed(0, true));
}

// The rows sit on both sides of each change in rights. From 128 to 129 the full company list and
// the id column go, from 130 to 131 the changing buttons go, and at 132 no company is found, which
// leaves the filter empty and logs an error.
void AddressListTest::setUpPerAccountType_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<QVariantList>("companies");
    QTest::addColumn<bool>("idShown");
    QTest::addColumn<QStringList>("navigator");
    QTest::addColumn<QStringList>("errors");
    // Held as qint64, the type toLongLong() yields in the test. The leading 0 is the data of the
    // extra entry in front of the real companies.
    const QVariantList all = {qint64(0), kCompany, qint64(102)};
    const QVariantList own = {kCompany};
    const QStringList changes = {"Add", "Edit", "Del"};
    QTest::newRow("1") << 1 << all << true << (QStringList{"Show"} + changes) << QStringList();
    QTest::newRow("128") << 128 << all << true << (QStringList{"Show"} + changes) << QStringList();
    QTest::newRow("129") << 129 << own << false << (QStringList{"Show"} + changes) << QStringList();
    QTest::newRow("130") << 130 << own << false << (QStringList{"Show"} + changes) << QStringList();
    QTest::newRow("131") << 131 << own << false << QStringList{"Show"} << QStringList();
    QTest::newRow("132") << 132 << QVariantList() << false << QStringList{"Show"}
                         << QStringList{"Ошибка: Не удалось определить организацию."};
}

// The log isn't cleared after opening, because the events of the set-up itself are what is checked
// here.
void AddressListTest::setUpPerAccountType()
{
    QFETCH(int, accountType);
    QFETCH(QVariantList, companies);
    QFETCH(bool, idShown);
    QFETCH(QStringList, navigator);
    QFETCH(QStringList, errors);

    form.reset(open(quint16(accountType)));
    QVERIFY(form);
    FormDriver driver(form.get());
    QCOMPARE(form->windowTitle(), QStringLiteral("Адреса"));
    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")), errors);
    QCOMPARE(log->events().first(), QStringLiteral("busy: Инициализация интерфейса..."));
    QVariantList ids;
    const QComboBox* filter = driver.filter(QStringLiteral("comboBox_FilterCompany"));
    // The item data is compared rather than the text, as it is the data that identifies the
    // company.
    for (int index = 0; index < filter->count(); ++index)
        ids << filter->itemData(index).toLongLong();
    QCOMPARE(ids, companies);
    QCOMPARE(driver.table()->columnCount(), 8);
    QCOMPARE(driver.table()->rowCount(), 0);
    QCOMPARE(!driver.table()->isColumnHidden(0), idShown);
    QCOMPARE(driver.table()->horizontalHeaderItem(5)->text(), QStringLiteral("Смещение времени\nот UTC, мин."));
    QCOMPARE(driver.table()->horizontalHeaderItem(7)->text(), QStringLiteral("Код ФИАС"));
    QCOMPARE(navigatorState(form.get(), visible), navigator);
    // Even the visible buttons start disabled: with no table loaded there is neither a row to act
    // on nor a list to add to.
    QCOMPARE(navigatorState(form.get(), enabled), QStringList());
    QVERIFY(visible(form.get(), "toolButton_ActExcel") && !enabled(form.get(), "toolButton_ActExcel"));
    QVERIFY(!enabled(form.get(), "toolButton_ActUploadListDevice"));
    QCOMPARE(driver.countText(), kHint);
    // Nothing is asked for the table until the user refreshes.
    QVERIFY(!commandNames(server.requests()).contains(QStringLiteral("Get_AddressTable")));
}

// For 128 the company comes from the filter and has to be in the request. For 129 no company value
// is expected there.
void AddressListTest::refreshFillsTheTable_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<QString>("companySent");
    QTest::newRow("128") << 128 << QStringLiteral("101");
    QTest::newRow("129") << 129 << QString();
}

void AddressListTest::refreshFillsTheTable()
{
    QFETCH(int, accountType);
    QFETCH(QString, companySent);

    form.reset(open(quint16(accountType)));
    QVERIFY(form);
    FormDriver driver(form.get());
    // Index 1 is kCompany, right after the entry with data 0. An organisation account has its own
    // company as the single entry, so there is nothing to choose.
    if (accountType <= 128)
        QVERIFY(driver.choose(QStringLiteral("comboBox_FilterCompany"), 1));
    // The reset drops the requests made while the form was opened, so the comparison below sees
    // the refresh alone. It drops the answers as well, hence the fixture is installed again.
    server.reset();
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"), tableRule(kAddresses)));
    log->clear();
    QVERIFY(driver.update());

    // "hide" must follow the busy text: the busy notice is taken down once the answer has come,
    // and a good answer adds no message.
    QCOMPARE(log->events(), (QStringList{"busy: Запрос таблицы адресов...", "hide"}));
    QCOMPARE(commandNames(server.requests()), QStringList{"Get_AddressTable"});
    QCOMPARE(fieldMap(server.lastRequest()).value(QStringLiteral("CompanyId")), companySent);
    QCOMPARE(server.lastRequest().value("script").toString(), QStringLiteral("client.cgi"));

    QTableWidget* table = driver.table();
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(driver.rowTexts(0), (QStringList{"1001", "г. Тула, ул. Ленина, д. 5", "300041", "54.193122", "37.617348",
                                              "180", "Два подъезда", "a1b2c3d4-0001"}));
    // A coordinate the server sends as a number shows its decimal text.
    QCOMPARE(driver.rowTexts(1),
             (QStringList{"1002", "г. Тула, ул. Мира, д. 12", "300012", "54.18", "37.6", "0", "", ""}));
    // The id is 2^32 + 2, so a conversion through 32 bits would show 2 here. The missing texts
    // become empty cells, whereas a missing time shift, as in the row above, becomes 0.
    QCOMPARE(driver.rowTexts(2), (QStringList{"4294967298", "г. Тула, ул. Северная, д. 3", "", "", "", "-60", "", ""}));
    // Next to the text, number columns keep the value itself under Qt::UserRole: a 64-bit integer
    // for the id and an int for the time shift.
    QCOMPARE(table->item(2, 0)->data(Qt::UserRole), QVariant(qint64(4294967298)));
    QCOMPARE(table->item(0, 5)->data(Qt::UserRole), QVariant(180));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 8; ++column) {
            const QTableWidgetItem* item = table->item(row, column);
            // Rows alternate by index: 0 and 2 are white, 1 is grey.
            QCOMPARE(item->background().color(), row % 2 ? QColor(240, 240, 240) : QColor(Qt::white));
            // Qt::ItemIsEditable is absent, so the user can select and copy a cell but not type
            // into it.
            QCOMPARE(item->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            // The name and the note are free text and are aligned left; the other columns are
            // centred.
            const bool left = column == 1 || column == 6;
            QCOMPARE(Qt::Alignment(item->textAlignment()),
                     left ? Qt::AlignLeft | Qt::AlignVCenter : Qt::Alignment(Qt::AlignCenter));
        }
    QCOMPARE(driver.countText(), QStringLiteral("Всего записей: 3"));
    QVERIFY(enabled(form.get(), "toolButton_ActExcel") && enabled(form.get(), "toolButton_ActUploadListDevice"));
    // Loading selects no row, so Show, Edit and Del stay disabled while Add, which needs none, is
    // enabled.
    QCOMPARE(navigatorState(form.get(), enabled), QStringList{"Add"});
}

// An empty table is a successful answer, not a failure: the label counts 0 instead of showing the
// hint, and Add and the export are enabled.
void AddressListTest::emptyReply()
{
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"), tableRule({})));
    form.reset(openLoaded(128));
    QVERIFY(form);
    FormDriver driver(form.get());
    QCOMPARE(driver.table()->rowCount(), 0);
    QCOMPARE(driver.countText(), QStringLiteral("Всего записей: 0"));
    QVERIFY(enabled(form.get(), "toolButton_ActExcel"));
    QCOMPARE(navigatorState(form.get(), enabled), QStringList{"Add"});
}

// Each row supplies the third element of the reply. An element that is no object gets the general
// message, and an object with an unusable id gets one naming the row, counted from 1, and the
// field.
void AddressListTest::malformedRows_data()
{
    QTest::addColumn<QJsonValue>("third");
    QTest::addColumn<QString>("message");
    QTest::newRow("a number") << QJsonValue(7) << "Ошибка: Неверный формат данных.";
    // The row's own id: the message names the reply's row and the field.
    QTest::newRow("no id") << QJsonValue(QJsonObject{{"name", "x"}})
                           << "Ошибка: Неверный формат данных: строка 3, поле id.";
    // Ids must be whole numbers. 2.5 is refused rather than rounded.
    QTest::newRow("fractional id") << QJsonValue(QJsonObject{{"id", 2.5}})
                                   << "Ошибка: Неверный формат данных: строка 3, поле id.";
    // 1e20 is a whole number but lies above the largest signed 64-bit value, about 9.22e18.
    QTest::newRow("id beyond 64 bits") << QJsonValue(QJsonObject{{"id", 1e20}})
                                       << "Ошибка: Неверный формат данных: строка 3, поле id.";
    // Text is accepted as an id when all of it is a number, as "1002" in kAddresses; "12a" only
    // begins with one.
    QTest::newRow("id of letters") << QJsonValue(QJsonObject{{"id", "12a"}})
                                   << "Ошибка: Неверный формат данных: строка 3, поле id.";
}

// The bad element stands between good ones: the two before it stay in the table, and the good one
// after it is never added. The form still counts as not loaded, so the hint remains and the
// buttons stay disabled.
void AddressListTest::malformedRows()
{
    QFETCH(QJsonValue, third);
    QFETCH(QString, message);

    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"),
                                  tableRule({kAddresses.at(0), kAddresses.at(1), third, kAddresses.at(2)})));
    form.reset(open(128));
    QVERIFY(form);
    FormDriver driver(form.get());
    log->clear();
    QVERIFY(driver.update());
    QCOMPARE(log->events(), (QStringList{"busy: Запрос таблицы адресов...", "hide", message}));
    QCOMPARE(driver.table()->rowCount(), 2);
    QCOMPARE(driver.countText(), kHint);
    QCOMPARE(navigatorState(form.get(), enabled), QStringList());
    QVERIFY(!enabled(form.get(), "toolButton_ActExcel"));
}

// The first refresh succeeds and fills three rows; the second is refused. Since openLoaded()
// cleared the log, the events are those of the second refresh.
void AddressListTest::refusedRefresh()
{
    form.reset(openLoaded(128));
    QVERIFY(form);
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"), refusedRule(QStringLiteral("TABLE"))));
    FormDriver driver(form.get());
    QVERIFY(driver.update());
    QCOMPARE(log->events(), (QStringList{"busy: Запрос таблицы адресов...", "hide", "Ошибка: Отказано сервером"}));
    // The message box belongs to the host's main window, not to the list.
    QCOMPARE(log->boxes().first().parent, host.window());
    // The refresh emptied the table first: no stale rows stay, nor their count.
    QCOMPARE(driver.table()->rowCount(), 0);
    QCOMPARE(driver.table()->columnCount(), 8);
    QCOMPARE(driver.countText(), kHint);
}

// The filter is stored by the company's name, not by its id or index, and a new form selects the
// entry with that name again.
void AddressListTest::filterSavedAndRestored()
{
    const QString key = QStringLiteral("Form_plug_addresses_comboBox_FilterCompany");
    form.reset(openLoaded(128));
    QVERIFY(form);
    // Setting the filter up saved nothing.
    QCOMPARE(host.session()->value(key, QString()).toString(), QString());
    FormDriver driver(form.get());
    // Index 2 is company 102, behind the entry with data 0 and kCompany.
    QVERIFY(driver.choose(QStringLiteral("comboBox_FilterCompany"), 2));
    QCOMPARE(host.session()->value(key, QString()).toString(), QStringLiteral("АО «Теплосеть»"));
    // The rows still shown were loaded for the previous choice, so their count is withdrawn in
    // favour of the hint.
    QCOMPARE(driver.countText(), kHint);
    // The rows stay until the next refresh.
    QCOMPARE(driver.table()->rowCount(), 3);

    // The new form is opened before reset() deletes the old one, so the choice must already be in
    // the session while the first form is still alive.
    form.reset(open(128));
    QCOMPARE(FormDriver(form.get()).filter(QStringLiteral("comboBox_FilterCompany"))->currentText(),
             QStringLiteral("АО «Теплосеть»"));
    // Restoring the filter must leave the saved value as it was and not overwrite it during
    // set-up.
    QCOMPARE(host.session()->value(key, QString()).toString(), QStringLiteral("АО «Теплосеть»"));
}

void AddressListTest::navigatorFollowsTheCurrentRow()
{
    form.reset(openLoaded(130));
    QVERIFY(form);
    QTableWidget* table = FormDriver(form.get()).table();
    table->setCurrentCell(1, 3);
    QCOMPARE(navigatorState(form.get(), enabled), (QStringList{"Show", "Add", "Edit", "Del"}));
    // A row and column of -1 leave the table without a current cell, which must disable the
    // buttons that act on a row again.
    table->setCurrentCell(-1, -1);
    QCOMPARE(navigatorState(form.get(), enabled), QStringList{"Add"});
}

// The list opens other modules by emitting callModule with a module name and its arguments. Show
// and Edit pass the id of the current row; Add passes "New" instead of an id. The company in the
// arguments is the one chosen in the filter.
void AddressListTest::opensModules()
{
    form.reset(open(128));
    QVERIFY(form);
    FormDriver driver(form.get());
    QVERIFY(driver.choose(QStringLiteral("comboBox_FilterCompany"), 1));
    QVERIFY(driver.update());
    // The spy has to exist before the clicks, as it records signals only from its creation on. The
    // string form of the signal is needed because the session is reached here as a plain object.
    QSignalSpy calls(host.sessionObject(), SIGNAL(callModule(QString, QJsonObject)));
    // Row 2 has the id above 32 bits, so the arguments also show that the id is passed on
    // unshortened.
    driver.table()->setCurrentCell(2, 1);
    QVERIFY(driver.click(QStringLiteral("toolButton_NavShow")));
    QVERIFY(driver.click(QStringLiteral("toolButton_NavAdd")));
    QVERIFY(driver.click(QStringLiteral("toolButton_NavEdit")));
    // Checked before the calls are read, since at() must not be given an index outside the list.
    QCOMPARE(calls.size(), 3);
    QCOMPARE(calls.at(0),
             (QVariantList{"plug_premises", QJsonObject{{"CompanyId", 101}, {"AddressId", 4294967298.0}}}));
    QCOMPARE(calls.at(1), (QVariantList{"plug_addressedit", QJsonObject{{"CompanyId", 101}, {"New", true}}}));
    QCOMPARE(calls.at(2),
             (QVariantList{"plug_addressedit", QJsonObject{{"CompanyId", 101}, {"AddressId", 4294967298.0}}}));
}

// "sent" tells whether a request may leave at all: a cancelled question and an unreadable id must
// both stop before the server is asked.
void AddressListTest::deletes_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("shownId"); // the column-0 text, when not the one filled
    const QString question = QStringLiteral("Подтверждение: Удалить выбранный адрес из БД?");
    QTest::newRow("cancelled") << 128 << "Отмена" << okRule() << QStringList{question} << false << QString();
    QTest::newRow("deleted") << 128 << "Да" << okRule()
                             << QStringList{question, "busy: Удаление адреса...", "hide",
                                            "Информация: Адрес удален. Обновите таблицу."}
                             << true << QString();
    QTest::newRow("organisation user") << 130 << "Да" << okRule()
                                       << QStringList{question, "busy: Удаление адреса...", "hide",
                                                      "Информация: Адрес удален. Обновите таблицу."}
                                       << true << QString();
    QTest::newRow("refused") << 128 << "Да" << refusedRule(QStringLiteral("OK"))
                             << QStringList{question, "busy: Удаление адреса...", "hide", "Ошибка: Отказано сервером"}
                             << true << QString();
    // An id that is no whole number is never sent, not even asked about.
    QTest::newRow("id no number") << 128 << "Да" << okRule() << QStringList{"Ошибка: Неверный формат Id."} << false
                                  << "1002a";
}

// The table is loaded first and the server reset afterwards, so the one request counted below is
// the deletion. The box answer must be set before the click, because the question is answered
// while the click is being handled.
void AddressListTest::deletes()
{
    QFETCH(int, accountType);
    QFETCH(QString, answer);
    QFETCH(QJsonObject, rule);
    QFETCH(QStringList, events);
    QFETCH(bool, sent);
    QFETCH(QString, shownId);

    form.reset(open(quint16(accountType)));
    QVERIFY(form);
    FormDriver driver(form.get());
    if (accountType <= 128)
        QVERIFY(driver.choose(QStringLiteral("comboBox_FilterCompany"), 1));
    QVERIFY(driver.update());
    server.reset();
    QVERIFY(server.installFixture(QStringLiteral("Del_Address"), rule));
    driver.table()->setCurrentCell(1, 0);
    // Only the displayed text is changed. That the deletion is then refused shows that it takes
    // the id from the text of column 0.
    if (!shownId.isEmpty())
        driver.table()->item(1, 0)->setText(shownId);
    log->clear();
    log->answerBoxesWith(answer);
    QVERIFY(driver.click(QStringLiteral("toolButton_NavDel")));

    QCOMPARE(log->events(), events);
    QCOMPARE(server.requests().size(), sent ? 1 : 0);
    if (sent) {
        const auto fields = fieldMap(server.lastRequest());
        QCOMPARE(fields.value("CMD"), QStringLiteral("Del_Address"));
        // The company is sent for the organisation account as well, though a refresh by such an
        // account carries none.
        QCOMPARE(fields.value("CompanyId"), QStringLiteral("101"));
        QCOMPARE(fields.value("AddressId"), QStringLiteral("1002"));
    }
    // A finished deletion ends with an information message; a cancelled, refused or rejected one
    // ends with the question or an error. Only the former makes the count out of date.
    const bool deleted = events.last().startsWith(QStringLiteral("Информация"));
    QCOMPARE(driver.countText(), deleted ? kHint : QStringLiteral("Всего записей: 3"));
    // The deleted row stays until the next refresh.
    QCOMPARE(driver.table()->rowCount(), 3);
}

void AddressListTest::exports()
{
    form.reset(open(128));
    QVERIFY(form);
    FormDriver driver(form.get());
    QVERIFY(driver.choose(QStringLiteral("comboBox_FilterCompany"), 1));
    QVERIFY(driver.update());
    // With neither a file nor an error as its answer, the table export reports a cancelled export.
    // The call is recorded all the same and is checked below.
    host.tableExportObject()->setProperty("answerFile", QString());
    host.tableExportObject()->setProperty("answerError", QString());
    QVERIFY(driver.exportTable());
    verifyExportedOnce(QStringLiteral("Адреса"), QStringLiteral("Организация: ООО «Водоканал»"), 3);
    // A cancelled export shows nothing.
    QCOMPARE(log->boxes().size(), 0);
}

// The export module is optional. Without it the form still opens and loads, hides its export
// button, and an attempt to export calls nothing.
void AddressListTest::withoutTableExport()
{
    // The map is a local copy, so removing an entry affects this form alone and not the modules
    // the host holds.
    QMap<QString, QPluginLoader*> modules = host.coreModules();
    modules.remove(QStringLiteral("base_tableexport"));
    form.reset(host.openForm(addresses, 128, kCompany, modules));
    QVERIFY(form);
    QVERIFY(!visible(form.get(), "toolButton_ActExcel"));
    FormDriver driver(form.get());
    QVERIFY(driver.update());
    QVERIFY(driver.exportTable());
    QCOMPARE(host.tableExportObject()->property("calls").toList().size(), 0);
}

void AddressListTest::searches()
{
    form.reset(openLoaded(128));
    QVERIFY(form);
    FormDriver driver(form.get());
    // The text occurs in the name of row 2. A hit moves the current cell there and shows no
    // message; a miss shows one.
    QVERIFY(driver.search(QStringLiteral("Северная")));
    QCOMPARE(driver.table()->currentRow(), 2);
    QCOMPARE(log->boxes().size(), 0);
    QVERIFY(driver.search(QStringLiteral("Садовая")));
    QCOMPARE(log->events(), QStringList{"Информация: Текст не найден."});
}

void AddressListTest::copiesTheSelection()
{
    form.reset(openLoaded(128));
    QVERIFY(form);
    form->show();
    QApplication::setActiveWindow(form.get());
    FormDriver driver(form.get());
    // Rows 0 to 1 and columns 1 to 2. The copy joins cells with tabs and rows with line feeds, and
    // no line feed follows the last row.
    driver.table()->setRangeSelected(QTableWidgetSelectionRange(0, 1, 1, 2), true);
    // Cleared so that text left by an earlier test can't make the comparison pass.
    QApplication::clipboard()->clear();
    driver.copy();
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("г. Тула, ул. Ленина, д. 5\t300041\nг. Тула, ул. Мира, д. 12\t300012"));
}

void AddressListTest::longTextShownCutCopiedAndExportedWhole()
{
    // A note of a megabyte: the table measures and paints a readable part of it, and the
    // copy and the export get all of it.
    const QString note = QStringLiteral("Примечание ").repeated(100000);
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"),
                                  tableRule({QJsonObject{{"id", 1001}, {"name", "г. Тула"}, {"note", note}}})));
    form.reset(openLoaded(128));
    QVERIFY(form);
    form->show();
    QApplication::setActiveWindow(form.get());
    FormDriver driver(form.get());
    QTableWidget* table = driver.table();
    // The note is looked up by its full text, which also shows that the item holds it uncut. The
    // result stays -1 when nothing matches, and column 0 is the id, hence the check for a value
    // above 0.
    int noteColumn = -1;
    for (int column = 0; column < table->columnCount(); ++column) {
        if (table->item(0, column) && table->item(0, column)->text() == note)
            noteColumn = column;
    }
    QVERIFY(noteColumn > 0);
    QStyleOptionViewItem option;
    option.initFrom(table);
    // A one-cell table with the default delegate and the shortened text is the yardstick: the
    // list's delegate must ask for the same size for the full note, which holds only if it
    // measures the shortened text.
    QTableWidget shortNote(1, 1);
    shortNote.setItem(0, 0, new QTableWidgetItem(vexa::ShortTextDelegate::shownText(note)));
    QCOMPARE(table->itemDelegate()->sizeHint(option, table->model()->index(0, noteColumn)),
             shortNote.itemDelegate()->sizeHint(option, shortNote.model()->index(0, 0)));
    QVERIFY(table->columnWidth(noteColumn) < 4000);
    // Rendering the form into a pixmap forces the long cell to be painted.
    QVERIFY(!form->grab().isNull());

    table->setRangeSelected(QTableWidgetSelectionRange(0, noteColumn, 0, noteColumn), true);
    QApplication::clipboard()->clear();
    driver.copy();
    QCOMPARE(QApplication::clipboard()->text(), note);
    host.tableExportObject()->setProperty("answerFile", QString());
    host.tableExportObject()->setProperty("answerError", QString());
    QVERIFY(driver.exportTable());
    const QVariantList calls = host.tableExportObject()->property("calls").toList();
    QCOMPARE(calls.size(), 1);
    QVERIFY(calls.first().toMap().value("cells").toList().first().toStringList().contains(note));
}

// The same keys are sent to three targets, because a focused child sees a key before its parents
// do and might keep it.
void AddressListTest::otherKeysReachTheTabs_data()
{
    QTest::addColumn<QString>("focus"); // the widget of the list the keys go to; empty: the Form
    QTest::newRow("the list itself") << QString();
    QTest::newRow("its table") << QStringLiteral("tableWidget_Result");
    QTest::newRow("its search field") << QStringLiteral("lineEdit_ActSearch");
}

// The Form keeps only the Copy key to itself: Ctrl+Tab in a list opened in the main
// window's tabs switches to the next tab, while Ctrl+C copies and stays.
void AddressListTest::otherKeysReachTheTabs()
{
    QFETCH(QString, focus);

    // addTab() makes the tab widget the parent of the list, which is why the list isn't put into
    // the form member: it would then have two owners.
    QTabWidget tabs;
    QWidget* list = openLoaded(128);
    QVERIFY(list);
    tabs.addTab(list, QStringLiteral("Адреса"));
    tabs.addTab(new QWidget, QStringLiteral("Главная"));
    tabs.show();
    // Key shortcuts in Qt depend on the active window, so the tabs must be shown and activated
    // before keys are sent.
    QApplication::setActiveWindow(&tabs);
    QWidget* target = focus.isEmpty() ? list : list->findChild<QWidget*>(focus);
    QVERIFY(target);
    FormDriver(list).table()->setRangeSelected(QTableWidgetSelectionRange(0, 1, 0, 1), true);

    QApplication::clipboard()->clear();
    QTest::keySequence(target, QKeySequence::Copy);
    QCOMPARE(tabs.currentIndex(), 0);
    // The cell text is expected when the keys go to the form. For the table and the search field
    // the check is just that the tab stays.
    if (focus.isEmpty())
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("г. Тула, ул. Ленина, д. 5"));

    // The key must travel up from the target through the form to the tab widget. A form that
    // accepted it would leave the index at 0.
    QTest::keyClick(target, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(tabs.currentIndex(), 1);
}

QTEST_MAIN(AddressListTest)
#include "AddressListTest.moc"
