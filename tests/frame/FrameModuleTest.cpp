/*
 * Checks, without any server, the access rules, the built sample plug-ins and the device command
 * menu. initTestCase installs the translation, loads the session and then plug_sample, in that
 * order, and the later functions share the resulting host, module and QObject pointer. The menu
 * tests give DevCmd no transport, so they stay on paths that end before a request would be sent.
 * UserLog records the boxes, busy texts and dialogs, and a test compares the whole list, so an
 * extra message fails it just as a lacking one does.
 */
#include "frame/DevCmd.h"
#include "frame/FormFrame.h"
#include "frame/ModuleInfo.h"

#include "iface/PluginFile.h"
#include "metering/Dictionaries.h"
#include "testkit/PluginHost.h"
#include "testkit/Translation.h"

#include <QAction>
#include <QInputDialog>
#include <QJsonObject>
#include <QMenu>
#include <QPluginLoader>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

using talvix::AccessRule;
using talvix::test::PluginHost;
using talvix::test::UserLog;

// QTest columns and QFETCH pass values through the Qt meta-type system, so the enum has to be
// declared to it, at global scope and before its first use as a column.
Q_DECLARE_METATYPE(AccessRule)

namespace {

// Copy of one menu action's text and dynamic properties. An invalid QVariant means the property
// was not set, which the tests keep apart from a value of 0.
struct MenuEntry
{
    QString text;
    QVariant cmd;
    QVariant value;
    QVariant resCode;
};

} // namespace

class FrameModuleTest : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs the private slots in the order declared here, after initTestCase; a slot ending
    // in _data fills the table for its namesake. If initTestCase fails, none of the others run.
    void initTestCase();
    void accessRules_data();
    void accessRules();
    void builtPluginsApplyTheirRule_data();
    void builtPluginsApplyTheirRule();
    void metadataAndIdentifier();
    void answersOfTheModule();
    void onlyThePluginExportsAreVisible();
    void missingCoreModuleIsShownAndNoFormStays_data();
    void missingCoreModuleIsShownAndNoFormStays();
    void cancelWithoutFormReachesNoOne();
    void formWithoutModule();
    void commandMenuEntries();
    void commandMenuPerResource_data();
    void commandMenuPerResource();
    void commandPrompts_data();
    void commandPrompts();
    void entriesDoNothingBeforeADeviceIsShown();

private:
    // Qt keeps only a pointer to an installed translator, so it has to live as long as the tests
    // do.
    QTranslator translator;
    PluginHost host;
    // The same plug-in object as sampleObject, seen through its interface. Both are set once in
    // initTestCase and are not deleted here.
    module::Interface* sample = nullptr;
    QObject* sampleObject = nullptr;
};

void FrameModuleTest::initTestCase()
{
    // Has to come before the plug-in is loaded: the module takes its title, description and group
    // from the translators installed at that moment.
    QVERIFY(talvix::test::installProgramTranslation(&translator));
    QVERIFY2(host.loadSession(), qPrintable(host.error()));
    sample = host.loadModule(talvix::test::pluginPath(QStringLiteral("plug_sample")));
    QVERIFY2(sample, qPrintable(host.error()));
    // A cast across from the interface to the QObject part of the same object, which the signal
    // spies and meta-object checks need. It yields null if the object is no QObject.
    sampleObject = dynamic_cast<QObject*>(sample);
    QVERIFY(sampleObject);
}

