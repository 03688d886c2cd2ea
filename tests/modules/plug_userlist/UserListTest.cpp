/*
 * Exercises the user list plugin in a test host against prepared server replies: its filters,
 * table, editor, deletion and saved filters. The ListFormBench base holds the host, server, log
 * and current form that the tests share, and init() sets normal replies and blank saved filters
 * before each one. A test opens the form as some account type, works its widgets through
 * FormDriver or by object name, then compares the commands sent and the events logged. Opening
 * loads at most the organisation list; the users arrive on a refresh, so tests that pick a row
 * must load first. Replies have to be installed before the action that asks for them.
 */
#include "testkit/ComboItems.h"
#include "testkit/FormDriver.h"
#include "testkit/ListFormBench.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"

#include "metering/Dictionaries.h"
#include "reply/AccountTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace talvix::test;

using Fields = QMap<QString, QString>;

namespace {

// Organisation accounts opened by open() belong to this one. Both ids match the Get_CompanyList
// reply that init() installs.
const qint64 kCompany = 101;
const qint64 kOtherCompany = 102;
// The logged-in user of PluginHost's forms.
const qint64 kOwnId = 17;
const QString kBusy = QStringLiteral("busy: Запрос таблицы пользователей...");
// The count label shows this instead of a number before the first load, after a filter changes and
// after a load that broke off on a bad row.
const QString kHint = QStringLiteral("<--  Обновите таблицу");

// A null company gives an empty name and a null id. Any other id gets the same organisation name,
// even 102, so tests should tell organisations apart by id. The state defaults to 1.
QJsonObject userRow(qint64 id, const QString& login, int type, const QJsonValue& company, int state = 1)
{
    return {{"id", double(id)},
            {"login", login},
            {"mail", QString(login + QStringLiteral("@talvix.example"))},
            {"phone", "+7 900 000-00-00"},
            {"companyName", company.isNull() ? QString() : QString::fromUtf8("ООО «Водоканал»")},
            {"companyId", company},
            {"userType", type},
            {"status", state},
            {"dateReg", "2019-01-10 09:00:00"},
            {"note", "заметка"},
            {"sessionStatus", "нет"},
            {"sessionLast", "2026-12-01 08:00:00"}};
}

// The users of the sample data: root (1), admin (2), operator (3), vodokanal (129 of 101),
// the logged-in user (130 of 101) and teplo (131 of 102).
QJsonArray sampleUsers()
{
    // Tests address these rows by position, for example row 3 for vodokanal and row 5 for teplo,
    // and rankOnRows cuts its lists in this order. The states differ on purpose of the editor
    // tests: self has 0, teplo 2, the others 1.
    return {userRow(1, "root", 1, QJsonValue::Null),           userRow(2, "admin", 2, QJsonValue::Null),
            userRow(3, "operator", 3, QJsonValue::Null),       userRow(11, "vodokanal", 129, double(kCompany)),
            userRow(kOwnId, "self", 130, double(kCompany), 0), userRow(12, "teplo", 131, double(kOtherCompany), 2)};
}

// What the module sent, without the transport's own fields.
Fields commandFields(const QJsonObject& request)
{
    // Works on a copy of the request's fields. The command name is dropped here because tests
    // compare it separately through commandNames().
    Fields fields = fieldMap(request);
    for (const char* key : {"CMD", "Auth", "ClientVer"})
        fields.remove(QLatin1String(key));
    return fields;
}

// Names come from the function in AccountTypes.h, so a reworded role does not break the tests.
// What they pin is which codes are offered and in what order.
ComboItems roles(const QList<int>& codes)
{
    return codeItems(codes, [](int code) { return talvix::userRoleName(quint16(code)); });
}

// The same idea for account states: the codes and their order are fixed by the test, the wording
// is not.
ComboItems states(const QList<int>& codes)
{
    return codeItems(codes, [](int code) { return talvix::userStateName(quint8(code)); });
}

// Takes the list by value, so the caller's list stays as it was. The added item carries an invalid
// QVariant, which is how "no restriction" differs from a real code such as 0.
ComboItems withAll(ComboItems items)
{
    items.prepend({QStringLiteral("Все"), QVariant()});
    return items;
}

// Finds the login in column 1, or gives -1 when it is absent. Every cell of that column must hold
// an item, since the pointer is used without a check.
int rowOf(const QTableWidget* table, const QString& login)
{
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 1)->text() == login)
            return row;
    return -1;
}

} // namespace

// QObject has to be the first base, as moc requires. Qt Test runs the private slots in the order
// declared here; a slot ending in _data is not a test but supplies the rows of its namesake.
class UserListTest : public QObject, private ListFormBench
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void moduleAnswers();
    void filtersPerAccountType_data();
    void filtersPerAccountType();
    void listRequest_data();
    void listRequest();
    void companyFilterStart_data();
    void companyFilterStart();
    void emptyTickedFilters_data();
    void emptyTickedFilters();
    void fillsTheTable();
    void malformedRows_data();
    void malformedRows();
    void rankOnRows_data();
    void rankOnRows();
    void addsAUser();
    void editsAUser_data();
    void editsAUser();
    void editorShowsStoredEmptyMarkEmpty();
    void editorRefusals_data();
    void editorRefusals();
    void editorTypes_data();
    void editorTypes();
    void editorRefusedByServer();
    void deletes();
    void deletingTheOwnAccountEndsTheClient();
    void rowWithoutStoredIdDoesNothing();
    void textFiltersSaved();

private:
    // Hands over a new form, which the tests put into the bench's `form` with reset().
    QWidget* open(quint16 accountType);
    // True when the refresh ran and brought at least one row.
    bool load(QWidget* form);
    // Runs the editor from the button (Add or Edit) with the user's input; the dialog's
    // result comes back.
    int runEditor(const QString& button, const std::function<void(QDialog*)>& input);

    // Loaded once in initTestCase and used by all tests; each test opens its own forms from it.
    module::Interface* module = nullptr;
};

void UserListTest::initTestCase()
{
    // QVERIFY2 leaves the function on failure, so the module is not loaded into a bench that did
    // not start.
    QVERIFY2(startBench(), qPrintable(benchError()));
    module = host.loadModule(pluginPath(QStringLiteral("plug_userlist")));
    QVERIFY2(module, qPrintable(host.error()));
}

