/*
 * Runs the real main window against linked test plug-ins and checks the host from outside, through
 * its widgets, its message boxes and the dynamic properties the plug-ins set on themselves. Each
 * test follows the same path: prepare the folder and settings, start the window, log in with an
 * account type, then trigger menu actions or call modules through base_session. The small helpers
 * translate between module names and widgets, and the position of a module in the session's
 * registry is the number used in the names of its entries. Each test has its own server scope and
 * fixture, so no test relies on the result of another.
 */
#include "ClientFixture.h"
#include "TestMain.h"

#include "client/MainWindow.h"
#include "iface/BaseSessionInterface.h"
#include "iface/ModuleInterface.h"
#include "iface/PluginFile.h"

#include <QAction>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

// The module host: loading, checking and sorting the plug-ins, listing them per account
// type, opening them as tabs, windows or information boxes, relaying the modules' calls,
// and what a logout leaves behind.
class HostTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadCheckAndSort();
    void listingPerAccountType_data();
    void listingPerAccountType();
    void groupMenusPerAccountType_data();
    void groupMenusPerAccountType();
    void reportSheetsForOrganisation_data();
    void reportSheetsForOrganisation();
    void homeButtonsLayout();
    void tabsAndOpeningRules();
    void oneTabSetting();
    void windowsAndInformation();
    void callModuleRelay();
    void logoutLeavesNothingOpen();
    void frameModuleOpensAsTab();

private:
    static const QStringList listingPlugins;
};

// These files are expected to load without any message, since the tests using the list check that
// no box was shown after login. Files that are meant to be refused are added only in
// loadCheckAndSort().
const QStringList HostTest::listingPlugins = {
    QStringLiteral("plug_alpha"),        QStringLiteral("plug_beta"),    QStringLiteral("plug_gamma"),
    QStringLiteral("plug_delta"),        QStringLiteral("plug_editor"),  QStringLiteral("plug_public"),
    QStringLiteral("plug_admin"),        QStringLiteral("plug_rawdata"), QStringLiteral("plug_sqlconsole"),
    QStringLiteral("plug_reportsheets"), QStringLiteral("plug_profile"), QStringLiteral("plug_oddtype")};

namespace {

// Gives null when the instance does not implement the interface. Like ClientFixture::plugin(), it
// needs a living window that holds the module.
base_session::Interface* sessionOf(const ClientFixture& fixture)
{
    return qobject_cast<base_session::Interface*>(fixture.plugin(QStringLiteral("base_session")));
}

// Names every loaded module in sorted order, listed for the user or not. The index in this list is
// also the number in the object names "modAct_", "modBtn_" and "modBarBtn_".
QStringList registryNames(const ClientFixture& fixture)
{
    base_session::Interface* session = sessionOf(fixture);
    QStringList names;
    for (int i = 0; i < session->moduleCount(); ++i)
        names.append(session->moduleNameAt(i));
    return names;
}

QTabWidget* tabs(MainWindow* window)
{
    return window->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
}

QStringList tabModules(MainWindow* window)
{
    QStringList names;
    // Tab 0 is the home page and belongs to no module, so the count starts at 1.
    for (int i = 1; i < tabs(window)->count(); ++i)
        names.append(tabs(window)->widget(i)->property("module").toString());
    return names;
}

// Goes through base_session as a module's own request would. The direct connection runs the call
// before invokeMethod() returns, so the tests can look at tabs and messages on the next line. The
// method is found by its name and argument types at run time, so a renamed or retyped callModule
// is not caught by the compiler.
void callModule(const ClientFixture& fixture, const QString& name, const QJsonObject& parameters = {})
{
    QMetaObject::invokeMethod(fixture.plugin(QStringLiteral("base_session")), "callModule", Qt::DirectConnection,
                              Q_ARG(QString, name), Q_ARG(QJsonObject, parameters));
}

// Looks only into menus directly below the menu bar and does not enter submenus. A null result
// means the module has no menu entry, which the listing tests use as an answer of its own.
QAction* menuActionOf(MainWindow* window, const QString& module)
{
    for (QMenu* menu : window->menuBar()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
        for (QAction* action : menu->actions()) {
            if (action->property("module").toString() == module)
                return action;
        }
    }
    return nullptr;
}

// The titles of the menus the menu bar shows; each of them must hold an entry.
QStringList shownMenus(MainWindow* window)
{
    QStringList titles;
    for (QAction* action : window->menuBar()->actions()) {
        // Hidden menus remain in the bar's action list, so visibility has to be asked for as well.
        if (!action->menu() || !action->isVisible())
            continue;
        // An empty menu is marked in the text rather than dropped, so that the count stays right
        // and a failing check prints which menu was empty.
        titles.append(action->menu()->isEmpty() ? QStringLiteral("(empty) ") + action->text() : action->text());
    }
    return titles;
}

} // namespace

void HostTest::initTestCase()
{
    TALVIX_REQUIRE_STANDIN();
}

