/*
 * Checks the client from its pure helpers up to a started window. The helpers for geometry, text
 * wrapping and the profile argument are static functions of MainWindow, tested from data tables
 * without a window. The other tests let ClientFixture lay out modules and settings, then call
 * start, which binds the core modules, and afterwards read the messages, the actions and the
 * properties recorded by the test plug-ins. Files must therefore be in place before start, and
 * each fixture is declared ahead of its window so that it outlives it.
 */
#include "ClientFixture.h"
#include "client/MainWindow.h"
#include "TestMain.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>

// Start-up of the client: version and title, geometry, the profile argument, the binding
// of each core module with its failures, and the window a newcomer sees first.
class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void versionAndTitle();
    void geometry_data();
    void geometry();
    void wrapText_data();
    void wrapText();
    void profileArgument_data();
    void profileArgument();
    void sessionModuleFailures_data();
    void sessionModuleFailures();
    void otherCoreModules_data();
    void otherCoreModules();
    void loginPageFirst();
};

void StartupTest::versionAndTitle()
{
    // The same text is expected from the helper, from the application object and in the window
    // title. Nothing in this test sets the application's version or name; both must be there from
    // the Startup object that main creates before the tests.
    QCOMPARE(Startup::versionText(Startup::releaseDate()), QStringLiteral("2.0.21.0715"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("2.0.21.0715"));
    // The compiled-in translation holds the name only for the window's own texts.
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Talvix"));

    ClientFixture fixture(QStringLiteral("startup-title"));
    // An empty list: the title does not depend on any module plug-in.
    QVERIFY(fixture.prepare({}));
    auto window = fixture.start();
    QVERIFY(window->isInitialised());
    QCOMPARE(window->windowTitle(), QStringLiteral("Talvix 2.0.21.0715"));
}

// In each row the window is centred, so the offset is half of what the width or height leaves
// over. For 1300 by 1000 that is (1300 - 1110) / 2 = 95 and (1000 - 860) / 2 = 70.
void StartupTest::geometry_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("narrow desktop") << QRect(0, 0, 1300, 1000) << QRect(95, 70, 1110, 860);
    QTest::newRow("wide desktop") << QRect(0, 0, 1600, 1000) << QRect(170, 70, 1260, 860);
    QTest::newRow("low desktop") << QRect(0, 0, 1600, 800) << QRect(170, 40, 1260, 720);
    // Same size as the wide desktop, with the area's origin added to the position: 100 + 170 = 270
    // and 50 + 70 = 120. Leaving the origin out would misplace the window beside a panel or on a
    // second screen.
    QTest::newRow("shifted area") << QRect(100, 50, 1600, 1000) << QRect(270, 120, 1260, 860);
}

void StartupTest::geometry()
{
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    QCOMPARE(MainWindow::initialGeometry(available, QSize(1100, 700)), expected);
}

// A line is broken after the word that reaches the width of 10, not before it, so lines may be
// longer: "Report sheets" has 13 characters. "Values of" has 9 and is still closed, which fits a
// count that includes the following space.
void StartupTest::wrapText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("closed once the width is reached")
        << QStringLiteral("Values of meters (Administrator)") << QStringLiteral("Values of\nmeters (Administrator)");
    QTest::newRow("short") << QStringLiteral("Meters") << QStringLiteral("Meters");
    // 14 characters exceed the width, yet the word is neither split nor followed by a line break,
    // as no word comes after it.
    QTest::newRow("one long word") << QStringLiteral("Administration") << QStringLiteral("Administration");
    // "of heat" is still too short, "and" takes the line to 11 characters and closes it, and the
    // remainder forms the last line without a trailing break.
    QTest::newRow("three lines") << QStringLiteral("Report sheets of heat and water meters")
                                 << QStringLiteral("Report sheets\nof heat and\nwater meters");
}

void StartupTest::wrapText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(MainWindow::wrapText(text, 10), expected);
}

void StartupTest::profileArgument_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("profile");
    QTest::newRow("none") << QStringList{QStringLiteral("talvix")} << QStringLiteral("default");
    // An empty value counts as no value, so the profile name never becomes an empty string here.
    QTest::newRow("option alone") << QStringList{QStringLiteral("talvix"), QStringLiteral("--profile=")}
                                  << QStringLiteral("default");
    QTest::newRow("named") << QStringList{QStringLiteral("talvix"), QStringLiteral("--profile=work")}
                           << QStringLiteral("work");
    // Unknown options are passed over, and the search stops at the first match, giving a and not
    // b.
    QTest::newRow("first counts") << QStringList{QStringLiteral("talvix"), QStringLiteral("-x"),
                                                 QStringLiteral("--profile=a"), QStringLiteral("--profile=b")}
                                  << QStringLiteral("a");
    QTest::newRow("case matters") << QStringList{QStringLiteral("talvix"), QStringLiteral("--PROFILE=a")}
                                  << QStringLiteral("default");
    // The first element is the program's own name and is skipped even when it looks like the
    // option.
    QTest::newRow("program name is no option")
        << QStringList{QStringLiteral("--profile=self")} << QStringLiteral("default");
}