void UserListTest::init()
{
    QVERIFY(beginTest());
    // The order matters: the organisation filter lists "Все" and "Нет" first, so these two become
    // items 2 and 3.
    QVERIFY(server.installFixture(
        QStringLiteral("Get_CompanyList"),
        tableRule({idNameRow(kCompany, "ООО «Водоканал»"), idNameRow(kOtherCompany, "АО «Теплосеть»")})));
    QVERIFY(server.installFixture(QStringLiteral("Get_UsersTable"), tableRule(sampleUsers())));
    // The three changing commands succeed by default; a test of a refusal installs its own rule
    // over one of them.
    for (const char* command : {"Add_User", "Upd_User", "Del_User"})
        QVERIFY(server.installFixture(QLatin1String(command), okRule()));
    // The form writes its filters to the session, as textFiltersSaved shows. Without this
    // blanking, one test's choice would decide the filters of the next.
    for (const char* name : {"comboBox_Company", "comboBox_UserType", "comboBox_Status"})
        host.session()->setValue(QStringLiteral("Form_plug_userlist_") + QLatin1String(name), QString());
    for (const char* name : {"Login", "Mail", "Phone"}) {
        host.session()->setValue(QStringLiteral("Form_plug_userlist_checkBox_") + QLatin1String(name), false);
        host.session()->setValue(QStringLiteral("Form_plug_userlist_lineEdit_") + QLatin1String(name), QString());
    }
}

void UserListTest::cleanup()
{
    // Qt Test calls cleanup() after a failed test as well, so the bench is closed in either case.
    endTest();
}

QWidget* UserListTest::open(quint16 accountType)
{
    // An organisation account needs its organisation, so it gets 101; other types are opened with
    // 0.
    return host.openForm(module, accountType, talvix::isOrganisationAccount(accountType) ? kCompany : 0);
}

bool UserListTest::load(QWidget* opened)
{
    FormDriver driver(opened);
    // update() alone is not enough: emptyTickedFilters and malformedRows show it returning true
    // when the load ended in an error. The row count tells whether users came.
    return driver.update() && driver.table()->rowCount() > 0;
}

int UserListTest::runEditor(const QString& button, const std::function<void(QDialog*)>& input)
{
    // Stays -1 if the dialog never opened, which differs from both Accepted and Rejected.
    int result = -1;
    // The log calls this in place of a user when the dialog comes up: it fills the fields, presses
    // OK and reports what became of the dialog. If OK was refused, the dialog has not been
    // accepted and its result is still 0, Rejected. The function refers to locals of this call, so
    // it serves just the dialog opened by the click below.
    log->setDialogAnswer([&result, &input](QDialog* dialog) {
        input(dialog);
        findWidget<QPushButton>(dialog, QStringLiteral("pushButton_OK"))->click();
        result = dialog->result();
        return result;
    });
    // The click returns after the dialog is done, so `result` is already set on the next line.
    findWidget<QToolButton>(form.get(), button)->click();
    return result;
}

void UserListTest::moduleAnswers()
{
    QCOMPARE(module->name(), QStringLiteral("plug_userlist"));
    QCOMPARE(module->title(), QStringLiteral("Пользователи"));
    QCOMPARE(module->group(), QStringLiteral("Управление"));
    QCOMPARE(module->icon(), QStringLiteral("user-account"));
    QCOMPARE(module->order(), 9);
    QCOMPARE(module->version(), QStringLiteral("1.0.0"));
    QVERIFY(module->showInMenu());
    QVERIFY(!module->showOnToolBar() && !module->showOnHomePage() && !module->singleInstance());
    // Collects the types the module accepts, so that a failure shows the whole list. Of the
    // organisation types 129, 130 and 131 only the first gets in.
    QList<int> allowed;
    for (int type : {0, 1, 2, 4, 128, 129, 130, 131})
        if (module->isAllowed(quint16(type), true))
            allowed << type;
    QCOMPARE(allowed, (QList<int>{1, 2, 4, 128, 129}));
    // The second argument overrides the type: with false even type 1 is refused.
    QVERIFY(!module->isAllowed(1, false));
}

void UserListTest::filtersPerAccountType_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<ComboItems>("companies");
    QTest::addColumn<ComboItems>("types");
    QTest::addColumn<ComboItems>("states");
    // "Все" has no data and means no restriction, while "Нет" has id 0 and means users without an
    // organisation. The qint64 cast gives that 0 the same variant type as the real ids.
    const ComboItems everyCompany = {
        {"Все", QVariant()}, {"Нет", qint64(0)}, {"ООО «Водоканал»", kCompany}, {"АО «Теплосеть»", kOtherCompany}};
    const ComboItems organisationTypes = roles({129, 130, 131});
    // Type 1 is the one account that can filter by type 1; the lists of 2, 3, 4 and 128 start at
    // 2.
    QTest::newRow("1") << 1 << everyCompany << withAll(roles({1, 2, 3, 4, 129, 130, 131}))
                       << withAll(states({1, 2, 0}));
    QTest::newRow("2") << 2 << everyCompany << withAll(roles({2, 3, 4, 129, 130, 131})) << withAll(states({1, 2, 0}));
    QTest::newRow("3") << 3 << everyCompany << withAll(roles({2, 3, 4, 129, 130, 131})) << withAll(states({1, 2, 0}));
    QTest::newRow("4") << 4 << everyCompany << withAll(roles({2, 3, 4, 129, 130, 131})) << withAll(states({1, 2, 0}));
    // mid(1) drops "Все": this account must choose "Нет" or a particular organisation.
    QTest::newRow("128") << 128 << everyCompany.mid(1) << withAll(roles({2, 3, 4, 129, 130, 131}))
                         << withAll(states({1, 2, 0}));
    // An organisation account sees its own organisation as the single item, has just the
    // organisation types to choose from, and is not offered state 0.
    QTest::newRow("129") << 129 << ComboItems{{"Водоканал", kCompany}} << withAll(organisationTypes)
                         << withAll(states({1, 2}));
}

