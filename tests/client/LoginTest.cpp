#include "ClientFixture.h"
#include "TestMain.h"

#include "client/MainWindow.h"
#include "iface/BaseTransportInterface.h"
#include "util/Conversions.h"
#include "util/Crypto.h"

#include <QAction>
#include <QTcpServer>
#include <QDirIterator>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSettings>
#include <QStackedWidget>

// Login and logout against the stand-in server through the real transport module: the
// command sent, the records kept, every refusal, logout, a failed server session and
// the question at closing.
class LoginTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs private slots as tests in declared order, with initTestCase first. A slot
    // ending in _data is not a test of its own: it fills the table of rows for the test whose name
    // it extends.
    void initTestCase();
    void loginSucceeds();
    void replyVariants_data();
    void replyVariants();
    void emptyFields_data();
    void emptyFields();
    void logoutAndLoginAgain();
    void sessionFailure();
    void closingAsks();
    void sampleLogins();
    void refusedConnectionInRussian();
};

namespace {

// The cast gives null when the object does not implement the interface. Callers use the result
// unchecked, so call this only once the fixture has its modules loaded.
base_transport::Interface* transportOf(const ClientFixture& fixture)
{
    return qobject_cast<base_transport::Interface*>(fixture.plugin(QStringLiteral("base_transport")));
}

// Pages are told apart by object name rather than by index, so reordering the stack does not
// disturb the tests. The window must contain stackedWidget, as the lookup is dereferenced at once.
QString currentPage(MainWindow* window)
{
    return window->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentWidget()->objectName();
}

QLineEdit* edit(MainWindow* window, const char* name)
{
    return window->findChild<QLineEdit*>(QLatin1String(name));
}

// Opens the settings anew on each call, so the answer comes from what the client stored and not
// from a widget. A missing key gives an empty string, which replyVariants relies on to show that a
// refused login was not remembered.
QString lastLogin(const ClientFixture& fixture)
{
    QSettings state(fixture.profileDir() + QStringLiteral("sessions/0000000000000000"), QSettings::IniFormat);
    // Must come before the first value is read, or non-ASCII text in the file would be decoded
    // with the wrong codec.
    state.setIniCodec("UTF-8");
    return state.value(QStringLiteral("login/lastlogin")).toString();
}

// Sends a command through the transport as a module would, and returns whether it passed.
bool sendCommand(const ClientFixture& fixture, const QString& command)
{
    base_transport::Interface* transport = transportOf(fixture);
    transport->setCommand(command, false);
    transport->addParamInt64(QStringLiteral("CompanyId"), 0);
    return transport->sendRequest(base_transport::Interface::ResultTable, 0, QStringLiteral("client.cgi"));
}

// Returns the first field of that name. The marker for a missing field keeps it apart from one
// sent empty: loginSucceeds expects Auth to be absent, while emptyFields expects Login to be
// present and empty.
QString field(const QJsonObject& request, const QString& name)
{
    for (const auto& pair : talvix::test::StandinServer::fields(request)) {
        if (pair.first == name)
            return pair.second;
    }
    return QStringLiteral("<absent>");
}

} // namespace

void LoginTest::initTestCase()
{
    TALVIX_REQUIRE_STANDIN();
}

