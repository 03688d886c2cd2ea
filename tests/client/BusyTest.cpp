#include "ClientFixture.h"
#include "TestMain.h"
#include "UrlRecorder.h"

#include "client/DialogSplash.h"
#include "client/MainWindow.h"
#include "iface/BaseTransportInterface.h"

#include <QAction>
#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QSplashScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

// The busy protocol, cancelling, the splash picture, the about box, help, skins and the
// settings entry.
class BusyTest : public QObject
{
    Q_OBJECT

private slots:
    void busyProtocol();
    void busyTimeTicks();
    void cancelReachesEveryModule();
    void splashAboutAndHelp();
    void skins_data();
    void skins();
    void settingsSaved_data();
    void settingsSaved();
};

namespace {

void emitSession(const ClientFixture& fixture, const char* signal, const QString& text = QString())
{
    QObject* session = fixture.plugin(QStringLiteral("base_session"));
    if (text.isNull())
        QMetaObject::invokeMethod(session, signal, Qt::DirectConnection);
    else
        QMetaObject::invokeMethod(session, signal, Qt::DirectConnection, Q_ARG(QString, text));
}

QWidget* top(MainWindow* window, const char* name)
{
    return window->findChild<QWidget*>(QLatin1String(name));
}

} // namespace

// showBusy does not nest: a second call only changes the text, the first hideBusy ends
// it, and the status bar keeps the operation's time. hideBusy alone changes nothing.
void BusyTest::busyProtocol()
{
    ClientFixture fixture(QStringLiteral("busy-protocol"));
    QVERIFY(fixture.prepare({}));
    auto window = fixture.start();
    window->show();
    auto* busy = window->findChild<DialogSplash*>();
    QVERIFY(busy);
    QCOMPARE(busy->windowTitle(), QStringLiteral("Пожалуйста, подождите..."));

    emitSession(fixture, "hideBusy");
    QVERIFY(!busy->isVisible());
    QVERIFY(window->statusBar()->currentMessage().isEmpty());

    emitSession(fixture, "showBusy", QStringLiteral("Запрос таблицы устройств..."));
    emitSession(fixture, "showBusy", QStringLiteral("Запрос показаний..."));
    QVERIFY(busy->isVisible());
    QCOMPARE(busy->statusText(), QStringLiteral("Запрос показаний..."));
    QVERIFY(!window->menuBar()->isEnabled());
    QVERIFY(!top(window.get(), "mainToolBar")->isEnabled());
    QVERIFY(!top(window.get(), "stackedWidget")->isEnabled());
    QVERIFY(window->statusBar()->currentMessage().startsWith(QStringLiteral("Время операции: ")));

    emitSession(fixture, "hideBusy");
    QVERIFY(!busy->isVisible());
    QVERIFY(window->menuBar()->isEnabled());
    QVERIFY(top(window.get(), "mainToolBar")->isEnabled());
    QVERIFY(top(window.get(), "stackedWidget")->isEnabled());
    QVERIFY(QRegularExpression(QStringLiteral("^Время операции: \\d+ сек\\.$"))
                .match(window->statusBar()->currentMessage())
                .hasMatch());
}

// While busy the window's timer rewrites the operation's time every second, whatever
// the status bar showed in between; once hidden it no longer does.
void BusyTest::busyTimeTicks()
{
    ClientFixture fixture(QStringLiteral("busy-ticks"));
    QVERIFY(fixture.prepare({}));
    auto window = fixture.start();
    window->show();
    const QRegularExpression operationTime(QStringLiteral("^Время операции: \\d+ сек\\.$"));
    QStatusBar* status = window->statusBar();

    emitSession(fixture, "showBusy", QStringLiteral("Запрос показаний..."));
    status->showMessage(QStringLiteral("другое"));
    QTRY_VERIFY_WITH_TIMEOUT(operationTime.match(status->currentMessage()).hasMatch(), 2500);
    QTRY_COMPARE_WITH_TIMEOUT(status->currentMessage(), QStringLiteral("Время операции: 2 сек."), 4000);

    emitSession(fixture, "hideBusy");
    status->showMessage(QStringLiteral("другое"));
    QTest::qWait(1500);
    QCOMPARE(status->currentMessage(), QStringLiteral("другое"));
    // The tick itself, called by hand while nothing is under way, still shows the time.
    QVERIFY(QMetaObject::invokeMethod(window.get(), "updateTimerBusy"));
    QVERIFY(operationTime.match(status->currentMessage()).hasMatch());
}