void UserListTest::filtersPerAccountType()
{
    QFETCH(int, accountType);
    QFETCH(ComboItems, companies);
    QFETCH(ComboItems, types);
    QFETCH(ComboItems, states);

    // The user and organisation are built by hand instead of through open() so that the
    // organisation can have a name. "Водоканал" differs from the server's "ООО «Водоканал»", which
    // shows that the item comes from the account's own data and not from a request.
    UserInfo user = PluginHost::formUser(quint16(accountType));
    CompanyInfo company;
    if (accountType == 129) {
        company.companyId = kCompany;
        company.companyName = QStringLiteral("Водоканал");
    }
    form.reset(host.openForm(module, user, company));
    QVERIFY(form);
    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")), QStringList());
    FormDriver driver(form.get());
    QCOMPARE(comboItems(driver.filter(QStringLiteral("comboBox_Company"))), companies);
    QCOMPARE(comboItems(driver.filter(QStringLiteral("comboBox_UserType"))), types);
    QCOMPARE(comboItems(driver.filter(QStringLiteral("comboBox_Status"))), states);
    // Column 0 holds the user id. Among the types tried it is hidden for 129 alone; 128 is not
    // above the limit and still shows it.
    QCOMPARE(driver.table()->isColumnHidden(0), accountType > 128);
    QCOMPARE(driver.table()->columnCount(), 11);
    // isHidden() tells whether the button itself was hidden, and so does not depend on the form
    // being on screen.
    for (const char* name : {"toolButton_NavAdd", "toolButton_NavEdit", "toolButton_NavDel"})
        QVERIFY(!findWidget<QToolButton>(form.get(), QLatin1String(name))->isHidden());
    // Adding needs no selected row, so the button works before the first load.
    QVERIFY(findWidget<QToolButton>(form.get(), QStringLiteral("toolButton_NavAdd"))->isEnabled());
    QCOMPARE(driver.countText(), kHint);
    // The one request is for the organisation list. An organisation account has no need of it and
    // opens without sending anything.
    QCOMPARE(server.requests().size(), accountType == 129 ? 0 : 1);
}

void UserListTest::listRequest_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<QVariantMap>("choices"); // combo box → item index, line edit → text
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<Fields>("fields");
    // Item 0 is "Все", and its empty data leaves CompanyId out of the request altogether.
    QTest::newRow("all, nothing ticked") << 1 << QVariantMap{{"comboBox_Company", 0}} << QStringList() << Fields();
    // Item 1 is "Нет", which is sent as an explicit 0, so the field is present here.
    QTest::newRow("none of the organisations")
        << 1 << QVariantMap{{"comboBox_Company", 1}} << QStringList() << Fields{{"CompanyId", "0"}};
    // Organisation item 3 is 102, after "Все", "Нет" and 101. Type item 1 is 2, the first code
    // after "Все" for this account. State item 3 is 0, because the states are listed as 1, 2, 0.
    QTest::newRow("organisation, type and state")
        << 2 << QVariantMap{{"comboBox_Company", 3}, {"comboBox_UserType", 1}, {"comboBox_Status", 3}} << QStringList()
        << Fields{{"CompanyId", "102"}, {"UserType", "2"}, {"Status", "0"}};
    // The leading space of " ad" goes out as typed; the filters are not trimmed, unlike the
    // editor's login. CompanyId 0 appears because the untouched organisation filter stands at
    // "Нет".
    QTest::newRow("text filters as typed")
        << 1 << QVariantMap{{"lineEdit_Login", " ad"}, {"lineEdit_Mail", "@talvix"}, {"lineEdit_Phone", "900"}}
        << QStringList{"Login", "Mail", "Phone"}
        << Fields{{"CompanyId", "0"}, {"Login", " ad"}, {"Mail", "@talvix"}, {"Phone", "900"}};
    // Text in a filter counts only with its box ticked; otherwise the field is left out.
    QTest::newRow("text without its tick")
        << 1 << QVariantMap{{"lineEdit_Login", "ad"}} << QStringList() << Fields{{"CompanyId", "0"}};
    // The form's own organisation is sent though no organisation was chosen. Type item 2 is 130,
    // after "Все" and 129.
    QTest::newRow("organisation's own always") << 129 << QVariantMap{{"comboBox_UserType", 2}} << QStringList()
                                               << Fields{{"CompanyId", "101"}, {"UserType", "130"}};
}

void UserListTest::listRequest()
{
    QFETCH(int, accountType);
    QFETCH(QVariantMap, choices);
    QFETCH(QStringList, ticked);
    QFETCH(Fields, fields);

    form.reset(open(quint16(accountType)));
    QVERIFY(form);
    FormDriver driver(form.get());
    for (const QString& name : ticked)
        findWidget<QCheckBox>(form.get(), QStringLiteral("checkBox_") + name)->setChecked(true);
    // setText() also works on a disabled field, which the row with text but no tick relies on.
    for (auto choice = choices.cbegin(); choice != choices.cend(); ++choice) {
        if (choice.key().startsWith(QLatin1String("comboBox")))
            QVERIFY(driver.choose(choice.key(), choice.value().toInt()));
        else
            findWidget<QLineEdit>(form.get(), choice.key())->setText(choice.value().toString());
    }
    // Clears the request for the organisation list made by opening, so that the refresh must
    // account for everything recorded from here on.
    QVERIFY(server.reset());
    QVERIFY(server.installFixture(QStringLiteral("Get_UsersTable"), tableRule(sampleUsers())));
    log->clear();
    QVERIFY(driver.update());
    QCOMPARE(log->events(), (QStringList{kBusy, "hide"}));
    QCOMPARE(commandNames(server.requests()), QStringList{"Get_UsersTable"});
    // The full map is compared, so a filter that should have been left out fails the test as
    // surely as a wrong value.
    QCOMPARE(commandFields(server.lastRequest()), fields);
}

void UserListTest::companyFilterStart_data()
{
    QTest::addColumn<QString>("saved"); // the saved text of the organisation filter
    QTest::addColumn<QString>("current");
    QTest::addColumn<Fields>("fields");
    // The filler's first item stays current under "Все": the first refresh names no
    // organisation, with CompanyId 0.
    QTest::newRow("nothing saved") << QString() << "Нет" << Fields{{"CompanyId", "0"}};
    QTest::newRow("saved all") << "Все"
                               << "Все" << Fields();
    // The filter is saved by its text, not its id: the name is looked up among the items and gives
    // 102 in the request.
    QTest::newRow("saved organisation") << "АО «Теплосеть»"
                                        << "АО «Теплосеть»" << Fields{{"CompanyId", "102"}};
}