// Crosses six rules with eleven account types, giving 66 rows. The expected answer comes from an
// inclusive range: rule C spans 1 to 129, so "C, 129" is allowed and "C, 130" is not.
void FrameModuleTest::accessRules_data()
{
    QTest::addColumn<AccessRule>("rule");
    QTest::addColumn<int>("accountType");
    QTest::addColumn<bool>("allowed");

    struct Rule
    {
        const char* name;
        AccessRule rule;
        int lowest;
        int highest;
    };
    const Rule rules[] = {{"A", AccessRule::AnyAccount, 1, 65535}, {"B", AccessRule::UpTo130, 1, 130},
                          {"C", AccessRule::UpTo129, 1, 129},      {"D", AccessRule::UpTo128, 1, 128},
                          {"E", AccessRule::SystemRoles, 1, 2},    {"F", AccessRule::Everyone, 0, 65535}};
    // Each upper limit is here together with the value after it: 2 and 3, 128 and 129, 129 and
    // 130, 130 and 131. Zero separates Everyone from the rules that start at 1, and 65535 is the
    // largest value a ushort holds.
    const int accountTypes[] = {0, 1, 2, 3, 4, 128, 129, 130, 131, 132, 65535};
    for (const Rule& rule : rules) {
        for (int type : accountTypes)
            QTest::addRow("%s, %d", rule.name, type)
                << rule.rule << type << (type >= rule.lowest && type <= rule.highest);
    }
}

void FrameModuleTest::accessRules()
{
    QFETCH(AccessRule, rule);
    QFETCH(int, accountType);
    QFETCH(bool, allowed);

    QCOMPARE(talvix::isAccessAllowed(rule, ushort(accountType), true), allowed);
    // Being logged out outweighs the rule, even Everyone.
    QVERIFY(!talvix::isAccessAllowed(rule, ushort(accountType), false));
}

// The expected answers follow AnyAccount for plug_sample, which refuses 0 but takes 131, and
// SystemRoles for plug_sample_admin, which takes 2 but refuses 3.
void FrameModuleTest::builtPluginsApplyTheirRule_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<int>("accountType");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("any account, 0") << "plug_sample" << 0 << true << false;
    QTest::newRow("any account, 131") << "plug_sample" << 131 << true << true;
    QTest::newRow("any account, logged out") << "plug_sample" << 1 << false << false;
    QTest::newRow("system roles, 2") << "plug_sample_admin" << 2 << true << true;
    QTest::newRow("system roles, 3") << "plug_sample_admin" << 3 << true << false;
    QTest::newRow("system roles, 0") << "plug_sample_admin" << 0 << true << false;
    QTest::newRow("system roles, logged out") << "plug_sample_admin" << 1 << false << false;
}

// Asks through the interface of the loaded plug-in, so it covers the rule each plug-in was built
// with, while accessRules covers the limits of the rules themselves.
void FrameModuleTest::builtPluginsApplyTheirRule()
{
    QFETCH(QString, plugin);
    QFETCH(int, accountType);
    QFETCH(bool, loggedIn);
    QFETCH(bool, allowed);

    module::Interface* module = host.loadModule(talvix::test::pluginPath(plugin));
    QVERIFY2(module, qPrintable(host.error()));
    const ushort type = ushort(accountType);
    QCOMPARE(module->isAllowed(type, loggedIn), allowed);
}

void FrameModuleTest::metadataAndIdentifier()
{
    // metaData() reads the plug-in's embedded JSON and does not need the instance.
    QPluginLoader loader(talvix::test::pluginPath(QStringLiteral("plug_sample")));
    const QJsonObject metaData = loader.metaData();
    QCOMPARE(metaData.value(QLatin1String("IID")).toString(), QStringLiteral("ru.talvix.plug_sample.ModuleInterface"));
    QCOMPARE(metaData.value(QLatin1String("className")).toString(), QStringLiteral("Module"));
    QVERIFY(metaData.value(QLatin1String("MetaData")).toObject().isEmpty());

    // One object per plug-in, whichever loader asks.
    QCOMPARE(loader.instance(), sampleObject);
    // Asked twice to show that a repeated call makes no new object either.
    QCOMPARE(loader.instance(), sampleObject);
    // The lookup by class name and the one by interface identifier must both give the address of
    // the interface part. That address may differ from the QObject's, so it is compared with
    // sample and not with sampleObject.
    void* byName = sampleObject->qt_metacast("module::Interface");
    QVERIFY(byName);
    QCOMPARE(byName, sampleObject->qt_metacast("ru.talvix.Application.ModuleInterface/1.0"));
    QCOMPARE(byName, static_cast<void*>(sample));
    // The module's classes live in its own namespace.
    QCOMPARE(sampleObject->qt_metacast("plug_sample::Module"), static_cast<void*>(sampleObject));
    // For two const char pointers QCOMPARE compares the text, not the addresses. The meta-object
    // has the qualified name, while the plug-in's metadata above has just "Module".
    QCOMPARE(sampleObject->metaObject()->className(), "plug_sample::Module");
}