// Only files named "plug_" with the plug-in suffix are tried; a file that is no library
// is reported, one of another kind or a second file of a loaded name is skipped, and the
// rest are sorted by their order, equal orders keeping the folder's order.
void HostTest::loadCheckAndSort()
{
    ClientFixture fixture(QStringLiteral("host-load"));
    QVERIFY(
        fixture.setModules(ClientFixture::allCore(),
                           {QStringLiteral("plug_alpha"), QStringLiteral("plug_alpha_copy"),
                            QStringLiteral("plug_beta"), QStringLiteral("plug_gamma"), QStringLiteral("plug_delta")}));
    // Added after setModules(), which would have cleared it away. The name passes the file filter,
    // but the content cannot be loaded as a library.
    QVERIFY(fixture.writeModuleFile(QStringLiteral("plug_broken.so"), "no library"));
    // A real plug-in under an acceptable file name, but not a module of the host's kind: it gets
    // past the name filter and loading, and is refused at the interface check.
    QVERIFY(fixture.linkModuleFile(QStringLiteral("plug_transport.so"),
                                   QStringLiteral(TALVIX_MODULE_DIR "/base_transport.so")));
    // The same valid plug-in twice under names that must not be tried: one lacks the prefix, the
    // other the suffix. Neither may appear in the registry, in a message or among the refused
    // files.
    QVERIFY(fixture.linkModuleFile(QStringLiteral("editor.so"), QStringLiteral(TEST_PLUGIN_DIR "/plug_editor.so")));
    QVERIFY(
        fixture.linkModuleFile(QStringLiteral("plug_editor.txt"), QStringLiteral(TEST_PLUGIN_DIR "/plug_editor.so")));
    QVERIFY(fixture.writeSettings());
    auto window = fixture.start();

    // Only the file that is no library raises a box. The duplicate and the foreign plug-in are
    // refused quietly and show up in the about box further down.
    const QStringList messages = fixture.takeMessages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(QLatin1String("plug_broken.so")), qPrintable(messages.first()));

    // The expected order, from the folder's own listing order.
    const QStringList listing =
        QDir(QFileInfo(ClientFixture::moduleFile(QStringLiteral("x"))).path()).entryList(QDir::Files, QDir::Unsorted);
    // Maps each file to the module name and order it reports. Two files report plug_alpha with
    // different orders, so the outcome depends on which is listed first: with plug_alpha.so first,
    // alpha has 8 and ties with gamma; with the copy first, alpha has 3 and stands before gamma.
    const QMap<QString, QPair<QString, int>> files{
        {QStringLiteral("plug_alpha.so"), {QStringLiteral("plug_alpha"), 8}},
        {QStringLiteral("plug_alpha_copy.so"), {QStringLiteral("plug_alpha"), 3}},
        {QStringLiteral("plug_beta.so"), {QStringLiteral("plug_beta"), 1}},
        {QStringLiteral("plug_gamma.so"), {QStringLiteral("plug_gamma"), 8}},
        {QStringLiteral("plug_delta.so"), {QStringLiteral("plug_delta"), 0}}};
    QList<QPair<QString, int>> loaded;
    QString alphaFile;
    for (const QString& file : listing) {
        if (!files.contains(file))
            continue;
        const auto entry = files.value(file);
        // The first file of a name wins and later ones are passed over, as the host is expected to
        // do.
        if (std::any_of(loaded.cbegin(), loaded.cend(), [&](const auto& l) { return l.first == entry.first; }))
            continue;
        // Remembers which of the two files was loaded, without its ".so", because the fixture
        // finds an instance by file and not by module name.
        if (entry.first == QLatin1String("plug_alpha"))
            alphaFile = file.chopped(3);
        loaded.append(entry);
    }
    // The sort has to be stable: two modules of order 8 must keep the folder's order. Delta (0)
    // and beta (1) come first in either case.
    std::stable_sort(loaded.begin(), loaded.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    QStringList expected;
    for (const auto& entry : loaded)
        expected.append(entry.first);
    QCOMPARE(registryNames(fixture), expected);

    for (const QString& file :
         {alphaFile, QStringLiteral("plug_beta"), QStringLiteral("plug_gamma"), QStringLiteral("plug_delta")}) {
        QObject* instance = fixture.plugin(file);
        // Exactly one initialisation per loaded module, so a file that was only inspected or
        // loaded twice would show here.
        QCOMPARE(instance->property("initCalls").toInt(), 1);
        QCOMPARE(instance->property("moduleName").toString(), files.value(file + QLatin1String(".so")).first);
        QCOMPARE(instance->property("hostName").toString(), QStringLiteral("MainWindow"));
    }
    QCOMPARE(fixture.plugin(QStringLiteral("base_session"))->property("moduleName").toString(),
             QStringLiteral("base_session"));
    QCOMPARE(fixture.plugin(QStringLiteral("base_transport"))->property("moduleName").toString(),
             QStringLiteral("base_transport"));

    // The about box names the refused files with their reasons.
    QMetaObject::invokeMethod(window.get(), "slotAboutAction", Qt::DirectConnection);
    auto* refused = window->findChild<QLabel*>(QStringLiteral("label_RefusedModules"));
    QVERIFY(refused);
    const QStringList lines = refused->text().split(QLatin1Char('\n'));
    // One heading and three refused files: the duplicate, the foreign plug-in and the broken
    // library. The two files with unsuitable names add no line.
    QVERIFY2(lines.size() == 4, qPrintable(refused->text()));
    QCOMPARE(lines.first(), QStringLiteral("Модули не загружены:"));
    // One of the two files of the name is refused, whichever the folder lists second.
    const QString duplicateReason = QStringLiteral(".so: модуль с именем plug_alpha уже загружен");
    // Unequal truth values mean exactly one of the two lines is present; both or neither fails.
    QVERIFY2(lines.contains(QLatin1String("plug_alpha") + duplicateReason)
                 != lines.contains(QLatin1String("plug_alpha_copy") + duplicateReason),
             qPrintable(refused->text()));
    QVERIFY(lines.contains(QStringLiteral("plug_transport.so: это не модуль этой программы")));
    // Only the start of the line is compared, which leaves the wording of the load error open.
    QVERIFY(std::any_of(lines.cbegin(), lines.cend(),
                        [](const QString& line) { return line.startsWith(QLatin1String("plug_broken.so: ")); }));
}