void LoginTest::loginSucceeds()
{
    ClientFixture fixture(QStringLiteral("login-ok"));
    QVERIFY(fixture.prepare({QStringLiteral("plug_alpha")}));
    QVERIFY(fixture.installUser(QStringLiteral("ivanov"), QStringLiteral("secret"),
                                ClientFixture::userRow(9000000000123, 130, QStringLiteral("ivanov"))));
    auto window = fixture.start();
    // The blanks around both values are deliberate. The request and the password hash must use the
    // trimmed text, while the remembered login keeps the blanks as typed.
    QVERIFY(fixture.login(window.get(), QStringLiteral("  ivanov "), QStringLiteral(" secret  ")));
    QVERIFY(fixture.takeMessages().isEmpty());

    const QJsonObject request = fixture.server().lastRequest();
    QCOMPARE(request.value(QStringLiteral("script")).toString(), QStringLiteral("client.cgi"));
    QCOMPARE(field(request, QStringLiteral("CMD")), QStringLiteral("Get_UserData"));
    QCOMPARE(field(request, QStringLiteral("Login")), QStringLiteral("ivanov"));
    QCOMPARE(field(request, QStringLiteral("Password")), QStringLiteral("secret"));
    QCOMPARE(field(request, QStringLiteral("ClientVer")), QStringLiteral("2.0.21.0715"));
    // No token exists before the first login, so the field must be left out altogether and not
    // sent empty.
    QCOMPARE(field(request, QStringLiteral("Auth")), QStringLiteral("<absent>"));

    const UserInfo& user = window->currentUser();
    // The id is above the 32-bit limit of 4294967295, so a narrowing anywhere between the JSON
    // reply and the user record would show here.
    QCOMPARE(user.id, 9000000000123);
    QCOMPARE(user.login, QStringLiteral("ivanov"));
    QCOMPARE(user.mail, QStringLiteral("ivanov@example.org"));
    QCOMPARE(user.status, quint8(1));
    QCOMPARE(user.userType, quint16(130));
    QCOMPARE(user.dateReg, QDateTime(QDate(2020, 3, 4), QTime(5, 6, 7)));
    QCOMPARE(user.loginMarkA, quint8(1));
    QCOMPARE(user.loginMarkB, quint8(1));
    // The hash is taken from "secret" without its blanks, the same text that was sent to the
    // server.
    QCOMPARE(user.passwordHash, vexa::md5Hex(QStringLiteral("secret")));
    QCOMPARE(window->currentCompany().companyId, 9000000001);
    QCOMPARE(window->currentCompany().companyName, QStringLiteral("ООО «Водоканал»"));
    // The module must hold the same hash as the window, which shows that the user data was passed
    // on to it at login.
    QCOMPARE(fixture.plugin(QStringLiteral("plug_alpha"))->property("passwordHash").toString(), user.passwordHash);

    QCOMPARE(currentPage(window.get()), QStringLiteral("page_Main"));
    QVERIFY(edit(window.get(), "lineEdit_EnterPassword")->text().isEmpty());
    QCOMPARE(lastLogin(fixture), QStringLiteral("  ivanov "));
    // The expected text comes from the same conversion function, so this checks which id the label
    // shows, not the hex format itself.
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("label_HomeUserId"))->text(),
             vexa::intToHex(qint64(9000000000123), 16, true));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("label_HomeUserType"))->text(),
             QStringLiteral("Оператор (организация)"));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("label_HomeUserDateReg"))->text(),
             QStringLiteral("04.03.2020 05:06:07"));

    // The token opened the session: the next command carries it.
    QVERIFY(fixture.server().installFixture(QStringLiteral("Get_Devices"),
                                            talvix::test::StandinServer::envelopeRule(QStringLiteral("TABLE"))));
    QVERIFY(sendCommand(fixture, QStringLiteral("Get_Devices")));
    QCOMPARE(field(fixture.server().lastRequest(), QStringLiteral("Auth")), QStringLiteral("token-ivanov"));

    // The typed password is nowhere in the profile.
    QDirIterator files(fixture.profileDir(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(!file.readAll().contains("secret"), qPrintable(file.fileName()));
    }
}