void FrameModuleTest::answersOfTheModule()
{
    QCOMPARE(sample->name(), QStringLiteral("plug_sample"));
    QCOMPARE(sample->author(), QStringLiteral("Talvix test team"));
    QCOMPARE(sample->version(), QStringLiteral("1.2.3"));
    QCOMPARE(sample->title(), QStringLiteral("Приборы учета"));
    QCOMPARE(sample->description(), QStringLiteral("Модуль: Приборы учета."));
    QCOMPARE(sample->group(), QStringLiteral("Управление"));
    QCOMPARE(sample->icon(), QStringLiteral("meter"));
    QCOMPARE(sample->order(), 7);
    QCOMPARE(sample->type(), 1);
    QVERIFY(sample->showInMenu());
    QVERIFY(sample->showOnToolBar());
    QVERIFY(!sample->showOnHomePage());
    QVERIFY(!sample->singleInstance());
    QVERIFY(!sample->isModal());
    QVERIFY(!sample->hasSettings());
    // The texts are those of the translators installed when the plug-in was loaded.
    QCoreApplication::removeTranslator(&translator);
    const QStringList texts{sample->title(), sample->description(), sample->group()};
    // Put back before the comparison, because a failing QCOMPARE leaves the function at once and
    // the later tests would run without the translation.
    QCoreApplication::installTranslator(&translator);
    QCOMPARE(texts, (QStringList{QStringLiteral("Приборы учета"), QStringLiteral("Модуль: Приборы учета."),
                                 QStringLiteral("Управление")}));
    UserLog log(nullptr);
    // A module without settings answers false and shows the user nothing.
    QVERIFY(!sample->showSettings());
    QVERIFY(log.events().isEmpty());
}

// Lists the dynamic symbols the library defines and expects exactly the two entry points by which
// Qt finds a plug-in. Another visible symbol fails the test, so a change of the build's visibility
// settings shows up here.
void FrameModuleTest::onlyThePluginExportsAreVisible()
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                    talvix::test::pluginPath(QStringLiteral("plug_sample"))});
    // Also false when nm could not be started, so a machine without the tool fails here with a
    // clear message.
    QVERIFY2(nm.waitForFinished(), "nm did not run");
    QCOMPARE(nm.exitCode(), 0);
    QStringList exported;
    const QStringList lines = QString::fromLocal8Bit(nm.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        // A defined symbol is printed as address, type and name, so three fields mark a symbol
        // line and the third is the name. The empty text after the last line break has one field
        // and drops out.
        if (fields.size() == 3)
            exported << fields.at(2);
    }
    exported.sort();
    QCOMPARE(exported, (QStringList{QStringLiteral("qt_plugin_instance"), QStringLiteral("qt_plugin_query_metadata")}));
}

void FrameModuleTest::missingCoreModuleIsShownAndNoFormStays_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("missing");

    // With neither module present the session is the one reported, which fixes the order of the
    // lookup: session first, then transport.
    QTest::newRow("none") << QStringList() << "base_session";
    QTest::newRow("transport only") << QStringList{QStringLiteral("base_transport")} << "base_session";
    QTest::newRow("session only") << QStringList{QStringLiteral("base_session")} << "base_transport";
}