void HostTest::listingPerAccountType_data()
{
    QTest::addColumn<int>("userType");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QStringList>("listed");
    const QString alpha = QStringLiteral("plug_alpha");
    const QString beta = QStringLiteral("plug_beta");
    const QString gamma = QStringLiteral("plug_gamma");
    const QString delta = QStringLiteral("plug_delta");
    const QString editor = QStringLiteral("plug_editor");
    const QString publicModule = QStringLiteral("plug_public");
    const QString admin = QStringLiteral("plug_admin");
    const QString rawdata = QStringLiteral("plug_rawdata");
    const QString sqlconsole = QStringLiteral("plug_sqlconsole");
    const QString sheets = QStringLiteral("plug_reportsheets");
    const QString profile = QStringLiteral("plug_profile");
    const QString odd = QStringLiteral("plug_oddtype");
    const QString plain = QStringLiteral("host-listing");
    const QString reference = QStringLiteral("host-listing-" TALVIX_SERVER_HOST);
    // Between the rows, beta goes to system-wide accounts and gamma to organisations, admin and
    // sqlconsole appear only for types 1 and 2, and rawdata is withheld from the organisation
    // operators 130 and 131. The order inside a row does not matter, as the test sorts both sides.
    QTest::newRow("root") << 1 << plain << QStringList{delta, beta,    alpha,      editor,  publicModule,
                                                       admin, rawdata, sqlconsole, profile, odd};
    QTest::newRow("extended administrator")
        << 2 << plain
        << QStringList{delta, beta, alpha, editor, publicModule, admin, rawdata, sqlconsole, profile, odd};
    QTest::newRow("extended operator") << 3 << plain
                                       << QStringList{delta, beta, alpha, editor, publicModule, rawdata, profile, odd};
    QTest::newRow("organisation administrator")
        << 129 << plain << QStringList{delta, alpha, gamma, editor, publicModule, rawdata, profile, odd};
    QTest::newRow("organisation operator")
        << 130 << plain << QStringList{delta, alpha, gamma, editor, publicModule, profile, odd};
    QTest::newRow("reference server, system-wide")
        << 4 << reference << QStringList{delta, beta, alpha, editor, publicModule, rawdata, sheets, profile, odd};
    // The reference server alone is not enough for the report sheets: the user belongs to the
    // fixture's default company, so they stay out.
    QTest::newRow("reference server, other organisation")
        << 131 << reference << QStringList{delta, alpha, gamma, editor, publicModule, profile, odd};
}