void UserListTest::companyFilterStart()
{
    QFETCH(QString, saved);
    QFETCH(QString, current);
    QFETCH(Fields, fields);

    // Must come before open(), which reads it, and after init(), which blanks it.
    host.session()->setValue(QStringLiteral("Form_plug_userlist_comboBox_Company"), saved);
    form.reset(open(1));
    QVERIFY(form);
    FormDriver driver(form.get());
    QCOMPARE(driver.filter(QStringLiteral("comboBox_Company"))->currentText(), current);
    QVERIFY(driver.update());
    QCOMPARE(commandFields(server.lastRequest()), fields);
    // Opening wrote nothing back.
    QCOMPARE(host.session()->value(QStringLiteral("Form_plug_userlist_comboBox_Company"), QString()).toString(), saved);
}

void UserListTest::emptyTickedFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("message");
    // The message names the field by its label on the form, which differs from the widget name
    // used to tick it.
    QTest::newRow("login") << QStringLiteral("Login") << QStringLiteral("Поле 'Логин' не заполнено.");
    QTest::newRow("e-mail") << QStringLiteral("Mail") << QStringLiteral("Поле 'E-Mail' не заполнено.");
    QTest::newRow("phone") << QStringLiteral("Phone") << QStringLiteral("Поле 'Телефон' не заполнено.");
}

void UserListTest::emptyTickedFilters()
{
    QFETCH(QString, filter);
    QFETCH(QString, message);

    form.reset(open(1));
    QVERIFY(form);
    // The text field is empty because init() saved an empty text, so the tick alone creates the
    // error.
    findWidget<QCheckBox>(form.get(), QStringLiteral("checkBox_") + filter)->setChecked(true);
    QVERIFY(server.reset());
    log->clear();
    FormDriver driver(form.get());
    // update() is true although the load was refused; the refusal shows in the events, the missing
    // request and the empty table.
    QVERIFY(driver.update());
    // As in every list, the error box comes once the busy text has gone.
    QCOMPARE(log->events(), (QStringList{kBusy, "hide", QStringLiteral("Ошибка: ") + message}));
    QCOMPARE(server.requests().size(), 0);
    QCOMPARE(driver.table()->rowCount(), 0);
}

void UserListTest::fillsTheTable()
{
    form.reset(open(1));
    QVERIFY(form);
    FormDriver driver(form.get());
    QVERIFY(driver.update());
    QCOMPARE(driver.countText(), QStringLiteral("Всего записей: 6"));
    // The role in the list is a literal that replaceInStrings swaps for the current name of role
    // 1, so only the position of the text is fixed here. The empty fifth cell is the organisation
    // of a user who has none.
    QCOMPARE(driver.rowTexts(0),
             (QStringList{"1", "root", "root@talvix.example", "+7 900 000-00-00", "", "Администратор системы",
                          talvix::userStateName(1), "2019-01-10 09:00:00", "заметка", "нет", "2026-12-01 08:00:00"})
                 .replaceInStrings(QStringLiteral("Администратор системы"), talvix::userRoleName(1)));
    QTableWidget* table = driver.table();
    // The cells show names but keep the codes under Qt::UserRole: organisation in column 4, type
    // in 5, state in 6. A user without an organisation has an invalid variant there, not 0.
    QCOMPARE(table->item(0, 4)->data(Qt::UserRole), QVariant());
    QCOMPARE(table->item(3, 4)->data(Qt::UserRole).toLongLong(), kCompany);
    QCOMPARE(table->item(3, 5)->data(Qt::UserRole).toInt(), 129);
    QCOMPARE(table->item(5, 6)->data(Qt::UserRole).toInt(), 2);
    QCOMPARE(table->item(1, 0)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(table->item(1, 6)->textAlignment(), int(Qt::AlignCenter));
    // Shading falls on the second row, counted from the top.
    QCOMPARE(table->item(1, 1)->background().color(), QColor(240, 240, 240));
    QCOMPARE(table->horizontalHeaderItem(7)->text(), QStringLiteral("Дата\nрегистрации"));
    QVERIFY(!(table->item(1, 1)->flags() & Qt::ItemIsEditable));

    // A second load replaces the first. No rows is a valid answer, so the label says 0 instead of
    // the hint; Add stays available, while Edit goes off with nothing to select.
    QVERIFY(server.installFixture(QStringLiteral("Get_UsersTable"), tableRule({})));
    QVERIFY(driver.update());
    QCOMPARE(driver.countText(), QStringLiteral("Всего записей: 0"));
    QVERIFY(findWidget<QToolButton>(form.get(), QStringLiteral("toolButton_NavAdd"))->isEnabled());
    QVERIFY(!findWidget<QToolButton>(form.get(), QStringLiteral("toolButton_NavEdit"))->isEnabled());
}

void UserListTest::malformedRows_data()
{
    QTest::addColumn<QJsonValue>("second");
    QTest::addColumn<QString>("message");
    // 65538 is 65536 + 2. Cut to 16 bits it would pass as type 2, so the value has to be checked
    // before it is narrowed.
    QJsonObject wideType = userRow(5, "wide", 65538, QJsonValue::Null);
    QJsonObject badCompany = userRow(5, "bad", 129, QStringLiteral("сто"));
    QTest::newRow("not an object") << QJsonValue(3) << "Неверный формат данных";
    QTest::newRow("type beyond 16 bits") << QJsonValue(wideType) << "Неверный формат данных";
    QTest::newRow("organisation id of letters") << QJsonValue(badCompany) << "Неверный формат данных";
    // A bad id is reported with its place, counting records from 1; the other three cases give the
    // general message.
    QTest::newRow("id of letters") << QJsonValue(QJsonObject{{"id", "abc"}})
                                   << "Неверный формат данных: строка 2, поле id.";
}

void UserListTest::malformedRows()
{
    QFETCH(QJsonValue, second);
    QFETCH(QString, message);

    const QJsonArray users = sampleUsers();
    // The bad record stands between two good ones to show where filling stops: the first row is
    // kept, and the good third one is not added.
    QVERIFY(server.installFixture(QStringLiteral("Get_UsersTable"), tableRule({users.at(0), second, users.at(1)})));
    form.reset(open(1));
    QVERIFY(form);
    log->clear();
    FormDriver driver(form.get());
    QVERIFY(driver.update());
    QCOMPARE(log->events(), (QStringList{kBusy, "hide", QStringLiteral("Ошибка: ") + message}));
    QCOMPARE(driver.table()->rowCount(), 1);
    // The load did not finish, so the label keeps the hint and does not claim one record.
    QCOMPARE(driver.countText(), kHint);
}

void UserListTest::rankOnRows_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<QStringList>("managed"); // the logins whose row enables Edit and Delete
    const QStringList all = {"root", "admin", "operator", "vodokanal", "self", "teplo"};
    // A smaller number among 1 to 4 ranks higher. An account manages its own level and those
    // below: type 2 loses only root, type 3 root and admin, type 4 the first three.
    QTest::newRow("1") << 1 << all;
    QTest::newRow("2") << 2 << QStringList(all.mid(1));
    QTest::newRow("3") << 3 << QStringList(all.mid(2));
    QTest::newRow("4") << 4 << QStringList(all.mid(3));
    // Of the organisation users it manages the two of its own organisation, 101. The reply also
    // lists teplo of 102, whose row stays locked.
    QTest::newRow("129") << 129 << QStringList{"vodokanal", "self"};
}

