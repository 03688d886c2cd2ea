#include "testkit/BusyPages.h"
#include "testkit/ComboItems.h"
#include "testkit/FormDriver.h"
#include "testkit/ModuleUnderTest.h"
#include "testkit/PluginHost.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"
#include "testkit/StandinServer.h"

#include "metering/Dictionaries.h"
#include "util/Crypto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include <memory>

using namespace talvix::test;

using Fields = QMap<QString, QString>;

namespace {

const qint64 kCompany = 101;
// Must differ from the id that PluginHost::formUser() gives, because the form tells the user's own
// account from another one by this id.
const qint64 kOtherId = 11;
// One busy event whose text holds two lines, so it is compared as a single list entry followed by
// "hide".
const QString kBusy = QStringLiteral("busy: Инициализация интерфейса и\nЗапрос данных пользователя...");
// Stored in the session user as an MD5 hash by loggedIn() and typed in clear by the password
// tests, so both sides must use this constant.
const QString kOldPassword = QStringLiteral("operator1");

// Drops the fields that belong to the request envelope, so tests can compare the remaining map
// exactly. An unexpected extra parameter then fails the comparison just as a missing one does.
Fields commandFields(const QJsonObject& request)
{
    Fields fields = fieldMap(request);
    for (const char* key : {"CMD", "Auth", "ClientVer"})
        fields.remove(QLatin1String(key));
    return fields;
}

// Builds the expected combo box content from role codes, in the order given. The names come from
// the same dictionary function the application has, so a renamed role needs no change here.
ComboItems roles(const QList<int>& codes)
{
    return codeItems(codes, [](int code) { return talvix::userRoleName(quint16(code)); });
}

// The sample data's organisation administrator of ООО «Водоканал».
QJsonObject otherRecord()
{
    // Mail holds the text "NULL", which the form must show as an empty field. The userType 129 and
    // companyId 101 matter too: they decide which roles the type box offers and match the
    // organisation that companyOf() gives to types from 129 up.
    return {{"id", double(kOtherId)},
            {"login", "vodokanal"},
            {"mail", "NULL"},
            {"phone", "+7 900 000-01-01"},
            {"status", 1},
            {"userType", 129},
            {"companyId", double(kCompany)},
            {"dateReg", "2020-03-01 12:00:00"}};
}

// Session user of the given type. Tests take the own id from formUser(1) whatever type they open
// the form with, so they rely on that id being the same for all types.
UserInfo loggedIn(quint16 type)
{
    UserInfo user = PluginHost::formUser(type);
    user.login = QStringLiteral("operator");
    user.mail = QStringLiteral("NULL");
    user.phone = QStringLiteral("+7 900 000-00-03");
    user.dateReg = QDateTime(QDate(2019, 3, 12), QTime(8, 30));
    // The form checks the old password against this hash without asking the server, which is why a
    // wrong old password is expected to produce no request.
    user.passwordHash = vexa::md5Hex(kOldPassword);
    return user;
}

// Types below 129 get a default CompanyInfo; types from 129 up belong to kCompany, the
// organisation of the record in otherRecord().
CompanyInfo companyOf(quint16 type)
{
    CompanyInfo company;
    if (type >= 129) {
        company.companyId = kCompany;
        company.companyName = QStringLiteral("ООО «Водоканал»");
    }
    return company;
}

} // namespace

// Qt Test runs a slot named X_data() first and then X() once for each row it added, with init()
// and cleanup() around each row. The fixtures, log and spy are therefore new for every row, while
// server, host, pages and module live as long as the test object.
class ProfileTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void moduleAnswers();
    void ownAccountWithoutRequest_data();
    void ownAccountWithoutRequest();
    void refusedParameters_data();
    void refusedParameters();
    void otherAccount_data();
    void otherAccount();
    void otherAccountFieldErrors_data();
    void otherAccountFieldErrors();
    void savesData_data();
    void savesData();
    void phoneTakesFifteenCharacters_data();
    void phoneTakesFifteenCharacters();
    void dataRefusals_data();
    void dataRefusals();
    void changesPassword_data();
    void changesPassword();
    void passwordRefusals_data();
    void passwordRefusals();
    void failedSaves();