// What a user sees after login follows the account type: the access checks of the
// modules and the host's own gates; every listed module gets the records, and every
// entry carries the module's name.
void HostTest::listingPerAccountType()
{
    QFETCH(int, userType);
    QFETCH(QString, scope);
    QFETCH(QStringList, listed);
    ClientFixture fixture(scope);
    QVERIFY(fixture.prepare(listingPlugins));
    auto window = fixture.startLoggedIn(QStringLiteral("user"), 77, userType);
    QVERIFY(window->isLoggedIn());
    QVERIFY(fixture.takeMessages().isEmpty());

    const QStringList order = registryNames(fixture);
    QStringList listedInOrder;
    for (const QString& name : order) {
        if (listed.contains(name))
            listedInOrder.append(name);
    }
    // Modules of equal order keep the folder's order, which the file system chooses.
    listedInOrder.sort();
    listed.sort();
    // Also fails when an expected module was not loaded at all, because the left side is built
    // from the registry.
    QCOMPARE(listedInOrder, listed);
    for (const QString& name : order) {
        QObject* module = fixture.plugin(name);
        if (listed.contains(name)) {
            QCOMPARE(module->property("userType").toInt(), userType);
            QCOMPARE(module->property("userId").toLongLong(), 77);
        } else {
            // An invalid property means it was never set, which is stronger than a value of 0: a
            // module that is not listed must not receive the user's record at all.
            QVERIFY2(!module->property("userType").isValid(), qPrintable(name));
        }
    }

    // Entries: menus for modules shown in the menu, the tool bar and home buttons.
    const QStringList inMenu{QStringLiteral("plug_alpha"),        QStringLiteral("plug_beta"),
                             QStringLiteral("plug_gamma"),        QStringLiteral("plug_delta"),
                             QStringLiteral("plug_public"),       QStringLiteral("plug_admin"),
                             QStringLiteral("plug_rawdata"),      QStringLiteral("plug_sqlconsole"),
                             QStringLiteral("plug_reportsheets"), QStringLiteral("plug_oddtype")};
    // Editor and profile are in neither list: they are listed for the user and get the records,
    // yet have no entry and open only by a call.
    const QStringList onHome{QStringLiteral("plug_alpha"), QStringLiteral("plug_beta"), QStringLiteral("plug_gamma")};
    for (const QString& name : order) {
        // The number comes from the full registry, so modules that are not listed leave gaps in
        // the numbering of the entries.
        const int index = order.indexOf(name);
        QAction* menuAction = menuActionOf(window.get(), name);
        // Compares presence with expectation in both directions, so a superfluous entry fails as
        // well as a missing one.
        QCOMPARE(menuAction != nullptr, listed.contains(name) && inMenu.contains(name));
        if (menuAction) {
            QCOMPARE(menuAction->objectName(), QStringLiteral("modAct_%1").arg(index));
            // Relies on the action being a child of its group's menu; the menu's title must be the
            // group the module itself reports.
            QCOMPARE(qobject_cast<QMenu*>(menuAction->parent())->title(),
                     qobject_cast<module::Interface*>(fixture.plugin(name))->group());
        }
        auto* button = window->findChild<QToolButton*>(QStringLiteral("modBtn_%1").arg(index));
        QCOMPARE(button != nullptr, listed.contains(name) && onHome.contains(name));
        if (button) {
            QCOMPARE(button->property("module").toString(), name);
            // homeButtonsLayout() computes its positions from this size, so a change here changes
            // the numbers there too.
            QCOMPARE(button->size(), QSize(140, 130));
        }
        QAction* barAction = ClientFixture::findAction(window.get(), QStringLiteral("modBarBtn_%1").arg(index));
        QCOMPARE(barAction != nullptr, listed.contains(name) && name == QLatin1String("plug_alpha"));
        if (barAction)
            QCOMPARE(barAction->property("module").toString(), name);
    }
    auto* alphaButton =
        window->findChild<QToolButton*>(QStringLiteral("modBtn_%1").arg(order.indexOf(QStringLiteral("plug_alpha"))));
    // The button breaks the title over two lines, while the tab in tabsAndOpeningRules() shows it
    // on one.
    QCOMPARE(alphaButton->text(), QStringLiteral("Values of\nmeters (Administrator)"));

    // Group menus stand before "Help", which stays last.
    const QList<QAction*> menus = window->menuBar()->actions();
    QCOMPARE(menus.last()->text(), QStringLiteral("Помощь"));
    QCOMPARE(menus.at(2)->text(), QStringLiteral("Управление"));

    // The user panel.
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("label_HomeUserId"))->text(),
             QStringLiteral("0x000000000000004D"));
    const bool organisation = userType >= 129;
    // The window is never shown in this test, so isVisible() would be false for every label.
    // isVisibleTo() tells whether the label would appear together with the window.
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("label_HomeTitleCompany"))->isVisibleTo(window.get()),
             organisation);
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("label_HomeCompany"))->text(),
             organisation ? QStringLiteral("ООО «Водоканал»") : QString());
}

void HostTest::groupMenusPerAccountType_data()
{
    QTest::addColumn<int>("userType");
    QTest::addColumn<QStringList>("groups");
    QTest::newRow("root") << 1 << QStringList{"Tests", "Diagnostics"};
    QTest::newRow("extended operator") << 3 << QStringList{"Tests", "Diagnostics"};
    // Types 129 and 130 differ in the listing only by plug_rawdata, and the Diagnostics menu goes
    // with it. "Reports" is in no row, so that menu must stay away in all four.
    QTest::newRow("organisation administrator") << 129 << QStringList{"Tests", "Organisation", "Diagnostics"};
    QTest::newRow("organisation operator") << 130 << QStringList{"Tests", "Organisation"};
}

// A group menu is shown only while the user may open one of its modules; after logout
// the groups of the account's modules go, and so does every menu left without entries.
void HostTest::groupMenusPerAccountType()
{
    QFETCH(int, userType);
    QFETCH(QStringList, groups);
    ClientFixture fixture(QStringLiteral("host-menus"));
    QVERIFY(fixture.prepare(listingPlugins));
    auto window = fixture.startLoggedIn(QStringLiteral("user"), 77, userType);
    QVERIFY(window->isLoggedIn());
    const QStringList allGroups{"Tests", "Organisation", "Diagnostics", "Reports"};
    const QStringList shown = shownMenus(window.get());
    for (const QString& group : allGroups)
        QVERIFY2(shown.contains(group) == groups.contains(group), qPrintable(group + ": " + shown.join(", ")));
    QVERIFY2(!shown.join(QString()).contains(QStringLiteral("(empty)")), qPrintable(shown.join(", ")));

    // The logout is asked for on the session module, not on the window, so the check also covers
    // the host's reaction to it.
    QMetaObject::invokeMethod(fixture.plugin(QStringLiteral("base_session")), "logoutNow", Qt::DirectConnection);
    QVERIFY(!window->isLoggedIn());
    const QStringList afterLogout = shownMenus(window.get());
    // Only the module every visitor may open is left in a group.
    for (const QString& group : allGroups)
        QVERIFY2(afterLogout.contains(group) == (group == QLatin1String("Tests")),
                 qPrintable(group + ": " + afterLogout.join(", ")));
    QVERIFY2(!afterLogout.join(QString()).contains(QStringLiteral("(empty)")), qPrintable(afterLogout.join(", ")));
    // File, Edit, Help and the public module's group: the control menu, empty, goes too.
    QCOMPARE(afterLogout.size(), 4);
    // The four fixed menus are File, Edit, the control menu and Help. An organisation
    // administrator with three groups therefore sees seven.
    QCOMPARE(shown.size(), 4 + groups.size());
}