void UserListTest::rankOnRows()
{
    QFETCH(int, accountType);
    QFETCH(QStringList, managed);

    form.reset(open(quint16(accountType)));
    QVERIFY(form);
    QVERIFY(load(form.get()));
    FormDriver driver(form.get());
    auto* edit = findWidget<QToolButton>(form.get(), QStringLiteral("toolButton_NavEdit"));
    auto* remove = findWidget<QToolButton>(form.get(), QStringLiteral("toolButton_NavDel"));
    QStringList enabled;
    // Moving the current cell makes the form set its buttons again. Edit and Delete must agree on
    // every row, so one list of logins covers both.
    for (int row = 0; row < driver.table()->rowCount(); ++row) {
        driver.table()->setCurrentCell(row, 1);
        QCOMPARE(edit->isEnabled(), remove->isEnabled());
        if (edit->isEnabled())
            enabled << driver.table()->item(row, 1)->text();
    }
    QCOMPARE(enabled, managed);

    // Even when the button is pressed anyway, an outranking account is refused.
    driver.table()->setCurrentCell(0, 1);
    // Row 0 is root. The account that may manage root has nothing to be refused, so the rest of
    // the test is for the others.
    if (managed.contains(QStringLiteral("root")))
        return;
    QVERIFY(server.reset());
    log->clear();
    // click() does nothing on a disabled button, so it is enabled by force. This proves that the
    // handlers check the rank themselves and do not rely on the button's state.
    edit->setEnabled(true);
    edit->click();
    remove->setEnabled(true);
    remove->click();
    QCOMPARE(log->events(),
             (QStringList{QStringLiteral("Ошибка: Недостаточно прав для изменения этой учетной записи."),
                          QStringLiteral("Ошибка: Недостаточно прав для изменения этой учетной записи.")}));
    // Both attempts end on the client, before any command and before the deletion question.
    QCOMPARE(server.requests().size(), 0);
}