private:
    // Returns the new form, or null if the module refused the parameters. The caller takes
    // ownership, in these tests by putting the pointer into form.
    QWidget* open(quint16 type, const QJsonValue& userId);
    QLineEdit* edit(const char* name) const;
    QPushButton* button(const char* name) const;

    // Members are destroyed in reverse order of declaration, so the form goes first and the host
    // and the server outlive the objects declared after them. Keep that order when adding members.
    StandinServer server{QStringLiteral("tst_plug_profile")};
    QTranslator translator;
    PluginHost host;
    // The forms sit on the client's pages, which its busy window disables while busy.
    std::unique_ptr<BusyPages> pages;
    // Set once in initTestCase() and not deleted by this class.
    module::Interface* module = nullptr;
    std::unique_ptr<UserLog> log;
    std::unique_ptr<QSignalSpy> logouts;
    std::unique_ptr<QWidget> form;
};

void ProfileTest::initTestCase()
{
    QString why;
    module = loadModuleUnderTest(&host, server, &translator, pluginPath(QStringLiteral("plug_profile")), &why,
                                 CoreModules::SessionAndTransport);
    // A failure here makes Qt Test skip the remaining test functions, so the tests can use module
    // without checking it for null.
    QVERIFY2(module, qPrintable(why));
    pages = std::make_unique<BusyPages>(&host);
}

// Puts the server back to a known state before each row: one valid account record and an accepting
// Upd_User. Tests that need another reply install their own rule over these.
void ProfileTest::init()
{
    QVERIFY(server.reset());
    QVERIFY(server.installFixture(QStringLiteral("Get_UserData"), tableRule(QJsonArray{otherRecord()})));
    QVERIFY(server.installFixture(QStringLiteral("Upd_User"), okRule()));
    log.reset(new UserLog(host.sessionObject()));
    // The string form of the signal lets the spy attach by name at run time. Its count shows
    // whether a save asked for the session to end.
    logouts.reset(new QSignalSpy(host.sessionObject(), SIGNAL(logoutNow())));
}

// The form is destroyed while the spy and the log still exist. Qt Test calls this after a failed
// row as well, so a form does not leak into the next one.
void ProfileTest::cleanup()
{
    form.reset();
    logouts.reset();
    log.reset();
}

QWidget* ProfileTest::open(quint16 type, const QJsonValue& userId)
{
    QJsonObject parameters;
    // An undefined id leaves the object empty, which the module reports as a missing parameter
    // list. That is a different error from a list that lacks UserId.
    if (!userId.isUndefined())
        parameters.insert(QStringLiteral("UserId"), userId);
    return pages->place(host.openForm(module, loggedIn(type), companyOf(type), parameters));
}

QLineEdit* ProfileTest::edit(const char* name) const
{
    // The pointer belongs to the form and is valid until form is reset. The lookup is by object
    // name, so renaming a widget in the form breaks the tests at run time, not at compile time.
    return findWidget<QLineEdit>(form.get(), QLatin1String(name));
}

QPushButton* ProfileTest::button(const char* name) const
{
    return findWidget<QPushButton>(form.get(), QLatin1String(name));
}

void ProfileTest::moduleAnswers()
{
    QCOMPARE(module->name(), QStringLiteral("plug_profile"));
    QCOMPARE(module->title(), QStringLiteral("Учетная запись"));
    QCOMPARE(module->icon(), QStringLiteral("user"));
    QCOMPARE(module->order(), 0);
    QVERIFY(module->singleInstance());
    QVERIFY(!module->showInMenu() && !module->showOnToolBar() && !module->showOnHomePage());
    // The second argument decides as well as the type: type 1 is allowed with true and refused
    // with false, and type 0 is refused even with true.
    QVERIFY(module->isAllowed(131, true) && module->isAllowed(1, true));
    QVERIFY(!module->isAllowed(0, true) && !module->isAllowed(1, false));
}