void HostTest::reportSheetsForOrganisation_data()
{
    QTest::addColumn<double>("companyId");
    QTest::addColumn<QString>("companyName");
    QTest::addColumn<bool>("listed");
    const QString reportName = QString::fromUtf8(TALVIX_REPORT_COMPANY_NAME);
    const QString otherName = QStringLiteral("ООО «Водоканал»");
    // The id alone is enough, even beside another organisation's name. The next row is the reverse
    // case, and the last two show that the name is compared exactly, including case and trailing
    // blanks.
    QTest::newRow("report organisation by id") << double(TALVIX_REPORT_COMPANY_ID) << otherName << true;
    QTest::newRow("report organisation by name") << 9000000001.0 << reportName << true;
    QTest::newRow("name differs in case") << 9000000001.0 << reportName.toLower() << false;
    QTest::newRow("name with a blank") << 9000000001.0 << reportName + QLatin1Char(' ') << false;
}

// On the reference server an organisation's user sees the report sheets only when the
// organisation is the report organisation, by its id or by its exact name.
void HostTest::reportSheetsForOrganisation()
{
    QFETCH(double, companyId);
    QFETCH(QString, companyName);
    QFETCH(bool, listed);
    ClientFixture fixture(QStringLiteral("host-sheets-" TALVIX_SERVER_HOST));
    QVERIFY(fixture.prepare(listingPlugins));
    QJsonObject row = ClientFixture::userRow(78, 130, QStringLiteral("org"));
    // insert() replaces the company values that userRow() sets for type 130.
    row.insert(QStringLiteral("companyId"), companyId);
    row.insert(QStringLiteral("companyName"), companyName);
    QVERIFY(fixture.installUser(QStringLiteral("org"), QStringLiteral("pw"), row));
    // Start and login are separate here because startLoggedIn() would install the standard row
    // over the one just prepared.
    auto window = fixture.start();
    QVERIFY(fixture.login(window.get(), QStringLiteral("org"), QStringLiteral("pw")));
    QVERIFY(fixture.takeMessages().isEmpty());
    QCOMPARE(menuActionOf(window.get(), QStringLiteral("plug_reportsheets")) != nullptr, listed);
    // Access is checked twice: the menu entry must be absent, and the module must not have
    // received the user's record either.
    QCOMPARE(fixture.plugin(QStringLiteral("plug_reportsheets"))->property("userType").isValid(), listed);
}