// The busy window's cancel button reaches the core modules in their order, then every
// module; a request under way in the transport is abandoned.
void BusyTest::cancelReachesEveryModule()
{
    TALVIX_REQUIRE_STANDIN();
    ClientFixture fixture(QStringLiteral("busy-cancel"));
    QVERIFY(
        fixture.prepare({QStringLiteral("plug_beta"), QStringLiteral("plug_delta"), QStringLiteral("plug_editor")}));
    auto window = fixture.start();
    auto* busy = window->findChild<DialogSplash*>();
    auto* cancelButton = busy->findChild<QToolButton*>(QStringLiteral("toolButton_Cancel"));
    QCOMPARE(cancelButton->toolTip(), QStringLiteral("Отмена"));

    qApp->setProperty("cancelLog", QStringList());
    auto* transport = qobject_cast<base_transport::Interface*>(fixture.plugin(QStringLiteral("base_transport")));
    QVERIFY(fixture.server().installFixture(
        QStringLiteral("Get_Slow"),
        QJsonObject{{QStringLiteral("delay"), 5000},
                    {QStringLiteral("envelope"), QJsonObject{{QStringLiteral("resultType"), QStringLiteral("OK")}}}}));
    emitSession(fixture, "showBusy", QStringLiteral("Ожидание..."));
    QTimer::singleShot(200, cancelButton, &QToolButton::click);
    transport->setCommand(QStringLiteral("Get_Slow"), false);
    QVERIFY(!transport->sendRequest(base_transport::Interface::ResultOk, 0, QStringLiteral("client.cgi")));
    QVERIFY(!transport->errorString().isEmpty());
    // The busy window stays until its caller hides it.
    QVERIFY(busy->isVisible());
    emitSession(fixture, "hideBusy");
    QCOMPARE(qApp->property("cancelLog").toStringList(),
             (QStringList{QStringLiteral("base_tableexport"), QStringLiteral("base_upgrade"),
                          QStringLiteral("plug_delta"), QStringLiteral("plug_beta"), QStringLiteral("plug_editor")}));
}

// The splash picture goes once the window is shown; the about box exists once; help
// opens the manual of the program folder or says it is missing.
void BusyTest::splashAboutAndHelp()
{
    ClientFixture fixture(QStringLiteral("busy-about"));
    QVERIFY(fixture.prepare({}));
    auto window = fixture.start();
    const auto splashes = []() {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            count += qobject_cast<QSplashScreen*>(widget) ? 1 : 0;
        return count;
    };
    QCOMPARE(splashes(), 1);
    window->show();
    window->on_windowShow();
    QCOMPARE(splashes(), 0);

    ClientFixture::findAction(window.get(), QStringLiteral("menuAction_About"))->trigger();
    ClientFixture::findAction(window.get(), QStringLiteral("menuAction_About"))->trigger();
    const QList<QDialog*> about = window->findChildren<QDialog*>(QStringLiteral("DialogAbout"));
    QCOMPARE(about.size(), 1);
    QCOMPARE(about.first()->windowTitle(), QStringLiteral("О программе"));
    QCOMPARE(about.first()->findChild<QLabel*>(QStringLiteral("label_Ver"))->text(), QStringLiteral("2.0.21.0715"));
    QCOMPARE(about.first()->findChild<QLabel*>(QStringLiteral("label_Date"))->text(), QStringLiteral("2021-07-15"));
    // The icon theme's licence asks for its credit.
    QCOMPARE(about.first()->findChild<QLabel*>(QStringLiteral("label_Info"))->text(),
             QStringLiteral("Значки: тема Oxygen (oxygen-icons.org), лицензия LGPL 3."));
    auto* title = about.first()->findChild<QLabel*>(QStringLiteral("label_AboutTitle"));
    QCOMPARE(title->text(), QStringLiteral("Talvix"));
    QCOMPARE(title->minimumHeight(), 90);

    const QString manual = QCoreApplication::applicationDirPath() + QStringLiteral("/user_guide.pdf");
    QFile::remove(manual);
    ClientFixture::findAction(window.get(), QStringLiteral("menuAction_Help"))->trigger();
    QCOMPARE(fixture.takeMessages(), QStringList{QStringLiteral("Файл user_guide.pdf не найден")});

    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    QFile file(manual);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    ClientFixture::findAction(window.get(), QStringLiteral("menuAction_Help"))->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QVERIFY(fixture.takeMessages().isEmpty());
    QCOMPARE(recorder.urls, QList<QUrl>{QUrl::fromLocalFile(manual)});
    // No program for the guide (no desktop here): the message names the file in full.
    ClientFixture::findAction(window.get(), QStringLiteral("menuAction_Help"))->trigger();
    QFile::remove(manual);
    QCOMPARE(fixture.takeMessages(), QStringList{QStringLiteral("Не удалось открыть файл ") + manual});
}