// The offered roles start at the user's own type and run to the end of its group, 1 to 4 or 129 to
// 131. Type 2 thus gets 2, 3 and 4, and type 130 gets 130 and 131. Types 3, 130 and 131 see their
// role but cannot change it.
void ProfileTest::ownAccountWithoutRequest_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<ComboItems>("types");
    QTest::addColumn<bool>("changesType");
    QTest::newRow("1") << 1 << roles({1, 2, 3, 4}) << true;
    QTest::newRow("2") << 2 << roles({2, 3, 4}) << true;
    QTest::newRow("3") << 3 << roles({3, 4}) << false;
    QTest::newRow("129") << 129 << roles({129, 130, 131}) << true;
    QTest::newRow("130") << 130 << roles({130, 131}) << false;
    QTest::newRow("131") << 131 << roles({131}) << false;
}

void ProfileTest::ownAccountWithoutRequest()
{
    QFETCH(int, type);
    QFETCH(ComboItems, types);
    QFETCH(bool, changesType);

    form.reset(open(quint16(type), double(PluginHost::formUser(1).id)));
    QVERIFY(form);
    // The busy window appears and is hidden even though nothing is requested, so the event list is
    // the same as for a fetched account.
    QCOMPARE(log->events(), (QStringList{kBusy, "hide"}));
    QCOMPARE(server.requests().size(), 0);
    QCOMPARE(edit("lineEdit_Login")->text(), QStringLiteral("operator"));
    // The session user's mail is the text "NULL", which is shown as an empty field.
    QCOMPARE(edit("lineEdit_Mail")->text(), QString());
    QCOMPARE(edit("lineEdit_Phone")->text(), QStringLiteral("+7 900 000-00-03"));
    QCOMPARE(findWidget<QDateEdit>(form.get(), QStringLiteral("dateEdit_Reg"))->date(), QDate(2019, 3, 12));
    QVERIFY(findWidget<QCheckBox>(form.get(), QStringLiteral("checkBox_Status"))->isChecked());
    auto* box = findWidget<QComboBox>(form.get(), QStringLiteral("comboBox_Type"));
    QCOMPARE(comboItems(box), types);
    QCOMPARE(box->currentData().toInt(), type);
    QCOMPARE(box->isEnabled(), changesType);
    // The status box is locked together with the type box.
    QCOMPARE(findWidget<QCheckBox>(form.get(), QStringLiteral("checkBox_Status"))->isEnabled(), changesType);
    QVERIFY(button("pushButton_DataSave")->isEnabled() && button("pushButton_PasSave")->isEnabled());
    QCOMPARE(form->windowTitle(), QStringLiteral("Учетная запись"));
}

// These parameters are rejected before any form exists. The row 11.5 guards against a fraction
// being cut to 11, which would open a real account.
void ProfileTest::refusedParameters_data()
{
    QTest::addColumn<QJsonValue>("userId"); // undefined: no parameters at all
    QTest::addColumn<QString>("message");
    QTest::newRow("none") << QJsonValue(QJsonValue::Undefined) << "Не найден список параметров.";
    QTest::newRow("not a number") << QJsonValue("одиннадцать") << "Неверный формат параметра UserId.";
    QTest::newRow("a fraction") << QJsonValue(11.5) << "Неверный формат параметра UserId.";
}

void ProfileTest::refusedParameters()
{
    QFETCH(QJsonValue, userId);
    QFETCH(QString, message);

    form.reset(open(2, userId));
    QVERIFY(!form);
    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")), QStringList{QStringLiteral("Ошибка: ") + message});
    QCOMPARE(server.requests().size(), 0);

    log->clear();
    // Calls the host directly because open() can only build an empty list or one with UserId. A
    // non-empty list without that key has its own message.
    form.reset(host.openForm(module, loggedIn(2), companyOf(2), QJsonObject{{"Other", 1}}));
    QVERIFY(!form);
    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")), QStringList{"Ошибка: Не найден параметр UserId."});
}

// Type 130 may look at the account but not save it, type 3 may save it without changing its role,
// and 1, 2 and 129 may do both. The text id "11" must work like the number 11.
void ProfileTest::otherAccount_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QJsonValue>("userId");
    QTest::addColumn<bool>("savable");
    QTest::addColumn<bool>("changesType");
    QTest::newRow("1") << 1 << QJsonValue(double(kOtherId)) << true << true;
    QTest::newRow("2, id as text") << 2 << QJsonValue("11") << true << true;
    QTest::newRow("3") << 3 << QJsonValue(double(kOtherId)) << true << false;
    QTest::newRow("129 of the organisation") << 129 << QJsonValue(double(kOtherId)) << true << true;
    QTest::newRow("130") << 130 << QJsonValue(double(kOtherId)) << false << false;
}