// The home buttons stand 22 pixels apart from (2, 2); a button that would start beyond
// the usable width (the page's width less 180) opens a new row, and the container takes
// the extent of the buttons, at most the usable height.
void HostTest::homeButtonsLayout()
{
    ClientFixture fixture(QStringLiteral("host-home-layout"));
    QVERIFY(fixture.prepare(listingPlugins));
    // Type 1 gets alpha and beta on the home page but not gamma, so exactly two buttons are laid
    // out.
    auto window = fixture.startLoggedIn(QStringLiteral("user"), 77, 1);
    QVERIFY(window->isLoggedIn());
    // The expected positions depend on real widget sizes, which are settled only once the window
    // is shown and its events are processed.
    window->show();
    QCoreApplication::processEvents();
    auto* operations = window->findChild<QWidget*>(QStringLiteral("widget_HomeOperations"));
    auto* container = window->findChild<QWidget*>(QStringLiteral("widget_HomeContainer"));
    const auto buttons = [container]() {
        QList<QPoint> places;
        for (QToolButton* button : container->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
            places.append(button->pos());
        return places;
    };
    // The arrangement follows a change of page, and setting the current index again would change
    // nothing. Leaving the home page (1) for page 0 and coming back forces a new layout.
    const auto rearrange = [&window]() {
        auto* pages = window->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
        pages->setCurrentIndex(0);
        pages->setCurrentIndex(1);
    };

    QVERIFY2(operations->width() - 180 >= 164, "the home page is too narrow for two buttons in a row");
    rearrange();
    // The second button starts at 2 + 140 + 22 = 164. The container then needs 164 + 140 + 2 = 306
    // in width and 2 + 130 + 2 = 134 in height, unless the page height less 40 is smaller.
    QCOMPARE(buttons(), (QList<QPoint>{QPoint(2, 2), QPoint(164, 2)}));
    QCOMPARE(container->minimumWidth(), 306);
    QCOMPARE(container->maximumWidth(), 306);
    QCOMPARE(container->minimumHeight(), qMin(134, operations->height() - 40));

    // Leaves a usable width of 300 - 180 = 120. The second button would start at 164, beyond it,
    // and moves to a new row at 2 + 130 + 22 = 154. The container shrinks to 2 + 140 + 2 = 144 and
    // grows to 154 + 130 + 2 = 286.
    operations->setFixedWidth(300);
    rearrange();
    QCOMPARE(buttons(), (QList<QPoint>{QPoint(2, 2), QPoint(2, 154)}));
    QCOMPARE(container->maximumWidth(), 144);
    QCOMPARE(container->maximumHeight(), qMin(286, operations->height() - 40));
}

// Tabs: a module opens in a new tab unless it is single-instance and open already; a
// null widget opens nothing; a page that refuses to close stays with an error; the home
// page cannot be closed.
void HostTest::tabsAndOpeningRules()
{
    ClientFixture fixture(QStringLiteral("host-tabs"));
    QVERIFY(fixture.prepare(listingPlugins));
    auto window = fixture.startLoggedIn(QStringLiteral("admin"), 5, 2);
    QVERIFY(window->isLoggedIn());

    menuActionOf(window.get(), QStringLiteral("plug_alpha"))->trigger();
    menuActionOf(window.get(), QStringLiteral("plug_alpha"))->trigger();
    QCOMPARE(tabModules(window.get()), (QStringList{QStringLiteral("plug_alpha"), QStringLiteral("plug_alpha")}));
    QWidget* page = tabs(window.get())->widget(2);
    // The attribute makes a successful close delete the page, so the plug-in's widget does not
    // outlive its tab.
    QVERIFY(page->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(tabs(window.get())->tabText(2), QStringLiteral("Values of meters (Administrator)"));
    QCOMPARE(tabs(window.get())->currentIndex(), 2);
    // The module is given the names of all loaded modules in registry order, including gamma,
    // which this account cannot open.
    QCOMPARE(fixture.plugin(QStringLiteral("plug_alpha"))->property("moduleNames").toStringList(),
             registryNames(fixture));

    // Single instance: the second request switches to the open tab.
    const int betaIndex = registryNames(fixture).indexOf(QStringLiteral("plug_beta"));
    window->findChild<QToolButton*>(QStringLiteral("modBtn_%1").arg(betaIndex))->click();
    // Going back to the home page first makes the switch visible; otherwise beta would already be
    // the current tab.
    tabs(window.get())->setCurrentIndex(0);
    callModule(fixture, QStringLiteral("plug_beta"));
    QCOMPARE(fixture.plugin(QStringLiteral("plug_beta"))->property("createCalls").toInt(), 1);
    // Home is 0, the two alpha pages are 1 and 2, so beta is 3. One create call for two requests
    // shows that the page was reused.
    QCOMPARE(tabs(window.get())->currentIndex(), 3);

    // A module that fails to create its widget opens nothing and leaves nothing busy.
    fixture.plugin(QStringLiteral("plug_editor"))->setProperty("createNull", true);
    callModule(fixture, QStringLiteral("plug_editor"));
    QCOMPARE(tabs(window.get())->count(), 4);
    QVERIFY(window->menuBar()->isEnabled());

    // A page that refuses to close stays; the home page is never closed.
    fixture.plugin(QStringLiteral("plug_alpha"))->setProperty("refuseClose", true);
    // Emits the tab widget's own signal, as a click on the close button would, so the host's
    // handler runs with the given index.
    QMetaObject::invokeMethod(tabs(window.get()), "tabCloseRequested", Q_ARG(int, 1));
    QCOMPARE(fixture.takeMessages(), QStringList{QStringLiteral("Не удалось корректно закрыть страницу")});
    QCOMPARE(tabs(window.get())->count(), 4);
    QMetaObject::invokeMethod(tabs(window.get()), "tabCloseRequested", Q_ARG(int, 0));
    QCOMPARE(tabs(window.get())->count(), 4);
    // Beta still closes after the refusal, so one stubborn page does not block the others. The
    // empty message list below also covers the attempt on the home page, which is ignored without
    // an error.
    QMetaObject::invokeMethod(tabs(window.get()), "tabCloseRequested", Q_ARG(int, 3));
    QCOMPARE(tabModules(window.get()), (QStringList{QStringLiteral("plug_alpha"), QStringLiteral("plug_alpha")}));
    QVERIFY(fixture.takeMessages().isEmpty());
}

// With the one-tab setting a module shown in the menu reuses its tab; one that is not in
// the menu opens a tab per request.
void HostTest::oneTabSetting()
{
    ClientFixture fixture(QStringLiteral("host-onetab"));
    QVERIFY(fixture.prepare(listingPlugins, {{QStringLiteral("view/onetab"), true}}));
    auto window = fixture.startLoggedIn(QStringLiteral("admin"), 5, 2);
    QVERIFY(window->isLoggedIn());
    for (int i = 0; i < 2; ++i) {
        menuActionOf(window.get(), QStringLiteral("plug_alpha"))->trigger();
        // Alpha has a menu entry and editor has none, which alone decides the outcome: two
        // requests each give one alpha tab and two editor tabs. The changing parameter shows that
        // the second request reached the module too.
        callModule(fixture, QStringLiteral("plug_editor"), {{QStringLiteral("New"), i}});
    }
    QCOMPARE(tabModules(window.get()),
             (QStringList{QStringLiteral("plug_alpha"), QStringLiteral("plug_editor"), QStringLiteral("plug_editor")}));
    QCOMPARE(fixture.plugin(QStringLiteral("plug_editor"))->property("lastParameters").toString(),
             QStringLiteral("{\"New\":1}"));
}

// A window module opens as a window of its own (window-modal when it asks), an
// information module shows its box, an unknown type is an error.
void HostTest::windowsAndInformation()
{
    ClientFixture fixture(QStringLiteral("host-windows"));
    QVERIFY(fixture.prepare(listingPlugins));
    // Type 130 is an organisation account, which gamma needs to be listed; delta and oddtype are
    // listed for it as well.
    auto window = fixture.startLoggedIn(QStringLiteral("org"), 6, 130);
    QVERIFY(window->isLoggedIn());

    menuActionOf(window.get(), QStringLiteral("plug_gamma"))->trigger();
    QWidget* gamma = nullptr;
    // The window is searched by object name among the top-level widgets of the application, since
    // it is no page of the main window.
    for (QWidget* candidate : QApplication::topLevelWidgets()) {
        if (candidate->objectName() == QLatin1String("plug_gamma_widget"))
            gamma = candidate;
    }
    QVERIFY(gamma);
    QVERIFY(gamma->isVisible());
    QCOMPARE(gamma->windowModality(), Qt::WindowModal);
    QCOMPARE(gamma->property("module").toString(), QStringLiteral("plug_gamma"));
    // Only the home page is counted: a window module must not take a tab as well.
    QCOMPARE(tabs(window.get())->count(), 1);

    menuActionOf(window.get(), QStringLiteral("plug_delta"))->trigger();
    QCOMPARE(fixture.takeMessages(),
             QStringList{QStringLiteral("Данные модуля plug_delta\nАвтор: plug_delta author\nВерсия: 1.0.plug_delta\n"
                                        "Описание: plug_delta description")});
    // takeMessages() returns texts only, but the responder keeps its records, so the caption can
    // still be read after the text was taken.
    QCOMPARE(fixture.responder().messageBoxes().last().caption, QStringLiteral("Информация"));
    QCOMPARE(tabs(window.get())->count(), 1);

    // An unknown type does not keep a module out of the menu; the error comes only when it is
    // opened.
    menuActionOf(window.get(), QStringLiteral("plug_oddtype"))->trigger();
    QCOMPARE(fixture.takeMessages(), QStringList{QStringLiteral("Неизвестный тип модуля")});
}

// Modules open each other through the session profile module, with parameters, but only
// modules listed for the user and only while someone is logged in.
void HostTest::callModuleRelay()
{
    ClientFixture fixture(QStringLiteral("host-call"));
    QVERIFY(fixture.prepare(listingPlugins));
    QVERIFY(fixture.installUser(QStringLiteral("operator"), QStringLiteral("pw"),
                                ClientFixture::userRow(9000000000123, 3, QStringLiteral("operator"))));
    auto window = fixture.start();
    window->show();

    callModule(fixture, QStringLiteral("plug_editor"), {{QStringLiteral("AddressId"), 5}});
    // Without a logged-in user the request is dropped silently: the module creates nothing and no
    // box appears. After login an unknown name does raise a message.
    QVERIFY(!fixture.plugin(QStringLiteral("plug_editor"))->property("createCalls").isValid());
    QVERIFY(fixture.takeMessages().isEmpty());

    QVERIFY(fixture.login(window.get(), QStringLiteral("operator"), QStringLiteral("pw")));
    callModule(fixture, QStringLiteral("plug_editor"), {{QStringLiteral("AddressId"), 5}});
    QCOMPARE(tabModules(window.get()), QStringList{QStringLiteral("plug_editor")});
    QCOMPARE(fixture.plugin(QStringLiteral("plug_editor"))->property("lastParameters").toString(),
             QStringLiteral("{\"AddressId\":5}"));

    callModule(fixture, QStringLiteral("plug_none"));
    QCOMPARE(fixture.takeMessages(), QStringList{QStringLiteral("Не найден модуль: plug_none.")});
    // Loaded, but not for an operator.
    callModule(fixture, QStringLiteral("plug_admin"));
    // The answer is the same as for a module that does not exist, and the module's create method
    // is not reached.
    QCOMPARE(fixture.takeMessages(), QStringList{QStringLiteral("Не найден модуль: plug_admin.")});
    QVERIFY(!fixture.plugin(QStringLiteral("plug_admin"))->property("createCalls").isValid());

    // The account link opens the profile module with the user's id.
    QTest::mousePress(window->findChild<QLabel*>(QStringLiteral("label_HomeAccaunt")), Qt::LeftButton);
    QCOMPARE(tabModules(window.get()), (QStringList{QStringLiteral("plug_editor"), QStringLiteral("plug_profile")}));
    // The id is beyond 32 bits and must come through whole, as plain digits, from the login answer
    // to the module's parameters.
    QCOMPARE(fixture.plugin(QStringLiteral("plug_profile"))->property("lastParameters").toString(),
             QStringLiteral("{\"UserId\":9000000000123}"));
}

// After a logout, also one asked for by the session profile module, no page or window of
// the previous user stays, even one that refused to close, and every module was stopped.
void HostTest::logoutLeavesNothingOpen()
{
    ClientFixture fixture(QStringLiteral("host-logout"));
    QVERIFY(fixture.prepare(listingPlugins));
    QVERIFY(fixture.installUser(QStringLiteral("org"), QStringLiteral("pw"),
                                ClientFixture::userRow(6, 129, QStringLiteral("org"))));
    auto window = fixture.start();
    window->show();
    QVERIFY(fixture.login(window.get(), QStringLiteral("org"), QStringLiteral("pw")));
    menuActionOf(window.get(), QStringLiteral("plug_alpha"))->trigger();
    callModule(fixture, QStringLiteral("plug_editor"));
    menuActionOf(window.get(), QStringLiteral("plug_gamma"))->trigger();
    // The refusal is switched on after the pages are open. Closing one tab respects it, as
    // tabsAndOpeningRules() shows, but a logout must remove the tab and the separate window all
    // the same.
    fixture.plugin(QStringLiteral("plug_alpha"))->setProperty("refuseClose", true);
    fixture.plugin(QStringLiteral("plug_gamma"))->setProperty("refuseClose", true);
    // Taken as a baseline because stops may already have been counted before this point; only the
    // increase caused by the logout matters.
    const int stopsBefore = fixture.plugin(QStringLiteral("plug_delta"))->property("stopCalls").toInt();

    QMetaObject::invokeMethod(fixture.plugin(QStringLiteral("base_session")), "logoutNow", Qt::DirectConnection);
    QVERIFY(!window->isLoggedIn());
    QCOMPARE(tabs(window.get())->count(), 1);
    // Widgets given to deleteLater() exist until their delete event is handled. No event loop runs
    // here, so the events are delivered by hand before the search for leftovers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QString& name : {QStringLiteral("plug_alpha_widget"), QStringLiteral("plug_editor_widget"),
                                QStringLiteral("plug_gamma_widget")}) {
        // Pages would be found below the main window, a separate window such as gamma's only among
        // the top-level widgets, so both places are searched.
        bool found = window->findChild<QWidget*>(name) != nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            found = found || top->objectName() == name;
        QVERIFY2(!found, qPrintable(name));
    }
    // Delta was never opened, yet it is stopped exactly once: the stop goes to modules without a
    // page too.
    QCOMPARE(fixture.plugin(QStringLiteral("plug_delta"))->property("stopCalls").toInt(), stopsBefore + 1);
    // Only what a logged-out user may see is listed again.
    QVERIFY(!menuActionOf(window.get(), QStringLiteral("plug_alpha")));
    QVERIFY(menuActionOf(window.get(), QStringLiteral("plug_public")));
    QCOMPARE(window->currentUser().id, 0);
    QCOMPARE(window->currentCompany().companyId, 0);
    QVERIFY(window->currentCompany().companyName.isEmpty());
}