void FrameModuleTest::missingCoreModuleIsShownAndNoFormStays()
{
    QFETCH(QStringList, present);
    QFETCH(QString, missing);

    // Only presence counts here: the lookup stops at the first missing name.
    QMap<QString, QPluginLoader*> map;
    for (const QString& name : present)
        map.insert(name, host.coreModules().value(QStringLiteral("base_session")));
    // init succeeds even with modules absent; the lack is reported when a form is asked for.
    QVERIFY(sample->init(host.window(), map));
    UserLog log(host.sessionObject());
    QWidget* form = sample->createWidget(host.window(), QJsonObject());
    QVERIFY(!form);
    QCOMPARE(log.events(), QStringList{QStringLiteral("Ошибка: Не найден модуль ядра: %1.").arg(missing)});
    QCOMPARE(log.boxes().first().parent, host.window());
    // Objects given to deleteLater() go away when the event loop handles their deferred deletion.
    // No loop runs here, so the events are delivered by hand before the remaining forms are
    // counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(host.window()->findChildren<talvix::FormFrame*>().size(), 0);
}

void FrameModuleTest::cancelWithoutFormReachesNoOne()
{
    // The spy uses the SIGNAL() text form because the test has only a QObject pointer and no
    // declaration of the module's class.
    QSignalSpy cancelled(sampleObject, SIGNAL(cancel()));
    sample->cancel();
    QCOMPARE(cancelled.size(), 1);
}

void FrameModuleTest::formWithoutModule()
{
    // The frame's defaults for a Form made without a module: no key of a module, no title.
    class BareForm : public talvix::FormFrame
    {
    public:
        BareForm()
            : FormFrame(nullptr, nullptr)
        {
        }
        // Makes stateKey() callable from the test.
        QString key() const { return stateKey(); }
    };
    // Lives on the stack although it has WA_DeleteOnClose, so it must not be closed here: closing
    // would delete an object that was not created with new.
    BareForm form;
    QCOMPARE(form.key(), QStringLiteral("Form_unknown_"));
    QVERIFY(form.windowTitle().isEmpty());
    // Nothing has run the form's initialisation, so the flag is still set.
    QVERIFY(form.isInitialising());
    QVERIFY(form.testAttribute(Qt::WA_DeleteOnClose));
}

void FrameModuleTest::commandMenuEntries()
{
    talvix::DevCmd devCmd(nullptr, host.session(), nullptr, host.window());
    QList<MenuEntry> entries;
    const QList<QAction*> actions = devCmd.menu()->actions();
    for (QAction* action : actions)
        entries.append(
            {action->text(), action->property("cmd"), action->property("value"), action->property("resCode")});
    // Five command entries, a separator and the entry for the queue.
    QCOMPARE(entries.size(), 7);
    const QString limit = talvix::deviceCommandName(1);
    QCOMPARE(entries.at(0).text, limit + QStringLiteral(" - включить ограничение"));
    QCOMPARE(entries.at(0).value, QVariant(1));
    QCOMPARE(entries.at(1).text, limit + QStringLiteral(" - выключить ограничение"));
    QCOMPARE(entries.at(1).value, QVariant(0));
    QCOMPARE(entries.at(2).text, QStringLiteral("Задание внешней уставки мощности"));
    // No stored value marks the entries whose number is asked for in a prompt; see commandPrompts.
    QVERIFY(!entries.at(2).value.isValid());
    QCOMPARE(entries.at(2).resCode, QVariant(4));
    QCOMPARE(entries.at(3).text, QStringLiteral("Задание счетчика усреднения по уставке"));
    QVERIFY(!entries.at(3).value.isValid());
    QCOMPARE(entries.at(4).text, QStringLiteral("Запрос показаний прибора"));
    QCOMPARE(entries.at(4).value, QVariant(0));
    QVERIFY(!entries.at(4).resCode.isValid());
    // The first two entries share command 1 and differ in value, so the expected commands are 1,
    // 1, 2, 3, 4.
    for (int index = 0; index < 5; ++index)
        QCOMPARE(entries.at(index).cmd.toInt(), index < 2 ? 1 : index);
    QVERIFY(actions.at(5)->isSeparator());
    QCOMPARE(entries.at(6).text, QStringLiteral("Очередь заданий для этого прибора..."));
    QVERIFY(actions.at(6)->property("queue").toBool());
    QVERIFY(!entries.at(6).cmd.isValid());
}