void ProfileTest::otherAccount()
{
    QFETCH(int, type);
    QFETCH(QJsonValue, userId);
    QFETCH(bool, savable);
    QFETCH(bool, changesType);

    form.reset(open(quint16(type), userId));
    QVERIFY(form);
    QCOMPARE(log->events(), (QStringList{kBusy, "hide"}));
    QCOMPARE(commandNames(server.requests()), QStringList{"Get_UserData"});
    // The id goes out as 11 in both spellings, since the request fields are compared as text.
    QCOMPARE(commandFields(server.lastRequest()), (Fields{{"UserId", "11"}}));
    QCOMPARE(edit("lineEdit_Login")->text(), QStringLiteral("vodokanal"));
    QCOMPARE(edit("lineEdit_Mail")->text(), QString());
    QCOMPARE(findWidget<QDateEdit>(form.get(), QStringLiteral("dateEdit_Reg"))->date(), QDate(2020, 3, 1));
    auto* box = findWidget<QComboBox>(form.get(), QStringLiteral("comboBox_Type"));
    // The list follows the type of the opened account, 129, and not that of the user looking at
    // it: user type 1 gets the same three roles as 130.
    QCOMPARE(comboItems(box), roles({129, 130, 131}));
    QCOMPARE(button("pushButton_DataSave")->isEnabled(), savable);
    QCOMPARE(button("pushButton_PasSave")->isEnabled(), savable);
    QCOMPARE(box->isEnabled(), changesType);
}

void ProfileTest::otherAccountFieldErrors_data()
{
    QTest::addColumn<QJsonArray>("data");
    QTest::addColumn<QString>("message");
    // Returns the valid record with one field changed, or removed if the value is undefined, so
    // each row has a single fault and the message can be tied to it.
    auto with = [](const char* key, const QJsonValue& value) {
        QJsonObject record = otherRecord();
        if (value.isUndefined())
            record.remove(QLatin1String(key));
        else
            record.insert(QLatin1String(key), value);
        return QJsonArray{record};
    };
    QTest::newRow("no rows") << QJsonArray() << "Не удалось получить данные.";
    QTest::newRow("not an object") << QJsonArray{5} << "Неверный формат данных.";
    QTest::newRow("no login") << with("login", QJsonValue::Undefined) << "Поле login не найдено.";
    QTest::newRow("empty login") << with("login", "") << "Поле login не найдено.";
    QTest::newRow("negative status") << with("status", -1) << "Неверный формат status.";
    QTest::newRow("status as text") << with("status", "1") << "Неверный формат status.";
    QTest::newRow("type 255") << with("userType", 255) << "Неверный формат UserType.";
    // 65538 is 65536 + 2, so cutting it to 16 bits would give 2, a valid role. The range has to be
    // checked before the value is narrowed.
    QTest::newRow("type beyond 16 bits") << with("userType", 65538) << "Неверный формат UserType.";
    QTest::newRow("date without time") << with("dateReg", "2020-03-01") << "Неверный формат dateReg.";
}

void ProfileTest::otherAccountFieldErrors()
{
    QFETCH(QJsonArray, data);
    QFETCH(QString, message);

    QVERIFY(server.installFixture(QStringLiteral("Get_UserData"), tableRule(data)));
    form.reset(open(1, double(kOtherId)));
    // Unlike wrong parameters, bad data from the server still leaves a form on screen, but with no
    // roles and both save buttons disabled, so incomplete data cannot be sent back.
    QVERIFY(form);
    QCOMPARE(log->events(), (QStringList{kBusy, "hide", QStringLiteral("Ошибка: ") + message}));
    QVERIFY(!button("pushButton_DataSave")->isEnabled() && !button("pushButton_PasSave")->isEnabled());
    QCOMPARE(findWidget<QComboBox>(form.get(), QStringLiteral("comboBox_Type"))->count(), 0);
}