// An empty message marks a reply that must log in. The companyId column is compared only for those
// rows; in the refused ones the 0 is just a filler.
void LoginTest::replyVariants_data()
{
    QTest::addColumn<QJsonValue>("data");
    QTest::addColumn<QString>("message");
    QTest::addColumn<qint64>("companyId");

    // Builds a reply of one valid user row with a single change: drop removes a field, key and
    // value overwrite one. For example, row(2, "id") has no id at all, while row(2, none, "id",
    // 12.5) replaces the valid 12 with 12.5. All other fields stay good, so the message can only
    // be about the changed one.
    const auto row = [](int userType, const QString& drop, const QString& key = QString(),
                        const QJsonValue& value = QJsonValue()) {
        QJsonObject result = ClientFixture::userRow(12, userType, QStringLiteral("user"));
        result.remove(drop);
        if (!key.isEmpty())
            result.insert(key, value);
        return QJsonValue(QJsonArray{result});
    };
    const QString none;
    QTest::newRow("empty data") << QJsonValue(QJsonArray()) << QStringLiteral("Не удалось получить данные пользователя")
                                << qint64(0);
    // The data is not empty but its first element is no object, so this must end in the format
    // message and not in the one for missing data.
    QTest::newRow("row is an array") << QJsonValue(QJsonArray{QJsonArray{1, 2}})
                                     << QStringLiteral("Неверный формат данных") << qint64(0);
    QTest::newRow("no id") << row(2, QStringLiteral("id")) << QStringLiteral("Поле id не найдено") << qint64(0);
    QTest::newRow("no token") << row(2, QStringLiteral("authToken")) << QStringLiteral("Поле authToken не найдено")
                              << qint64(0);
    // An empty token counts as a missing one and gets the same message, because a session could
    // not be told from a logged-out state with it.
    QTest::newRow("empty token") << row(2, none, QStringLiteral("authToken"), QString())
                                 << QStringLiteral("Поле authToken не найдено") << qint64(0);
    // Zero is refused for an ordinary login; the row for the root login further down is the one
    // case where it passes.
    QTest::newRow("id 0") << row(2, none, QStringLiteral("id"), 0) << QStringLiteral("Неверный формат поля id")
                          << qint64(0);
    QTest::newRow("id as text") << row(2, none, QStringLiteral("id"), QStringLiteral("12"))
                                << QStringLiteral("Неверный формат поля id") << qint64(0);
    // A fraction must be refused and not cut down to 12, which would be a valid id of another
    // user.
    QTest::newRow("fractional id") << row(2, none, QStringLiteral("id"), 12.5)
                                   << QStringLiteral("Неверный формат поля id") << qint64(0);
    // The largest signed 64-bit value is about 9.22e18. Converting a larger double is undefined in
    // C++, so the range has to be checked before the conversion.
    QTest::newRow("id beyond 64 bits") << row(2, none, QStringLiteral("id"), 1e19)
                                       << QStringLiteral("Неверный формат поля id") << qint64(0);
    QTest::newRow("no status") << row(2, QStringLiteral("status")) << QStringLiteral("Поле status не найдено")
                               << qint64(0);
    // 255 fits into 8 bits and is still refused, so checking the width of the field alone is not
    // enough.
    QTest::newRow("status 255") << row(2, none, QStringLiteral("status"), 255)
                                << QStringLiteral("Неверный формат поля status") << qint64(0);
    QTest::newRow("no type") << row(2, QStringLiteral("userType")) << QStringLiteral("Поле userType не найдено")
                             << qint64(0);
    QTest::newRow("type 0") << row(2, none, QStringLiteral("userType"), 0)
                            << QStringLiteral("Неверный формат поля userType") << qint64(0);
    // Beyond their fields' 8 and 16 bits: refused, not wrapped into an active status or an
    // organisation's account.
    QTest::newRow("status 257 is not 1") << row(2, none, QStringLiteral("status"), 257)
                                         << QStringLiteral("Неверный формат поля status") << qint64(0);
    // 65665 is 65536 + 129, so a plain cast to 16 bits would give 129, a type that logs in further
    // down. In the same way 257 is 256 + 1 and would become status 1.
    QTest::newRow("type 65665 is not 129") << row(2, none, QStringLiteral("userType"), 65665)
                                           << QStringLiteral("Неверный формат поля userType") << qint64(0);
    // Types 130 and 131 cannot log in without their company fields, whereas type 4 below logs in
    // and ends with company 0.
    QTest::newRow("organisation without company")
        << row(130, QStringLiteral("companyId")) << QStringLiteral("Поле companyId не найдено") << qint64(0);
    QTest::newRow("organisation company 0") << row(130, none, QStringLiteral("companyId"), 0)
                                            << QStringLiteral("Неверный формат поля companyId") << qint64(0);
    QTest::newRow("organisation without name")
        << row(131, QStringLiteral("companyName")) << QStringLiteral("Поле companyName не найдено") << qint64(0);
    QJsonObject root = ClientFixture::userRow(0, 1, QStringLiteral(TALVIX_ROOT_LOGIN));
    QTest::newRow("id 0 of the root login") << QJsonValue(QJsonArray{root}) << QString() << qint64(0);
    QTest::newRow("system-wide without company") << row(4, none) << QString() << qint64(0);
    QTest::newRow("organisation") << row(129, none) << QString() << qint64(9000000001);
    // The registration date is the one field here that may be missing: the login succeeds and
    // replyVariants expects 1 January 2000 in its place.
    QTest::newRow("no registration date") << row(3, QStringLiteral("dateReg")) << QString() << qint64(0);
}