void UserListTest::addsAUser()
{
    form.reset(open(2));
    QVERIFY(form);
    QVERIFY(server.reset());
    // The editor asks for the organisations again when it opens, apart from the request made by
    // the form.
    QVERIFY(
        server.installFixture(QStringLiteral("Get_CompanyList"), tableRule({idNameRow(kCompany, "ООО «Водоканал»")})));
    QVERIFY(server.installFixture(QStringLiteral("Add_User"), okRule()));
    QVERIFY(server.installFixture(QStringLiteral("Get_UsersTable"), tableRule(sampleUsers())));
    log->clear();
    const int result = runEditor(QStringLiteral("toolButton_NavAdd"), [](QDialog* dialog) {
        QCOMPARE(findWidget<QLabel>(dialog, QStringLiteral("label_Title"))->text(),
                 QStringLiteral("Новый пользователь"));
        auto* password = findWidget<QCheckBox>(dialog, QStringLiteral("checkBox_Password"));
        // A new account must have a password, so the box is ticked and cannot be unticked. For an
        // existing user it starts unticked and can be changed.
        QVERIFY(password->isChecked() && !password->isEnabled());
        QVERIFY(findWidget<QCheckBox>(dialog, QStringLiteral("checkBox_Status"))->isChecked());
        // The blanks around the login and the note are dropped before sending, as the expected
        // fields below show.
        findWidget<QLineEdit>(dialog, QStringLiteral("lineEdit_Login"))->setText(QStringLiteral("  newcomer "));
        findWidget<QLineEdit>(dialog, QStringLiteral("lineEdit_Note"))->setText(QStringLiteral(" слесарь "));
        // Item 1 is organisation 101. The editor's type list has no "Все", so for account type 2
        // its items start 2, 3, and item 1 is type 3.
        findWidget<QComboBox>(dialog, QStringLiteral("comboBox_Company"))->setCurrentIndex(1);
        findWidget<QComboBox>(dialog, QStringLiteral("comboBox_UserType"))->setCurrentIndex(1);
        // The trailing space differs between the two entries. Both are trimmed before they are
        // compared, so they match and "secret123" is sent.
        findWidget<QLineEdit>(dialog, QStringLiteral("lineEdit_Pas1"))->setText(QStringLiteral("secret123 "));
        findWidget<QLineEdit>(dialog, QStringLiteral("lineEdit_Pas2"))->setText(QStringLiteral("secret123"));
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // After a successful save and its message, the form reloads the list by itself.
    QCOMPARE(log->events(), (QStringList{"busy: Редактор пользователя", "hide", "dialog: Редактор пользователя",
                                         "busy: Сохранение данных пользователя...", "hide",
                                         "Информация: Данные пользователя успешно сохранены.", kBusy, "hide"}));
    QCOMPARE(commandNames(server.requests()), (QStringList{"Get_CompanyList", "Add_User", "Get_UsersTable"}));
    // An empty e-mail and phone are still sent, as empty fields. Status 1 comes from the box that
    // is ticked by default.
    QCOMPARE(commandFields(server.requests().at(1)), (Fields{{"Login", "newcomer"},
                                                             {"Mail", ""},
                                                             {"Phone", ""},
                                                             {"Note", "слесарь"},
                                                             {"CompanyId", "101"},
                                                             {"UserType", "3"},
                                                             {"Status", "1"},
                                                             {"Pas", "secret123"}}));
}

void UserListTest::editsAUser_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("newPassword");
    QTest::addColumn<bool>("untickState");
    QTest::addColumn<Fields>("fields");
    // The tick of the state box means 1. No "Pas" is expected, although the test types a password
    // in every row.
    QTest::newRow("kept as it was")
        << "operator" << false << false
        << Fields{{"UserId", "3"}, {"Login", "operator"}, {"CompanyId", "0"}, {"UserType", "3"}, {"Status", "1"}};
    // Removing the tick sends 2, not 0. The password goes out because its box is ticked in this
    // case.
    QTest::newRow("switched off, new password")
        << "operator" << true << true << Fields{{"UserId", "3"},   {"Login", "operator"}, {"CompanyId", "0"},
                                                {"UserType", "3"}, {"Status", "2"},       {"Pas", "password8"}};
    // State 0 must survive an edit that does not touch the box; writing 2 here would turn an
    // account that was never activated into one switched off.
    QTest::newRow("never activated stays so")
        << "self" << false << false
        << Fields{{"UserId", "17"}, {"Login", "self"}, {"CompanyId", "101"}, {"UserType", "130"}, {"Status", "0"}};
    QTest::newRow("switched off stays so")
        << "teplo" << false << false
        << Fields{{"UserId", "12"}, {"Login", "teplo"}, {"CompanyId", "102"}, {"UserType", "131"}, {"Status", "2"}};
}

void UserListTest::editsAUser()
{
    QFETCH(QString, login);
    QFETCH(bool, newPassword);
    QFETCH(bool, untickState);
    QFETCH(Fields, fields);

    form.reset(open(2));
    QVERIFY(form);
    // The editor takes the user from the current row, so the table has to be filled and a row
    // chosen before the click.
    QVERIFY(load(form.get()));
    FormDriver driver(form.get());
    driver.table()->setCurrentCell(rowOf(driver.table(), login), 1);
    QVERIFY(server.reset());
    QVERIFY(server.installFixture(
        QStringLiteral("Get_CompanyList"),
        tableRule({idNameRow(kCompany, "ООО «Водоканал»"), idNameRow(kOtherCompany, "АО «Теплосеть»")})));
    QVERIFY(server.installFixture(QStringLiteral("Upd_User"), okRule()));
    const int result = runEditor(QStringLiteral("toolButton_NavEdit"), [&](QDialog* dialog) {
        QCOMPARE(findWidget<QLabel>(dialog, QStringLiteral("label_Title"))->text(),
                 QStringLiteral("Редактирование пользователя"));
        auto* password = findWidget<QCheckBox>(dialog, QStringLiteral("checkBox_Password"));
        QVERIFY(!password->isChecked() && password->isEnabled());
        // Typed passwords go only with the tick.
        findWidget<QLineEdit>(dialog, QStringLiteral("lineEdit_Pas1"))->setText(QStringLiteral("password8"));
        // The trailing space is trimmed, so the two entries count as equal when the box is ticked.
        findWidget<QLineEdit>(dialog, QStringLiteral("lineEdit_Pas2"))->setText(QStringLiteral("password8 "));
        password->setChecked(newPassword);
        if (untickState)
            findWidget<QCheckBox>(dialog, QStringLiteral("checkBox_Status"))->setChecked(false);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // Only the first two commands are compared, so whatever the form requests after saving does
    // not matter to this test.
    QCOMPARE(commandNames(server.requests()).mid(0, 2), (QStringList{"Get_CompanyList", "Upd_User"}));
    Fields sent = commandFields(server.requests().at(1));
    // The untouched texts of the row come back unchanged. They are checked here and then removed,
    // which keeps them out of each data row.
    QCOMPARE(sent.value("Mail"), login + "@talvix.example");
    QCOMPARE(sent.value("Note"), QStringLiteral("заметка"));
    for (const char* key : {"Mail", "Phone", "Note"})
        sent.remove(QLatin1String(key));
    QCOMPARE(sent, fields);
}

void UserListTest::editorShowsStoredEmptyMarkEmpty()
{
    // What the own-account form saves for an empty e-mail and phone.
    QJsonObject user = userRow(5, "nomail", 3, QJsonValue::Null);
    // The stored text is the word "NULL", not a JSON null. The editor must show it as an empty
    // field.
    user.insert("mail", "NULL");
    user.insert("phone", "NULL");
    QVERIFY(server.installFixture(QStringLiteral("Get_UsersTable"), tableRule({user})));
    form.reset(open(2));
    QVERIFY(form);
    QVERIFY(load(form.get()));
    FormDriver(form.get()).table()->setCurrentCell(0, 1);
    QVERIFY(server.reset());
    QVERIFY(server.installFixture(QStringLiteral("Get_CompanyList"), tableRule({idNameRow(kCompany, "Водоканал")})));
    QVERIFY(server.installFixture(QStringLiteral("Upd_User"), okRule()));
    QStringList shown;
    const int result = runEditor(QStringLiteral("toolButton_NavEdit"), [&shown](QDialog* dialog) {
        for (const char* name : {"lineEdit_Mail", "lineEdit_Phone"})
            shown << findWidget<QLineEdit>(dialog, QLatin1String(name))->text();
    });
    QCOMPARE(shown, (QStringList{QString(), QString()}));
    QCOMPARE(result, int(QDialog::Accepted));
    // Request 0 is the organisation list and request 1 the update. Saving without a change sends
    // empty strings, so the mark is not written back.
    const Fields sent = commandFields(server.requests().at(1));
    QCOMPARE(sent.value("Mail"), QString());
    QCOMPARE(sent.value("Phone"), QString());
}

void UserListTest::editorRefusals_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("mail");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("message");
    const QString loginRule = QStringLiteral("Некорректный логин.\nЛогин должен быть длиной от 3 до 40 "
                                             "символов.\nРазрешены латинские символы, цифры, а также "
                                             "символы '_', '-', '.',\nно первым должен быть буквенный символ.");
    // Shortens the rows below. Each row breaks one rule and keeps the other fields acceptable, so
    // the expected message can come from that rule alone.
    const auto refusal = [](const char* name, const QString& login, const QString& mail, const QString& password,
                            const QString& repeated, const QString& message) {
        QTest::newRow(name) << login << mail << password << repeated << message;
    };
    refusal("blank login", "   ", "", "password8", "password8", "Не указан логин пользователя.");
    refusal("login of two", "ab", "", "password8", "password8", loginRule);
    refusal("login with a digit first", "1abc", "", "password8", "password8", loginRule);
    refusal("e-mail without a dot", "newcomer", "a@bcde", "password8", "password8", "Некорректный адрес E-Mail.");
    // Two spaces count as no password, since the entry is trimmed first.
    refusal("no password", "newcomer", "", "  ", "", "Не указан пароль.");
    // Nine characters are typed, but trimming leaves the seven of "abcdefg", one short of the
    // minimum of 8. The length is taken after trimming.
    refusal("seven characters", "newcomer", "", " abcdefg ", " abcdefg ",
            "Длина пароля не может быть меньше 8 символов.");
    refusal("repetition differs", "newcomer", "", "password8", "password9", "Пароль и повтор пароля не совпадают.");
}

void UserListTest::editorRefusals()
{
    QFETCH(QString, login);
    QFETCH(QString, mail);
    QFETCH(QString, password);
    QFETCH(QString, repeated);
    QFETCH(QString, message);

    form.reset(open(1));
    QVERIFY(form);
    QVERIFY(server.reset());
    QVERIFY(
        server.installFixture(QStringLiteral("Get_CompanyList"), tableRule({idNameRow(kCompany, "ООО «Водоканал»")})));
    log->clear();
    // The account type, organisation and state keep their defaults, which are acceptable, so they
    // add no message of their own.
    const int result = runEditor(QStringLiteral("toolButton_NavAdd"), [&](QDialog* dialog) {
        findWidget<QLineEdit>(dialog, QStringLiteral("lineEdit_Login"))->setText(login);
        findWidget<QLineEdit>(dialog, QStringLiteral("lineEdit_Mail"))->setText(mail);
        findWidget<QLineEdit>(dialog, QStringLiteral("lineEdit_Pas1"))->setText(password);
        findWidget<QLineEdit>(dialog, QStringLiteral("lineEdit_Pas2"))->setText(repeated);
    });
    QVERIFY(result != int(QDialog::Accepted));
    // Exactly one error is expected: the editor stops at the first rule that fails.
    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")), QStringList{QStringLiteral("Ошибка: ") + message});
    // The organisation list is the sole request, so the refusal happens in the client and Add_User
    // is not sent.
    QCOMPARE(commandNames(server.requests()), QStringList{"Get_CompanyList"});
}

void UserListTest::editorTypes_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<QString>("login"); // the edited row; empty: a new user
    QTest::addColumn<ComboItems>("types");
    QTest::addColumn<int>("chosen");
    // A new user starts with the type of the account that creates it, here 1, and the list offers
    // nothing that ranks above that account.
    QTest::newRow("1, new") << 1 << "" << roles({1, 2, 3, 4, 129, 130, 131}) << 1;
    QTest::newRow("2, new") << 2 << "" << roles({2, 3, 4, 129, 130, 131}) << 2;
    // The editor is stricter than the filter: type 3 can filter by 2, but may not give it to
    // anyone. For an existing user the stored type is the chosen one.
    QTest::newRow("3 edits the operator") << 3 << "operator" << roles({3, 4, 129, 130, 131}) << 3;
    QTest::newRow("4, new") << 4 << "" << roles({4, 129, 130, 131}) << 4;
    // The row's own 130 is chosen, not the editing account's 129.
    QTest::newRow("129 edits its own 130") << 129 << "self" << roles({129, 130, 131}) << 130;
}

void UserListTest::editorTypes()
{
    QFETCH(int, accountType);
    QFETCH(QString, login);
    QFETCH(ComboItems, types);
    QFETCH(int, chosen);

    form.reset(open(quint16(accountType)));
    QVERIFY(form);
    QVERIFY(load(form.get()));
    FormDriver driver(form.get());
    if (!login.isEmpty())
        driver.table()->setCurrentCell(rowOf(driver.table(), login), 1);
    ComboItems offered;
    int current = 0;
    // This sets its own handler instead of using runEditor(), because the dialog has only to be
    // read. Answering Rejected closes it without a save.
    log->setDialogAnswer([&](QDialog* dialog) {
        auto* box = findWidget<QComboBox>(dialog, QStringLiteral("comboBox_UserType"));
        offered = comboItems(box);
        current = box->currentData().toInt();
        return int(QDialog::Rejected);
    });
    // An empty login means a new user, so no row was selected above and Add is pressed; otherwise
    // Edit opens the chosen row.
    findWidget<QToolButton>(form.get(), login.isEmpty() ? QStringLiteral("toolButton_NavAdd")
                                                        : QStringLiteral("toolButton_NavEdit"))
        ->click();
    QCOMPARE(offered, types);
    QCOMPARE(current, chosen);
}

void UserListTest::editorRefusedByServer()
{
    form.reset(open(1));
    QVERIFY(form);
    // Replaces the success rule from init(). The input is valid for the client, so the refusal can
    // come from the server alone.
    QVERIFY(server.installFixture(QStringLiteral("Add_User"), refusedRule(QStringLiteral("OK"), 7, "Логин занят")));
    QString kept;
    const int result = runEditor(QStringLiteral("toolButton_NavAdd"), [&kept](QDialog* dialog) {
        findWidget<QLineEdit>(dialog, QStringLiteral("lineEdit_Login"))->setText(QStringLiteral("root"));
        findWidget<QLineEdit>(dialog, QStringLiteral("lineEdit_Pas1"))->setText(QStringLiteral("password8"));
        findWidget<QLineEdit>(dialog, QStringLiteral("lineEdit_Pas2"))->setText(QStringLiteral("password8"));
        // Set at the end of the input, so the last check confirms that the handler ran to its end.
        kept = QStringLiteral("typed");
    });
    QVERIFY(result != int(QDialog::Accepted));
    const QStringList errors = log->eventsOf(QStringLiteral("Ошибка"));
    QCOMPARE(errors.size(), 1);
    // Only the server's own words are looked for; the text around them is left open.
    QVERIFY2(errors.first().contains(QStringLiteral("Логин занят")), qPrintable(errors.first()));
    // The last three events are the busy text, its hiding and the error. Taking two of them from
    // size - 3 checks that the window is gone before the error box appears.
    QCOMPARE(log->events().mid(log->events().size() - 3, 2),
             (QStringList{"busy: Сохранение данных пользователя...", "hide"}));
    // Nothing was saved, so the list is not reloaded.
    QVERIFY(!commandNames(server.requests()).contains(QStringLiteral("Get_UsersTable")));
    QCOMPARE(kept, QStringLiteral("typed"));
}

void UserListTest::deletes()
{
    form.reset(open(1));
    QVERIFY(form);
    QVERIFY(load(form.get()));
    FormDriver driver(form.get());
    driver.table()->setCurrentCell(rowOf(driver.table(), QStringLiteral("teplo")), 1);

    // First pass: the question is declined. It must be the last event, with no busy text after it
    // and nothing sent.
    log->answerBoxesWith(QStringLiteral("Отмена"));
    QVERIFY(server.reset());
    QVERIFY(driver.click(QStringLiteral("toolButton_NavDel")));
    QCOMPARE(log->events().last(), QStringLiteral("Подтверждение: Удалить пользователя <teplo>?"));
    QCOMPARE(server.requests().size(), 0);

    // Second pass: the same row, now confirmed. The row is still selected because declining
    // changed nothing.
    log->answerBoxesWith(QStringLiteral("Да"));
    log->clear();
    QVERIFY(server.installFixture(QStringLiteral("Del_User"), okRule()));
    QVERIFY(server.installFixture(QStringLiteral("Get_UsersTable"), tableRule(sampleUsers())));
    QVERIFY(driver.click(QStringLiteral("toolButton_NavDel")));
    // The success message comes before the reload, and the reload follows without a click from the
    // user.
    QCOMPARE(log->events(), (QStringList{"Подтверждение: Удалить пользователя <teplo>?", "busy: Удаление пользователя",
                                         "hide", "Информация: Данные удалены.", kBusy, "hide"}));
    QCOMPARE(commandNames(server.requests()), (QStringList{"Del_User", "Get_UsersTable"}));
    // 12 is teplo's id, taken from the selected row.
    QCOMPARE(fieldMap(server.requests().first()).value("UserId"), QStringLiteral("12"));

    QVERIFY(server.reset());
    QVERIFY(server.installFixture(QStringLiteral("Del_User"), refusedRule(QStringLiteral("OK"), 7, "Нельзя")));
    // Third pass: the server refuses. The reload filled the table anew, so the row is looked up
    // and selected again.
    driver.table()->setCurrentCell(rowOf(driver.table(), QStringLiteral("teplo")), 1);
    log->clear();
    QVERIFY(driver.click(QStringLiteral("toolButton_NavDel")));
    QCOMPARE(log->events().mid(0, 3),
             (QStringList{"Подтверждение: Удалить пользователя <teplo>?", "busy: Удаление пользователя", "hide"}));
    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")).size(), 1);
    // After a refusal the list is left alone: one command, no reload.
    QCOMPARE(commandNames(server.requests()), QStringList{"Del_User"});
}

void UserListTest::deletingTheOwnAccountEndsTheClient()
{
    form.reset(open(129));
    QVERIFY(form);
    QVERIFY(load(form.get()));
    FormDriver driver(form.get());
    // This row has id 17, the logged-in user's. Its type is 130 while the form runs as 129, so the
    // type does not give the match away.
    driver.table()->setCurrentCell(rowOf(driver.table(), QStringLiteral("self")), 1);
    log->answerBoxesWith(QStringLiteral("Да"));
    log->clear();
    QVERIFY(server.reset());
    QVERIFY(server.installFixture(QStringLiteral("Del_User"), okRule()));
    QVERIFY(driver.click(QStringLiteral("toolButton_NavDel")));
    // The usual success message is followed by a second one and then "quit". There is no busy text
    // for a reload, as the client ends instead.
    QCOMPARE(log->events(),
             (QStringList{"Подтверждение: Удалить пользователя <self>?", "busy: Удаление пользователя", "hide",
                          "Информация: Данные удалены.", "Внимание: Пользователь самоликвидировался!", "quit"}));
    QCOMPARE(commandNames(server.requests()), QStringList{"Del_User"});
    QCOMPARE(fieldMap(server.lastRequest()).value("UserId"), QString::number(kOwnId));
}

void UserListTest::rowWithoutStoredIdDoesNothing()
{
    // The second record has id 0, which counts as no stored id. It also lacks most other fields,
    // and the table still takes it as a row.
    QVERIFY(server.installFixture(
        QStringLiteral("Get_UsersTable"),
        tableRule({sampleUsers().at(1), QJsonObject{{"id", 0}, {"login", "draft"}, {"userType", 3}}})));
    form.reset(open(1));
    QVERIFY(form);
    // The argument is the row's index: admin is row 0 and the draft row 1.
    verifyIdlessRowInert(1);
}

void UserListTest::textFiltersSaved()
{
    form.reset(open(1));
    QVERIFY(form);
    FormDriver driver(form.get());
    findWidget<QCheckBox>(form.get(), QStringLiteral("checkBox_Mail"))->setChecked(true);
    QVERIFY(driver.type(QStringLiteral("lineEdit_Mail"), QStringLiteral("talvix")));
    // Qt emits editingFinished on Enter or when the field loses focus. Neither happens in the
    // test, so the signal is sent by hand to tell the form that typing is over.
    emit findWidget<QLineEdit>(form.get(), QStringLiteral("lineEdit_Mail"))->editingFinished();
    QCOMPARE(driver.countText(), kHint);
    QVERIFY(driver.choose(QStringLiteral("comboBox_UserType"), 3));
    // open() runs before reset() destroys the old form, so for a moment both exist. The new form
    // therefore finds values that were saved when they changed, not when the old form closed.
    form.reset(open(1));
    QVERIFY(form);
    QCOMPARE(findWidget<QLineEdit>(form.get(), QStringLiteral("lineEdit_Mail"))->text(), QStringLiteral("talvix"));
    QVERIFY(findWidget<QLineEdit>(form.get(), QStringLiteral("lineEdit_Mail"))->isEnabled());
    QVERIFY(findWidget<QCheckBox>(form.get(), QStringLiteral("checkBox_Mail"))->isChecked());
    // The login filter was not ticked, so its field is disabled, while the restored tick enables
    // the e-mail field.
    QVERIFY(!findWidget<QLineEdit>(form.get(), QStringLiteral("lineEdit_Login"))->isEnabled());
    QCOMPARE(findWidget<QComboBox>(form.get(), QStringLiteral("comboBox_UserType"))->currentIndex(), 3);
}

// Provides main() with the application object that widgets need. The .moc include must follow the
// class, which is declared in this .cpp.
QTEST_MAIN(UserListTest)
#include "UserListTest.moc"