void BusyTest::skins_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<bool>("applied");
    QTest::newRow("none") << QString() << false;
    QTest::newRow("green") << QStringLiteral("green") << true;
    QTest::newRow("missing file") << QStringLiteral("blue") << false;
}

// A skin from the program folder's skins folder replaces the control pictures and adds
// its style sheet; without one, or when it cannot be registered, the built-in look stays.
void BusyTest::skins()
{
    QFETCH(QString, skin);
    QFETCH(bool, applied);
    ClientFixture fixture(QStringLiteral("busy-skins"));
    QVERIFY(fixture.prepare({}, {{QStringLiteral("view/skin"), skin}}));
    const QString skins = QCoreApplication::applicationDirPath() + QStringLiteral("/skins/");
    QDir(skins).removeRecursively();
    QVERIFY(QDir().mkpath(skins));
    QVERIFY(QFile::copy(QStringLiteral(TEST_SKIN_FILE), skins + QStringLiteral("green.skin")));
    const QImage builtIn(QStringLiteral(":/png/style/checkbox-checked.png"));
    QCOMPARE(builtIn.size(), QSize(16, 16));
    {
        auto window = fixture.start();
        QCOMPARE(qApp->styleSheet().contains(QLatin1String("#127a12")), applied);
        QVERIFY(qApp->styleSheet().contains(QLatin1String("QMainWindow")));
        QVERIFY(window->styleSheet().isEmpty());
        QCOMPARE(QImage(QStringLiteral(":/png/style/checkbox-checked.png")).size(),
                 applied ? QSize(20, 20) : QSize(16, 16));
        QVERIFY(QFile::exists(QStringLiteral(":/png/other/icon.png")) || applied);
    }
    QDir(skins).removeRecursively();
}

void BusyTest::settingsSaved_data()
{
    QTest::addColumn<bool>("logIn");
    QTest::addColumn<QString>("message");
    QTest::newRow("logged out") << false << QStringLiteral("Настройки сохранены.");
    QTest::newRow("logged in") << true << QStringLiteral("Настройки сохранены.");
}

// Accepted settings are confirmed; a logged-out user is taken back to a fresh login page
// and a logged-in one stays when no new login is needed.
void BusyTest::settingsSaved()
{
    QFETCH(bool, logIn);
    QFETCH(QString, message);
    ClientFixture fixture(QStringLiteral("busy-settings"));
    QVERIFY(fixture.prepare({}));
    QVERIFY(fixture.installUser(QStringLiteral("user"), QStringLiteral("pw"),
                                ClientFixture::userRow(31, 2, QStringLiteral("user"))));
    auto window = fixture.start();
    if (logIn)
        QVERIFY(fixture.login(window.get(), QStringLiteral("user"), QStringLiteral("pw")));
    fixture.responder().setDialogAnswer([](QDialog*) { return int(QDialog::Rejected); });
    ClientFixture::findAction(window.get(), QStringLiteral("menuAction_Settings"))->trigger();
    QVERIFY(fixture.takeMessages().isEmpty());

    fixture.responder().setDialogAnswer([](QDialog*) { return int(QDialog::Accepted); });
    ClientFixture::findAction(window.get(), QStringLiteral("menuAction_Settings"))->trigger();
    QCOMPARE(fixture.takeMessages(), QStringList{message});
    QCOMPARE(window->isLoggedIn(), logIn);
}

TALVIX_CLIENT_TEST_MAIN(BusyTest)
#include "BusyTest.moc"