// Status and UserType are sent only where the user may change them, so the row for type 3 expects
// neither field. An empty mail goes back as the text "NULL", the reverse of what is done on
// display.
void ProfileTest::savesData_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("own");
    QTest::addColumn<Fields>("fields");
    const qint64 ownId = PluginHost::formUser(1).id;
    QTest::newRow("own, 3") << 3 << true
                            << Fields{{"UserId", QString::number(ownId)},
                                      {"Login", "operator"},
                                      {"Mail", "NULL"},
                                      {"Phone", "+7 900 000-00-03"}};
    QTest::newRow("own, 2") << 2 << true
                            << Fields{{"UserId", QString::number(ownId)}, {"Login", "operator"}, {"Mail", "NULL"},
                                      {"Phone", "+7 900 000-00-03"},      {"Status", "1"},       {"UserType", "2"}};
    QTest::newRow("other, 1") << 1 << false << Fields{{"UserId", "11"}, {"Login", "vodokanal"},
                                                      {"Mail", "NULL"}, {"Phone", "+7 900 000-01-01"},
                                                      {"Status", "1"},  {"UserType", "129"}};
    QTest::newRow("other, 129") << 129 << false << Fields{{"UserId", "11"}, {"Login", "vodokanal"},
                                                          {"Mail", "NULL"}, {"Phone", "+7 900 000-01-01"},
                                                          {"Status", "1"},  {"UserType", "129"}};
}

void ProfileTest::savesData()
{
    QFETCH(int, type);
    QFETCH(bool, own);
    QFETCH(Fields, fields);

    form.reset(open(quint16(type), double(own ? PluginHost::formUser(1).id : kOtherId)));
    QVERIFY(form);
    // For another account, opening the form has already sent Get_UserData. The reset clears it
    // from the record so that Upd_User is the one request left; the reply rule is installed again
    // after it.
    QVERIFY(server.reset());
    QVERIFY(server.installFixture(QStringLiteral("Upd_User"), okRule()));
    log->clear();
    button("pushButton_DataSave")->click();
    QCOMPARE(log->events(),
             (QStringList{"busy: Сохранение данных пользователя...", "hide", "Информация: Данные успешно сохранены."}));
    QCOMPARE(commandNames(server.requests()), QStringList{"Upd_User"});
    QCOMPARE(commandFields(server.lastRequest()), fields);
    // Saving one's own account ends the session, and saving another one leaves it running.
    QCOMPARE(logouts->size(), own ? 1 : 0);
}

// The limit applies to typing, not to a stored value. "+7 900 000-00-0" is exactly 15 characters,
// so the final 3 of the typed number is lost, while the stored text of 23 characters must come
// back from a save unchanged.
void ProfileTest::phoneTakesFifteenCharacters_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed"); // null: left as shown
    QTest::addColumn<QString>("sent");
    QTest::newRow("typed, cut at 15") << "NULL"
                                      << "+7 900 000-00-03 доб. 5"
                                      << "+7 900 000-00-0";
    QTest::newRow("stored longer, kept") << "+7 900 000-01-01 доб. 5" << QString() << "+7 900 000-01-01 доб. 5";
}

void ProfileTest::phoneTakesFifteenCharacters()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, sent);

    QJsonObject record = otherRecord();
    record.insert("phone", stored);
    QVERIFY(server.installFixture(QStringLiteral("Get_UserData"), tableRule(QJsonArray{record})));
    form.reset(open(1, double(kOtherId)));
    QVERIFY(form);
    // A null string, not an empty one, means that nothing is typed. The field then still holds
    // what the server stored.
    if (!typed.isNull())
        QVERIFY(FormDriver(form.get()).type(QStringLiteral("lineEdit_Phone"), typed));
    QCOMPARE(edit("lineEdit_Phone")->text(), sent);
    QVERIFY(server.reset());
    QVERIFY(server.installFixture(QStringLiteral("Upd_User"), okRule()));
    button("pushButton_DataSave")->click();
    QCOMPARE(commandFields(server.lastRequest()).value("Phone"), sent);
}