void StartupTest::profileArgument()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, profile);
    QCOMPARE(MainWindow::profileNameFromArguments(arguments), profile);
}

// The kind says what is put in place of base_session.so: nothing, a text file, or a link to
// another core module. Each leads to a different message.
void StartupTest::sessionModuleFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QString() << QStringLiteral("Не найден модуль ядра: base_session.");
    // Only the beginning of the message, up to the line break; the reason that follows depends on
    // the system's loader.
    QTest::newRow("not a library") << QStringLiteral("broken")
                                   << QStringLiteral("Не загружен модуль ядра: base_session.\n");
    QTest::newRow("another module") << QStringLiteral("transport")
                                    << QStringLiteral("Некорректный модуль ядра: base_session.");
}

// Without a usable session profile module the client shows why and never opens its window.
void StartupTest::sessionModuleFailures()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    ClientFixture fixture(QStringLiteral("startup-session"));
    // base_session is left out of the core list on purpose; the branches below put their
    // substitute under its file name, and the missing case adds none.
    QVERIFY(fixture.setModules({QStringLiteral("base_transport")}, {QStringLiteral("plug_alpha")}));
    if (kind == QLatin1String("broken"))
        QVERIFY(fixture.writeModuleFile(QStringLiteral("base_session.so"), "not a library"));
    // The library loads normally here, so the failure comes from what it offers and not from the
    // loader.
    if (kind == QLatin1String("transport"))
        QVERIFY(fixture.linkModuleFile(QStringLiteral("base_session.so"),
                                       QStringLiteral(TALVIX_MODULE_DIR "/base_transport.so")));
    auto window = fixture.start();
    QVERIFY(!window->isInitialised());
    QVERIFY(!window->isVisible());
    const QStringList messages = fixture.takeMessages();
    // Must come before the first() calls, which need a non-empty list; a failed QCOMPARE leaves
    // the test at once.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(message), qPrintable(messages.first()));
    QCOMPARE(fixture.responder().messageBoxes().first().caption, QStringLiteral("Ошибка"));
    // The prefix check alone would also pass without any reason, so this makes sure that some text
    // follows it.
    if (kind == QLatin1String("broken"))
        QVERIFY(messages.first().length() > message.length());
}

void StartupTest::otherCoreModules_data()
{
    QTest::addColumn<QStringList>("core");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("updateEntry");
    const QString session = QStringLiteral("base_session");
    const QString transport = QStringLiteral("base_transport");
    QTest::newRow("all bound") << ClientFixture::allCore() << QStringList() << true;
    QTest::newRow("no transport") << QStringList{session, QStringLiteral("base_upgrade:ok"),
                                                 QStringLiteral("base_tableexport:ok")}
                                  << QStringList{QStringLiteral("Не найден модуль ядра: base_transport.")} << true;
    QTest::newRow("no updater") << QStringList{session, transport, QStringLiteral("base_tableexport:ok")}
                                << QStringList{QStringLiteral("Не найден модуль ядра: base_upgrade.")} << false;
    // Transport and table export are both missing, but one message is expected, the one for table
    // export. This also fixes the order: transport has to be tried before it.
    QTest::newRow("last failure shown") << QStringList{session, QStringLiteral("base_upgrade:ok")}
                                        << QStringList{QStringLiteral("Не найден модуль ядра: base_tableexport.")}
                                        << true;
    // The updater's file is present and loads, but since init returned false it counts as not
    // bound, and the menu entry is left out as if the file were missing.
    QTest::newRow("updater refuses init")
        << QStringList{session, transport, QStringLiteral("base_upgrade:fail"), QStringLiteral("base_tableexport:ok")}
        << QStringList{QStringLiteral("Не удалось инициализировать модуль ядра: base_upgrade.")} << false;
    QTest::newRow("the built export module")
        << QStringList{session, transport, QStringLiteral("base_upgrade:ok"), QStringLiteral("base_tableexport")}
        << QStringList() << true;
    QTest::newRow("export refuses init")
        << QStringList{session, transport, QStringLiteral("base_upgrade:ok"), QStringLiteral("base_tableexport:fail")}
        << QStringList{QStringLiteral("Не удалось инициализировать модуль ядра: base_tableexport.")} << true;
}