// Each reply the login cannot use is refused with its own message and leaves the user
// logged out with nothing kept; the usable ones log in.
void LoginTest::replyVariants()
{
    QFETCH(QJsonValue, data);
    QFETCH(QString, message);
    QFETCH(qint64, companyId);
    ClientFixture fixture(QStringLiteral("login-variants"));
    QVERIFY(fixture.prepare({QStringLiteral("plug_alpha")}));
    // The envelope is put together by hand so that data of any shape, even an empty array or a
    // nested one, reaches the client unchanged.
    QVERIFY(fixture.server().installFixture(
        QStringLiteral("Get_UserData"),
        QJsonObject{{QStringLiteral("envelope"), QJsonObject{{QStringLiteral("resultType"), QStringLiteral("TABLE")},
                                                             {QStringLiteral("data"), data}}}}));
    auto window = fixture.start();
    const bool loggedIn = fixture.login(window.get(), QStringLiteral("user"), QStringLiteral("pw"));
    QCOMPARE(loggedIn, message.isEmpty());
    // A refusal must show exactly one message, and a successful login none.
    QCOMPARE(fixture.takeMessages(), message.isEmpty() ? QStringList() : QStringList{message});
    // This and the menu check hold for both outcomes: a refused reply must not leave the password
    // on screen or the menu bar disabled.
    QVERIFY(edit(window.get(), "lineEdit_EnterPassword")->text().isEmpty());
    QVERIFY(window->menuBar()->isEnabled());
    if (!loggedIn) {
        QCOMPARE(currentPage(window.get()), QStringLiteral("page_Enter"));
        QCOMPARE(edit(window.get(), "lineEdit_EnterLogin")->text(), QStringLiteral("user"));
        // Many refused rows carry a good id and token and fail on another field. These checks
        // catch a user record that was filled in halfway and then left behind.
        QCOMPARE(window->currentUser().id, 0);
        QVERIFY(window->currentUser().authToken.isEmpty());
        QVERIFY(window->currentUser().passwordHash.isEmpty());
        QCOMPARE(window->currentUser().userType, quint16(0));
        QVERIFY(transportOf(fixture)->authToken().isEmpty());
        QVERIFY(lastLogin(fixture).isEmpty());
        return;
    }
    QCOMPARE(window->currentCompany().companyId, companyId);
    // The tag is a plain C string, so one side is made a QByteArray to compare the text and not
    // the pointers.
    if (QTest::currentDataTag() == QByteArray("no registration date"))
        QCOMPARE(window->currentUser().dateReg, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    QCOMPARE(transportOf(fixture)->authToken(), QStringLiteral("token-") + window->currentUser().login);
}

// The focus column names the field that must receive the cursor after a refusal. It is not read
// for the row that is sent.
void LoginTest::emptyFields_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no login") << QString() << QStringLiteral("pw") << QStringLiteral("Не указан логин пользователя")
                              << QStringLiteral("lineEdit_EnterLogin");
    QTest::newRow("no password") << QStringLiteral("user") << QString()
                                 << QStringLiteral("Не указан пароль пользователя")
                                 << QStringLiteral("lineEdit_EnterPassword");
    // Three blanks are not empty as typed, so they pass the check for a missing login and become
    // empty only when trimmed for the request.
    QTest::newRow("blank login is sent") << QStringLiteral("   ") << QStringLiteral("pw") << QString() << QString();
}