// A module plug-in built on the frame loads in the client like any other: it is listed,
// opens as a tab and fills its filters from the server through the real transport.
void HostTest::frameModuleOpensAsTab()
{
    ClientFixture fixture(QStringLiteral("host-frame"));
    QVERIFY(fixture.prepare({}));
    // Linked by hand after prepare(), which clears the folder and takes its plug-ins only from
    // TEST_PLUGIN_DIR, while this one is built elsewhere.
    QVERIFY(fixture.linkModuleFile(talvix::pluginFileName(QStringLiteral("plug_sample")),
                                   QStringLiteral(FRAME_SAMPLE_DIR "/")
                                       + talvix::pluginFileName(QStringLiteral("plug_sample"))));
    // Wraps rows in the same answer envelope as installUser(), but without a match part, so the
    // answer does not depend on the request's fields.
    const auto table = [](const QJsonArray& rows) {
        return QJsonObject{
            {QStringLiteral("envelope"), QJsonObject{{QStringLiteral("resultType"), QStringLiteral("TABLE")},
                                                     {QStringLiteral("errorCode"), 0},
                                                     {QStringLiteral("data"), rows}}}};
    };
    QVERIFY(fixture.server().installFixture(
        QStringLiteral("Get_CompanyList"),
        table({QJsonObject{{QStringLiteral("id"), 5}, {QStringLiteral("name"), QStringLiteral("ООО Альфа")}}})));
    QVERIFY(fixture.server().installFixture(
        QStringLiteral("Get_AddressTable"),
        table({QJsonObject{{QStringLiteral("id"), 3}, {QStringLiteral("name"), QStringLiteral("ул. Лесная, 1")}}})));

    auto window = fixture.startLoggedIn(QStringLiteral("admin"), 5, 2);
    QVERIFY(window->isLoggedIn());
    QVERIFY(registryNames(fixture).contains(QStringLiteral("plug_sample")));
    QAction* action = menuActionOf(window.get(), QStringLiteral("plug_sample"));
    QVERIFY(action);
    action->trigger();

    QCOMPARE(tabModules(window.get()), QStringList{QStringLiteral("plug_sample")});
    QCOMPARE(tabs(window.get())->currentIndex(), 1);
    // A failed request or a refused module would have shown a box; the commands gathered below
    // prove that the server was really asked.
    QVERIFY(fixture.takeMessages().isEmpty());
    QStringList commands;
    for (const QJsonObject& request : fixture.server().requests()) {
        // A request is a list of name and value pairs; the value of "CMD" names the command.
        for (const auto& field : talvix::test::StandinServer::fields(request)) {
            if (field.first == QLatin1String("CMD"))
                commands.append(field.second);
        }
    }
    // Tests for membership and not for an exact list, because the login sends a command of its
    // own.
    QVERIFY(commands.contains(QStringLiteral("Get_CompanyList")));
    QVERIFY(commands.contains(QStringLiteral("Get_AddressTable")));
}

TALVIX_CLIENT_TEST_MAIN(HostTest)
#include "HostTest.moc"