void ProfileTest::dataRefusals_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("mail");
    QTest::addColumn<QString>("message"); // empty: sent
    const QString loginRule = QStringLiteral("Некорректный логин.\nЛогин должен быть длиной от 3 до 40 "
                                             "символов.\nРазрешены латинские символы, цифры, а также "
                                             "символы '_', '-', '.',\nно первым должен быть буквенный символ.");
    QTest::newRow("two characters") << "ab"
                                    << "" << loginRule;
    QTest::newRow("digit first") << "1abc"
                                 << "" << loginRule;
    QTest::newRow("dot first") << ".abc"
                               << "" << loginRule;
    QTest::newRow("cyrillic") << "абв"
                              << "" << loginRule;
    QTest::newRow("three letters") << "abc"
                                   << ""
                                   << "";
    QTest::newRow("shortest e-mail") << "abc"
                                     << "a@b.c"
                                     << "";
    QTest::newRow("dot right after at") << "abc"
                                        << "a@.bc"
                                        << "Некорректный адрес E-Mail.";
    QTest::newRow("no dot after at") << "abc"
                                     << "ab.c@de"
                                     << "Некорректный адрес E-Mail.";
}

void ProfileTest::dataRefusals()
{
    QFETCH(QString, login);
    QFETCH(QString, mail);
    QFETCH(QString, message);

    form.reset(open(1, double(kOtherId)));
    QVERIFY(form);
    edit("lineEdit_Login")->setText(login);
    edit("lineEdit_Mail")->setText(mail);
    QVERIFY(server.reset());
    QVERIFY(server.installFixture(QStringLiteral("Upd_User"), okRule()));
    log->clear();
    button("pushButton_DataSave")->click();
    // Accepted rows stop here, having checked the mail that was sent. An empty field must arrive
    // as "NULL".
    if (message.isEmpty()) {
        QCOMPARE(commandFields(server.lastRequest()).value("Mail"), mail.isEmpty() ? QStringLiteral("NULL") : mail);
        return;
    }
    // The exact list also shows that no busy event was logged: the refusal comes before the save
    // starts.
    QCOMPARE(log->events(), QStringList{QStringLiteral("Ошибка: ") + message});
    QCOMPARE(server.requests().size(), 0);
}

void ProfileTest::changesPassword_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("own");
    QTest::newRow("own, 131") << 131 << true;
    QTest::newRow("own, 3") << 3 << true;
    QTest::newRow("other, 2") << 2 << false;
    QTest::newRow("other, 129") << 129 << false;
}

void ProfileTest::changesPassword()
{
    QFETCH(int, type);
    QFETCH(bool, own);

    const qint64 id = own ? PluginHost::formUser(1).id : kOtherId;
    form.reset(open(quint16(type), double(id)));
    QVERIFY(form);
    // The stray blanks are deliberate. The old password has one in front and the first new one has
    // one behind, yet the old one must match its hash, the two new ones must count as equal, and
    // "password8" must be sent without the blank.
    edit("lineEdit_PasOld")->setText(QStringLiteral(" ") + kOldPassword);
    edit("lineEdit_Pas1")->setText(QStringLiteral("password8 "));
    edit("lineEdit_Pas2")->setText(QStringLiteral("password8"));
    QVERIFY(server.reset());
    QVERIFY(server.installFixture(QStringLiteral("Upd_User"), okRule()));
    log->clear();
    button("pushButton_PasSave")->click();
    QCOMPARE(log->events(),
             (QStringList{"busy: Изменение пароля пользователя...", "hide", "Информация: Пароль успешно изменен."}));
    QCOMPARE(commandFields(server.lastRequest()), (Fields{{"UserId", QString::number(id)}, {"Pas", "password8"}}));
    // No password may stay in the fields after a successful change.
    for (const char* name : {"lineEdit_PasOld", "lineEdit_Pas1", "lineEdit_Pas2"})
        QVERIFY(edit(name)->text().isEmpty());
    QCOMPARE(logouts->size(), own ? 1 : 0);
}