// Empty fields are refused before anything is sent; a login of blanks is sent as an
// empty one and remembered as typed.
void LoginTest::emptyFields()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    ClientFixture fixture(QStringLiteral("login-empty"));
    QVERIFY(fixture.prepare({}));
    // Installed for the blank login, which reaches the server as an empty string and needs a user
    // that matches it.
    QVERIFY(
        fixture.installUser(QString(), QStringLiteral("pw"), ClientFixture::userRow(3, 2, QStringLiteral("root2"))));
    auto window = fixture.start();
    const bool loggedIn = fixture.login(window.get(), login, password);
    QCOMPARE(fixture.takeMessages(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty()) {
        QVERIFY(!loggedIn);
        QVERIFY(fixture.server().requests().isEmpty());
        // Checked first because there may be no focus widget, and the next line dereferences it.
        QVERIFY(window->focusWidget());
        QCOMPARE(window->focusWidget()->objectName(), focus);
        return;
    }
    QVERIFY(loggedIn);
    QCOMPARE(field(fixture.server().lastRequest(), QStringLiteral("Login")), QString());
    QCOMPARE(lastLogin(fixture), login);
}

// Logout asks first; afterwards the login page offers the last login, the session is
// closed, and a new login sends a new request and uses the new token.
void LoginTest::logoutAndLoginAgain()
{
    ClientFixture fixture(QStringLiteral("login-logout"));
    QVERIFY(fixture.prepare({QStringLiteral("plug_alpha")}));
    auto window = fixture.startLoggedIn(QStringLiteral("petrov"), 21, 2);
    QVERIFY(window->isLoggedIn());

    QObject* alpha = fixture.plugin(QStringLiteral("plug_alpha"));
    // Stops are compared with this starting count, so earlier ones do not matter.
    const int stops = alpha->property("stopCalls").toInt();
    // The answer has to be in place before the action is triggered, because the question comes up
    // inside that call. The button is looked up by its text, so its position does not matter.
    fixture.responder().setMessageBoxAnswer(
        [](const vexa::MessageBoxRequest& box) { return box.indexOf(QStringLiteral("Отмена")); });
    // The refused logout goes through the toolbar and the accepted one through the menu, so both
    // entries are covered.
    ClientFixture::findAction(window.get(), QStringLiteral("toolBarAction_LogOut"))->trigger();
    QCOMPARE(fixture.takeMessages(), QStringList{QStringLiteral("Завершить текущий сеанс?")});
    QVERIFY(window->isLoggedIn());
    QCOMPARE(alpha->property("stopCalls").toInt(), stops);

    fixture.responder().setMessageBoxAnswer(
        [](const vexa::MessageBoxRequest& box) { return box.indexOf(QStringLiteral("Да")); });
    ClientFixture::findAction(window.get(), QStringLiteral("menuAction_LogOut"))->trigger();
    fixture.takeMessages();
    QVERIFY(!window->isLoggedIn());
    QCOMPARE(alpha->property("stopCalls").toInt(), stops + 1);
    QCOMPARE(currentPage(window.get()), QStringLiteral("page_Enter"));
    QCOMPARE(edit(window.get(), "lineEdit_EnterLogin")->text(), QStringLiteral("petrov"));
    // The login is already filled in, so the cursor goes straight to what is still missing.
    QCOMPARE(window->focusWidget(), edit(window.get(), "lineEdit_EnterPassword"));
    QVERIFY(transportOf(fixture)->authToken().isEmpty());
    // The action must be gone from the window after logout, not merely disabled.
    QVERIFY(!ClientFixture::findAction(window.get(), QStringLiteral("menuAction_LogOut")));

    QJsonObject renewed = ClientFixture::userRow(21, 2, QStringLiteral("petrov"));
    // Differs from the "token-petrov" of the first session; with equal tokens a stale one left in
    // the transport would go unnoticed.
    renewed.insert(QStringLiteral("authToken"), QStringLiteral("token-second"));
    QVERIFY(fixture.installUser(QStringLiteral("petrov"), QStringLiteral("pw"), renewed));
    // Counted after the logout, so the difference of one belongs to the new login alone.
    const int before = fixture.server().requests().size();
    QVERIFY(fixture.login(window.get(), edit(window.get(), "lineEdit_EnterLogin")->text(), QStringLiteral("pw")));
    QCOMPARE(fixture.server().requests().size(), before + 1);
    QVERIFY(fixture.server().installFixture(QStringLiteral("Get_Devices"),
                                            talvix::test::StandinServer::envelopeRule(QStringLiteral("TABLE"))));
    QVERIFY(sendCommand(fixture, QStringLiteral("Get_Devices")));
    QCOMPARE(field(fixture.server().lastRequest(), QStringLiteral("Auth")), QStringLiteral("token-second"));
}