// The later core modules are each tried; one error box holds the last failure, the
// program goes on, and what a missing module offers is left out.
void StartupTest::otherCoreModules()
{
    QFETCH(QStringList, core);
    QFETCH(QStringList, messages);
    QFETCH(bool, updateEntry);
    ClientFixture fixture(QStringLiteral("startup-core"));
    QVERIFY(fixture.setModules(core, {QStringLiteral("plug_alpha")}));
    // The modules are set by hand in this test, so the settings have to be written separately,
    // before start.
    QVERIFY(fixture.writeSettings());
    auto window = fixture.start();
    QVERIFY(window->isInitialised());
    QCOMPARE(fixture.takeMessages(), messages);
    QCOMPARE(ClientFixture::findAction(window.get(), QStringLiteral("menuAction_CheckUpd")) != nullptr, updateEntry);
    if (updateEntry) {
        ClientFixture::findAction(window.get(), QStringLiteral("menuAction_CheckUpd"))->trigger();
        QObject* updater = fixture.plugin(QStringLiteral("base_upgrade"));
        QCOMPARE(updater->property("checkInteractive"), QVariant(true));
        QCOMPARE(updater->property("initVersion").toString(), QStringLiteral("2.0.21.0715"));
        QCOMPARE(updater->property("moduleName").toString(), QStringLiteral("base_upgrade"));
    }
    // Every module plug-in receives the complete map of what was bound.
    QStringList bound;
    // Works out the expected names from the row: a :fail entry is skipped and any other loses its
    // suffix, so base_upgrade:ok becomes base_upgrade. With the updater refusing init,
    // base_session, base_tableexport and base_transport remain.
    for (const QString& entry : core) {
        if (!entry.endsWith(QLatin1String(":fail")))
            bound.append(entry.section(QLatin1Char(':'), 0, 0));
    }
    // The list comparison depends on order and the rows are not alphabetical, so the names are
    // sorted into the order expected from the plug-in.
    std::sort(bound.begin(), bound.end());
    QCOMPARE(fixture.plugin(QStringLiteral("plug_alpha"))->property("coreModules").toStringList(), bound);
}

// The window opens on the login page in Russian, with the entries of a logged-out user.
void StartupTest::loginPageFirst()
{
    ClientFixture fixture(QStringLiteral("startup-login-page"));
    QVERIFY(fixture.prepare({QStringLiteral("plug_alpha"), QStringLiteral("plug_public")}));
    auto window = fixture.start();
    // With everything in place no message box may appear, which also shows that each core module
    // was bound.
    QVERIFY(fixture.takeMessages().isEmpty());
    // Widgets are found by object name, so renaming one in the window's form breaks the lookups
    // here and below.
    auto* pages = window->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("page_Enter"));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("label_EnterLoginTitle"))->text(),
             QStringLiteral("Введите логин и пароль"));
    QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("lineEdit_EnterLogin"))->placeholderText(),
             QStringLiteral("Логин"));
    QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("pushButton_EnterOK"))->text(), QStringLiteral("Вход"));

    QStringList menus;
    // Collects the titles from left to right, so the comparison checks the position of the Tests
    // menu as well as its presence.
    for (QAction* action : window->menuBar()->actions())
        menus.append(action->text());
    // The public test module is listed before login, in a menu of its own group.
    QCOMPARE(menus, (QStringList{QStringLiteral("Файл"), QStringLiteral("Правка"), QStringLiteral("Управление"),
                                 QStringLiteral("Tests"), QStringLiteral("Помощь")}));
    QVERIFY(ClientFixture::findAction(window.get(), QStringLiteral("menuAction_Settings")));
    QVERIFY(ClientFixture::findAction(window.get(), QStringLiteral("menuAction_Exit")));
    QVERIFY(ClientFixture::findAction(window.get(), QStringLiteral("menuAction_About")));
    // Logging out and the home button make sense only with a user, so before login these actions
    // must not exist at all; a disabled action would fail here too, if findAction still finds it.
    QVERIFY(!ClientFixture::findAction(window.get(), QStringLiteral("menuAction_LogOut")));
    QVERIFY(!ClientFixture::findAction(window.get(), QStringLiteral("toolBarAction_Home")));
    QCOMPARE(ClientFixture::findAction(window.get(), QStringLiteral("menuAction_Settings"))->text(),
             QStringLiteral("Настройки..."));

    // The profile's folders exist and the user state is that of no user.
    QVERIFY(QFileInfo(fixture.profileDir() + QStringLiteral("sessions")).isDir());
}

// Also creates the Startup object whose version, name and translation the tests above rely on, so
// this class cannot run under a plain Qt Test main.
TALVIX_CLIENT_TEST_MAIN(StartupTest)
#include "StartupTest.moc"