void FrameModuleTest::commandMenuPerResource_data()
{
    QTest::addColumn<int>("resource");
    for (int resource : {0, 2, 3, 4, 5, 6, 7})
        QTest::addRow("%d", resource) << resource;
}

void FrameModuleTest::commandMenuPerResource()
{
    QFETCH(int, resource);

    talvix::DevCmd devCmd(nullptr, host.session(), nullptr, host.window());
    devCmd.showMenu(12, 34, resource, QPoint(10, 10));
    QVERIFY(devCmd.menu()->isVisible());
    QCOMPARE(devCmd.property("companyId").toLongLong(), 12);
    QCOMPARE(devCmd.property("deviceId").toLongLong(), 34);
    QStringList visible;
    const QList<QAction*> actions = devCmd.menu()->actions();
    for (QAction* action : actions) {
        if (action->isVisible() && !action->isSeparator())
            visible << action->property("cmd").toString();
    }
    // Entries 2 and 3 belong to resource 4 alone. The empty text at the end is the queue entry,
    // which has no "cmd" property.
    const QStringList expected =
        resource == 4 ? QStringList{"1", "1", "2", "3", "4", ""} : QStringList{"1", "1", "4", ""};
    QCOMPARE(visible, expected);

    // While the menu is open another device changes nothing.
    devCmd.showMenu(56, 78, resource == 4 ? 2 : 4, QPoint(20, 20));
    QCOMPARE(devCmd.property("companyId").toLongLong(), 12);
    QCOMPARE(devCmd.property("deviceId").toLongLong(), 34);
    QCOMPARE(actions.at(2)->isVisible(), resource == 4);
    devCmd.menu()->hide();
}

void FrameModuleTest::commandPrompts_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("maximum");

    QTest::newRow("power") << 2 << "Значение (Вт)" << 65535;
    QTest::newRow("averaging") << 3 << "Значение (сек)" << 255;
}

void FrameModuleTest::commandPrompts()
{
    QFETCH(int, entry);
    QFETCH(QString, label);
    QFETCH(int, maximum);

    talvix::DevCmd devCmd(nullptr, host.session(), nullptr, host.window());
    // Gives the entries a device to act on; without one they do nothing.
    devCmd.showMenu(1, 2, 4, QPoint(0, 0));
    devCmd.menu()->hide();
    UserLog log(host.sessionObject());
    QString shownLabel;
    // Starts at -1, outside the expected values, so a dialog that is no QInputDialog fails the
    // comparisons.
    int minimum = -1;
    int shownMaximum = -1;
    int initial = -1;
    // Runs in place of the user while the prompt is open. trigger() returns after the prompt has
    // ended, so the captured locals are filled by then.
    log.setDialogAnswer([&](QDialog* dialog) {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        if (input) {
            shownLabel = input->labelText();
            minimum = input->intMinimum();
            shownMaximum = input->intMaximum();
            initial = input->intValue();
        }
        return int(QDialog::Rejected);
    });
    // A cancelled prompt asks the server nothing: no busy text, no box.
    devCmd.menu()->actions().at(entry)->trigger();
    QCOMPARE(log.events(), QStringList{QStringLiteral("dialog: Введите значение")});
    QCOMPARE(shownLabel, label);
    QCOMPARE(minimum, 0);
    QCOMPARE(shownMaximum, maximum);
    QCOMPARE(initial, 0);
}

// Triggers the queue entry and the separator too. Before showMenu there is no "deviceId" property,
// and with no device no entry may open a prompt or show a message.
void FrameModuleTest::entriesDoNothingBeforeADeviceIsShown()
{
    talvix::DevCmd devCmd(nullptr, host.session(), nullptr, host.window());
    UserLog log(host.sessionObject());
    const QList<QAction*> actions = devCmd.menu()->actions();
    for (QAction* action : actions)
        action->trigger();
    QVERIFY(log.events().isEmpty());
    QVERIFY(!devCmd.property("deviceId").isValid());
}

// The moc output is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(FrameModuleTest)
#include "FrameModuleTest.moc"