// A command refused because the session no longer holds ends the session: the message,
// then the login page. An ordinary refusal leaves the user logged in.
void LoginTest::sessionFailure()
{
    ClientFixture fixture(QStringLiteral("login-session"));
    QVERIFY(fixture.prepare({QStringLiteral("plug_alpha")}));
    auto window = fixture.startLoggedIn(QStringLiteral("sidorov"), 22, 3);
    QVERIFY(window->isLoggedIn());
    const int stops = fixture.plugin(QStringLiteral("plug_alpha"))->property("stopCalls").toInt();

    // Code 143 stands for the ordinary refusal: the command fails, but the session, the token and
    // the modules are left alone and no message appears. It is tried first because the next code
    // ends the session.
    QVERIFY(fixture.server().installFixture(QStringLiteral("Get_Devices"),
                                            talvix::test::StandinServer::envelopeRule(QStringLiteral("OK"), 143)));
    QVERIFY(!sendCommand(fixture, QStringLiteral("Get_Devices")));
    QVERIFY(window->isLoggedIn());
    QVERIFY(fixture.takeMessages().isEmpty());

    // Code 140 ends the session, and the errorText sent with it is what the user must see.
    QVERIFY(fixture.server().installFixture(
        QStringLiteral("Get_Devices"),
        talvix::test::StandinServer::envelopeRule(
            QStringLiteral("OK"), 140, {{QStringLiteral("errorText"), QStringLiteral("Пользователь отключен.")}})));
    QVERIFY(!sendCommand(fixture, QStringLiteral("Get_Devices")));
    QCOMPARE(fixture.takeMessages(), QStringList{QStringLiteral("Пользователь отключен.")});
    QVERIFY(!window->isLoggedIn());
    QCOMPARE(currentPage(window.get()), QStringLiteral("page_Enter"));
    QVERIFY(transportOf(fixture)->authToken().isEmpty());
    // The count was taken before both refusals, so a difference of one also shows that the first
    // refusal stopped nothing.
    QCOMPARE(fixture.plugin(QStringLiteral("plug_alpha"))->property("stopCalls").toInt(), stops + 1);
}

// Closing asks only while someone is logged in; "Отмена" keeps everything running.
void LoginTest::closingAsks()
{
    ClientFixture fixture(QStringLiteral("login-close"));
    QVERIFY(fixture.prepare({QStringLiteral("plug_alpha")}));
    QVERIFY(fixture.installUser(QStringLiteral("kuznetsov"), QStringLiteral("pw"),
                                ClientFixture::userRow(23, 1, QStringLiteral("kuznetsov"))));
    {
        // The block destroys the first window before a second one is started on the same fixture.
        // The module is looked up again after that start, as the old pointer must not be carried
        // over.
        auto window = fixture.start();
        QObject* alpha = fixture.plugin(QStringLiteral("plug_alpha"));
        const int stops = alpha->property("stopCalls").toInt();
        window->show();
        QVERIFY(window->close());
        QVERIFY(fixture.takeMessages().isEmpty());
        // Without a login no question is asked, but the modules must still be stopped once.
        QCOMPARE(alpha->property("stopCalls").toInt(), stops + 1);
    }

    auto window = fixture.start();
    QObject* alpha = fixture.plugin(QStringLiteral("plug_alpha"));
    const int stops = alpha->property("stopCalls").toInt();
    window->show();
    QVERIFY(fixture.login(window.get(), QStringLiteral("kuznetsov"), QStringLiteral("pw")));
    fixture.responder().setMessageBoxAnswer(
        [](const vexa::MessageBoxRequest& box) { return box.indexOf(QStringLiteral("Отмена")); });
    // close() returns false when the window ignores the close event, which is how the cancelled
    // question shows here.
    QVERIFY(!window->close());
    QCOMPARE(fixture.takeMessages(), QStringList{QStringLiteral("Завершить работу с программой?")});
    QVERIFY(window->isVisible());
    QCOMPARE(alpha->property("stopCalls").toInt(), stops);

    fixture.responder().setMessageBoxAnswer(
        [](const vexa::MessageBoxRequest& box) { return box.indexOf(QStringLiteral("Да")); });
    QVERIFY(window->close());
    QCOMPARE(fixture.takeMessages(), QStringList{QStringLiteral("Завершить работу с программой?")});
    QCOMPARE(alpha->property("stopCalls").toInt(), stops + 1);
    // Closing while logged in must also drop the token, as a logout does.
    QVERIFY(transportOf(fixture)->authToken().isEmpty());
}