// Each row names the field that must get the focus, so the user can correct the entry at once. A
// mismatch between the two new passwords points to the first of them, not to the repetition.
void ProfileTest::passwordRefusals_data()
{
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no old") << ""
                            << "password8"
                            << "password8"
                            << "Не указан старый пароль."
                            << "lineEdit_PasOld";
    QTest::newRow("wrong old") << "operator2"
                               << "password8"
                               << "password8"
                               << "Старый пароль указан неверно."
                               << "lineEdit_PasOld";
    QTest::newRow("no new") << kOldPassword << ""
                            << ""
                            << "Не указан новый пароль."
                            << "lineEdit_Pas1";
    QTest::newRow("seven") << kOldPassword << "passwd7"
                           << "passwd7"
                           << "Длина пароля не может быть меньше 8 символов."
                           << "lineEdit_Pas1";
    // With its blanks the text has 9 characters and would pass the minimum of 8; without them it
    // has 7, so the length must be measured after trimming.
    QTest::newRow("seven and blanks") << kOldPassword << " passwd7 "
                                      << " passwd7 "
                                      << "Длина пароля не может быть меньше 8 символов."
                                      << "lineEdit_Pas1";
    QTest::newRow("repetition differs") << kOldPassword << "password8"
                                        << "password9"
                                        << "Новый пароль и подтверждение не совпадают."
                                        << "lineEdit_Pas1";
}

void ProfileTest::passwordRefusals()
{
    QFETCH(QString, old);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    // Opens the user's own account, which sends no request, so the later count of 0 needs no
    // server reset after opening.
    form.reset(open(3, double(PluginHost::formUser(1).id)));
    QVERIFY(form);
    // QApplication::focusWidget() reports the widget with focus in the active window, so the form
    // has to be shown and activated before the focus can be checked.
    form->show();
    QApplication::setActiveWindow(form.get());
    edit("lineEdit_PasOld")->setText(old);
    edit("lineEdit_Pas1")->setText(first);
    edit("lineEdit_Pas2")->setText(second);
    log->clear();
    button("pushButton_PasSave")->click();
    QCOMPARE(log->events(), QStringList{QStringLiteral("Ошибка: ") + message});
    QCOMPARE(server.requests().size(), 0);
    QCOMPARE(logouts->size(), 0);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit(qPrintable(focus))));
}

// Runs both saves on one form against a server that refuses them. The second click also shows that
// the form is still usable after the first failure.
void ProfileTest::failedSaves()
{
    form.reset(open(1, double(PluginHost::formUser(1).id)));
    QVERIFY(form);
    // Replaces the accepting rule from init() for both saves that follow.
    QVERIFY(server.installFixture(QStringLiteral("Upd_User"), refusedRule(QStringLiteral("OK"), 7, "Отказано")));
    log->clear();
    button("pushButton_DataSave")->click();
    edit("lineEdit_PasOld")->setText(kOldPassword);
    edit("lineEdit_Pas1")->setText(QStringLiteral("password8"));
    edit("lineEdit_Pas2")->setText(QStringLiteral("password8"));
    button("pushButton_PasSave")->click();
    const QStringList events = log->events();
    // Each failed save logs three events, busy, hide and error, so entries 0 to 2 belong to the
    // data save and 3 to 5 to the password change.
    QCOMPARE(events.size(), 6);
    QCOMPARE((QStringList{events.at(0), events.at(1), events.at(3), events.at(4)}),
             (QStringList{"busy: Сохранение данных пользователя...", "hide", "busy: Изменение пароля пользователя...",
                          "hide"}));
    // Only the prefix is compared, so the wording of the error can change without breaking this
    // test.
    QVERIFY(events.at(2).startsWith(QStringLiteral("Ошибка: ")) && events.at(5).startsWith(QStringLiteral("Ошибка: ")));
    // The new password must not appear in anything logged, including the error text.
    QVERIFY(!events.join(' ').contains(QStringLiteral("password8")));
    // The password fields are emptied after a refused change too, so the user has to type them
    // again.
    for (const char* name : {"lineEdit_PasOld", "lineEdit_Pas1", "lineEdit_Pas2"})
        QVERIFY(edit(name)->text().isEmpty());
    // This is the user's own account, but a refused save must not end the session.
    QCOMPARE(logouts->size(), 0);
}

// Supplies main() with the application object that widgets need. As the Q_OBJECT class is declared
// in a .cpp file, the moc output has to be included here, after the class definition, or its
// meta-object code would be missing at link time.
QTEST_MAIN(ProfileTest)
#include "ProfileTest.moc"