// The sample logins of the demo run (scripts/run.sh) all work with this client.
void LoginTest::sampleLogins()
{
    QFile file(QStringLiteral(TALVIX_SOURCE_DIR "/tests/server/sample/Get_UserData.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A file that cannot be parsed gives an empty array and no error here; the count after the
    // loop catches that.
    const QJsonArray rules = QJsonDocument::fromJson(file.readAll()).array();
    ClientFixture fixture(QStringLiteral("login-sample"));
    QVERIFY(fixture.prepare({}));
    // The same rules feed the server and the loop, so the logins tried are the ones the server
    // knows.
    QVERIFY(fixture.server().installFixture(QStringLiteral("Get_UserData"), rules));
    auto window = fixture.start();
    int logins = 0;
    for (const QJsonValue& rule : rules) {
        // Rules by token answer the scheduler, which sends no login.
        const QJsonObject match = rule.toObject().value(QStringLiteral("match")).toObject();
        if (!match.contains(QStringLiteral("Login")))
            continue;
        const QString login = match.value(QStringLiteral("Login")).toString();
        // Any messages the client showed become the failure text, so a failing sample login
        // explains itself.
        QVERIFY2(fixture.login(window.get(), login, match.value(QStringLiteral("Password")).toString()),
                 qPrintable(fixture.takeMessages().join(QLatin1Char('\n'))));
        QCOMPARE(window->currentUser().login, login);
        // The direct connection runs the logout before the call returns, so the next login starts
        // from a closed session.
        QMetaObject::invokeMethod(fixture.plugin(QStringLiteral("base_session")), "logoutNow", Qt::DirectConnection);
        ++logins;
    }
    // Keeps the test from passing when the loop found no login to try.
    QVERIFY(logins >= 3);
    QVERIFY(!fixture.login(window.get(), QStringLiteral("admin"), QStringLiteral("wrong")));
    QCOMPARE(fixture.takeMessages(), QStringList{QStringLiteral("Неверное имя пользователя или пароль.")});
}

// Qt's own texts come from the program folder's tr/qtbase_ru.qm that the build copies
// there: a server that refuses the connection is reported in Russian.
void LoginTest::refusedConnectionInRussian()
{
    // Listening without a port number makes the system pick a free one. Once the socket is closed
    // nothing listens there, so a connection is refused at once instead of timing out. The port
    // must be read before closing, since serverPort() gives 0 afterwards.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    ClientFixture fixture(QStringLiteral("login-refused"));
    QVERIFY(
        fixture.prepare({}, {{QStringLiteral("server/url"), QStringLiteral("http://127.0.0.1:%1/talvix/").arg(port)}}));
    auto window = fixture.start();
    QVERIFY(!fixture.login(window.get(), QStringLiteral("admin"), QStringLiteral("admin")));
    const QStringList messages = fixture.takeMessages();
    QCOMPARE(messages.size(), 1);
    // Only part of the message is compared, as the text around it may vary. The next check makes
    // sure that the English wording is not shown along with it.
    QVERIFY2(messages.first().contains(QStringLiteral("Отказано в соединении")), qPrintable(messages.first()));
    QVERIFY2(!messages.first().contains(QStringLiteral("refused")), qPrintable(messages.first()));
}

// The class with Q_OBJECT is declared in this .cpp file, so the moc output has to be included
// below it, or the meta-object code would be missing at link time.
TALVIX_CLIENT_TEST_MAIN(LoginTest)
#include "LoginTest.moc"
