#include "SessionFixture.h"

#include "iface/ModuleInterface.h"
#include "iface/PluginFile.h"
#include "testkit/StandinServer.h"
#include "widgets/DialogResponder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>

using talvix::test::StandinServer;

namespace {

// Looks a widget up by object name and type through findChild, which searches nested children too,
// so tab pages need no separate handling. A widget with the right name but another class counts as
// not found. Callers use the result without a null test, so the name and the type must both match
// the form.
template <typename T> T* child(QDialog* dialog, const char* name)
{
    T* widget = dialog->findChild<T*>(QLatin1String(name));
    // The warning puts the missing name in the log before the caller goes on to use the null
    // pointer.
    if (!widget)
        qWarning("no widget %s", name);
    return widget;
}

// Collects the user data of the items in display order. Comparing the whole list checks the codes,
// their order and their number at once, which a lookup of single items would not.
QVariantList itemData(QComboBox* box)
{
    QVariantList data;
    for (int i = 0; i < box->count(); ++i)
        data << box->itemData(i);
    return data;
}

// Pairs with itemData: index i in both lists is the same item, so a code attached to the wrong
// unit name shows up as a mismatch in one of them.
QStringList itemTexts(QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Runs the settings dialog through the session interface; `act` works on the open dialog
// and returns its result code.
struct DialogRun
{
    // The return value of showSettingsDialog, true when the callback answered with
    // QDialog::Accepted.
    bool accepted = false;
    // Goes in with the caller's starting value and comes out as the dialog left it, so a test can
    // tell "written as false" from "not written" by choosing the start.
    bool relogin = false;
    // Number of dialogs the responder handled; it guards against checks that pass only because the
    // callback never ran.
    int dialogs = 0;
};

// The callback runs inside showSettingsDialog, so whatever it captures by reference is filled in
// by the time this function returns. It has to end with a QDialog result code, since that code
// decides between storing and discarding.
DialogRun runDialog(base_session::Interface* session, const std::function<int(QDialog*)>& act,
                    bool initialRelogin = false)
{
    // The responder has to be in place before the dialog is shown, because it is what answers the
    // dialog; without it the call would wait for a user.
    vexa::DialogResponder responder;
    responder.setDialogAnswer(act);
    DialogRun run;
    run.relogin = initialRelogin;
    run.accepted = session->showSettingsDialog(nullptr, &run.relogin);
    // Read while the responder still exists, as the count goes away with it at the end of the
    // function.
    run.dialogs = responder.dialogCount();
    return run;
}

} // namespace

// Declares the fixture in the caller's own scope, so the session lives until the test function
// ends. QVERIFY leaves the enclosing function with a plain return, so this fits only functions
// returning void, not the dialog callbacks. It expands to several statements and therefore cannot
// be the body of an if without braces.
#define LOAD_SESSION(fixture)                                                                                          \
    SessionFixture fixture;                                                                                            \
    QVERIFY2(fixture.load(), qPrintable(fixture.error()));                                                             \
    QVERIFY(fixture.init())

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data is not run as a test of its own; it supplies the rows for the slot with the same name
// without that ending. Tests share only the translator, since each of them loads its own session.
class DialogSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test; if it fails, Qt Test runs none of the others.
    void initTestCase();
    void showsTheProfile();
    void proxyAndUnitControlsFollowTheirCheckBoxes();
    void acceptStoresAndSaves();
    void cancelChangesNothing();
    void relogin_data();
    void relogin();
    void skins();
    void modulesTab();
    void connectionTest_data();
    void connectionTest();
    void connectionTestUsesTheProxyOnScreen();

private:
    // Kept as a member because installTranslator does not take ownership and a destroyed
    // translator removes itself from the application. A local in initTestCase would be gone before
    // the first dialog opened.
    QTranslator translator;
};

// The expected captions in the tests are Russian, so the translation has to be loaded and
// installed before a dialog is built. A missing .qm file stops the run here instead of producing a
// long list of wrong texts later.
void DialogSettingsTest::initTestCase()
{
    QVERIFY(translator.load(QStringLiteral(TALVIX_BINARY_DIR "/bin/tr/base_session_ru.qm")));
    QCoreApplication::installTranslator(&translator);
}

// Fills the session with values, opens the dialog and compares the widgets with them. The values
// cover normal settings as well as edges: a unit code that is not in the list, and precisions of
// -1, 0 and 7.
void DialogSettingsTest::showsTheProfile()
{
    LOAD_SESSION(fixture);
    base_session::Interface* s = fixture.session();
    s->setServerUrl(QStringLiteral("https://srv.example.org/mirdal/"));
    s->setServerTimeout(120);
    s->setUseProxy(true);
    s->setProxyAddress(QStringLiteral("proxy.local"));
    s->setProxyPort(8080);
    s->setProxyType(QStringLiteral("socks5"));
    s->setProxyAuth(false);
    s->setProxyLogin(QStringLiteral("ivan"));
    s->setProxyPassword(QStringLiteral("secret"));
    s->setCheckUpdates(false);
    s->setSaveLogin(true);
    s->setOneTab(true);
    // Only the teplo conversion is switched on; the electro one is left alone, so the test can see
    // one unit box enabled and another disabled.
    s->setRecalcTeplo(true);
    s->setUnitTeplo(36);
    s->setUnitVoda(11);
    s->setUnitGas(99); // no such item: the first stays chosen
    // -1 stands for "no precision set", while 0 is a real precision. The two must not be mixed up:
    // -1 leaves the check box clear, 0 ticks it.
    s->setPreciseElectro(-1);
    s->setPreciseTeplo(0);
    s->setPreciseVoda(7);

    // QVERIFY and QCOMPARE cannot be used in the callback, as their bare return does not fit a
    // lambda that returns int. Failures are noted by name here and asserted after the dialog has
    // closed, so one run reports every mismatch.
    QStringList failures;
    const DialogRun run = runDialog(
        s,
        [&](QDialog* d) {
            // Records the label and carries on, so a failed check does not hide the ones after it.
            // Where the label is the actual text, as for the window title, the report shows what
            // was found.
            auto check = [&](bool ok, const QString& what) {
                if (!ok)
                    failures << what;
            };
            check(d->objectName() == QLatin1String("DialogSettings"), QStringLiteral("object name"));
            check(d->windowTitle() == QStringLiteral("Настройки"), d->windowTitle());
            check(d->size() == QSize(980, 467), QStringLiteral("size"));
            check(d->minimumSize() == QSize(980, 440), QStringLiteral("minimum size"));
            auto* tabs = child<QTabWidget>(d, "tabWidget");
            check(tabs->currentIndex() == 0, QStringLiteral("first tab"));
            check(tabs->tabText(0) == QStringLiteral("Соединение с сервером")
                      && tabs->tabText(4) == QStringLiteral("Модули"),
                  QStringLiteral("tab titles"));
            check(child<QLineEdit>(d, "lineEdit_URL")->text() == QStringLiteral("https://srv.example.org/mirdal/"),
                  QStringLiteral("url"));
            auto* timeout = child<QSpinBox>(d, "spinBox_TimeOut");
            // The range is checked with the value because a spin box clamps silently: a stored
            // timeout below 20 or above 900 would be shown as the nearest limit.
            check(timeout->value() == 120 && timeout->minimum() == 20 && timeout->maximum() == 900
                      && timeout->suffix() == QStringLiteral("  секунд"),
                  QStringLiteral("timeout"));
            check(child<QCheckBox>(d, "checkBox_UseProxy")->isChecked(), QStringLiteral("use proxy"));
            check(child<QLineEdit>(d, "lineEdit_ProxyIP")->text() == QStringLiteral("proxy.local"),
                  QStringLiteral("proxy address"));
            check(child<QSpinBox>(d, "spinBox_ProxyPort")->value() == 8080, QStringLiteral("proxy port"));
            // Both radio buttons are checked, so the result cannot come from a form where neither
            // or both are selected.
            check(child<QRadioButton>(d, "radioButton_ProxySOCKS5")->isChecked()
                      && !child<QRadioButton>(d, "radioButton_ProxyHTTP")->isChecked(),
                  QStringLiteral("socks5"));
            check(!child<QCheckBox>(d, "checkBox_ProxyAuth")->isChecked(), QStringLiteral("proxy auth"));
            check(child<QLineEdit>(d, "lineEdit_ProxyLogin")->text() == QStringLiteral("ivan"),
                  QStringLiteral("proxy login"));
            auto* password = child<QLineEdit>(d, "lineEdit_ProxyPas");
            // The text is in the widget in full; only the echo mode hides it on screen.
            check(password->text() == QStringLiteral("secret") && password->echoMode() == QLineEdit::Password,
                  QStringLiteral("proxy password masked"));
            check(!child<QCheckBox>(d, "checkBox_Update")->isChecked(), QStringLiteral("update"));
            check(child<QCheckBox>(d, "checkBox_SaveLogin")->isChecked(), QStringLiteral("save login"));
            check(child<QCheckBox>(d, "checkBox_OneTab")->isChecked(), QStringLiteral("one tab"));

            // Unit codes in the order of the combo box, which is not numeric order. Each entry
            // belongs to the name at the same index below: index 3 is 36 with "ГДж", index 7 is 9
            // with "Гкал". acceptStoresAndSaves picks units by index, so reordering this list
            // affects it as well.
            const QVariantList energy = {5, 6, 35, 36, 7, 8, 23, 9, 1, 2, 34, 42};
            const QStringList energyNames = {
                QStringLiteral("Дж"),      QStringLiteral("кДж"),     QStringLiteral("МДж"),
                QStringLiteral("ГДж"),     QStringLiteral("кал"),     QStringLiteral("ккал"),
                QStringLiteral("Мкал"),    QStringLiteral("Гкал"),    QStringLiteral("Вт⋅час"),
                QStringLiteral("кВт⋅час"), QStringLiteral("МВт⋅час"), QStringLiteral("ГВт⋅час")};
            // Both energy boxes must offer the same list, so a unit added to one of them has to be
            // added to the other.
            for (const char* name : {"comboBox_EdElectro", "comboBox_EdTeplo"}) {
                auto* box = child<QComboBox>(d, name);
                check(itemData(box) == energy && itemTexts(box) == energyNames, QString::fromLatin1(name));
            }
            for (const char* name : {"comboBox_EdVoda", "comboBox_EdGas"}) {
                auto* box = child<QComboBox>(d, name);
                // Litres come first, so index 0 means code 11 and index 1 means code 10. An
                // unknown stored code falls back to index 0.
                check(itemData(box) == QVariantList{11, 10}
                          && itemTexts(box) == QStringList{QStringLiteral("л"), QStringLiteral("м³")},
                      QString::fromLatin1(name));
            }
            // The test set no electro unit, so 2, "кВт⋅час", is the session's initial value.
            check(child<QComboBox>(d, "comboBox_EdElectro")->currentData().toInt() == 2,
                  QStringLiteral("electro unit"));
            check(child<QComboBox>(d, "comboBox_EdTeplo")->currentData().toInt() == 36, QStringLiteral("teplo unit"));
            check(child<QComboBox>(d, "comboBox_EdVoda")->currentData().toInt() == 11, QStringLiteral("voda unit"));
            // Code 99 matches no item, so the lookup must leave the box at index 0 and not at -1,
            // which would show an empty box.
            check(child<QComboBox>(d, "comboBox_EdGas")->currentIndex() == 0, QStringLiteral("unknown gas unit"));
            // A unit can be chosen only while its conversion is ticked, yet the disabled box still
            // displays the stored unit.
            check(!child<QComboBox>(d, "comboBox_EdElectro")->isEnabled()
                      && child<QComboBox>(d, "comboBox_EdTeplo")->isEnabled(),
                  QStringLiteral("unit boxes follow conversion"));
            check(child<QCheckBox>(d, "checkBox_Electro")->text() == QStringLiteral("Энергия:")
                      && child<QCheckBox>(d, "checkBox_Voda")->text() == QStringLiteral("Объем:"),
                  QStringLiteral("conversion texts"));

            // Precision: -1 leaves the initial 3 unchecked; 0 and above are shown and checked.
            auto* electro = child<QSpinBox>(d, "spinBox_Electro");
            check(!child<QCheckBox>(d, "checkBox_PreciseElectro")->isChecked() && electro->value() == 3
                      && !electro->isEnabled(),
                  QStringLiteral("electro precision"));
            auto* teplo = child<QSpinBox>(d, "spinBox_Teplo");
            // Zero is the case that a test such as "greater than 0" would get wrong: the box must
            // be ticked and the spin box enabled at 0.
            check(child<QCheckBox>(d, "checkBox_PreciseTeplo")->isChecked() && teplo->value() == 0
                      && teplo->isEnabled(),
                  QStringLiteral("teplo precision"));
            check(child<QSpinBox>(d, "spinBox_Voda")->value() == 7
                      && child<QSpinBox>(d, "spinBox_Voda")->maximum() == 10,
                  QStringLiteral("voda precision"));
            return int(QDialog::Rejected);
        },
        true);
    // The joined labels become the failure message, so the log names each check that failed.
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral(", "))));
    // An empty failure list proves nothing if the callback did not run; this makes sure that
    // exactly one dialog was opened.
    QCOMPARE(run.dialogs, 1);
    QVERIFY(!run.accepted);
    // The flag started as true, so finding it still true shows that the dialog did not reset it.
    QVERIFY(run.relogin); // not written on cancel
}

// Walks through the combinations of the two proxy check boxes and then tries one unit box and one
// digits box. The rule checked is nested: the address, port, type and the authorisation box depend
// on the proxy box, while login and password need both boxes ticked.
void DialogSettingsTest::proxyAndUnitControlsFollowTheirCheckBoxes()
{
    LOAD_SESSION(fixture);
    QStringList failures;
    runDialog(fixture.session(), [&](QDialog* d) {
        auto* use = child<QCheckBox>(d, "checkBox_UseProxy");
        auto* auth = child<QCheckBox>(d, "checkBox_ProxyAuth");
        // Reads the enabled state afresh at each call, in a fixed order: address, port, HTTP,
        // SOCKS5, the authorisation box, login, password. The expected lists below use the same
        // order, so the last two entries are login and password.
        auto states = [&] {
            return QList<bool>{child<QLineEdit>(d, "lineEdit_ProxyIP")->isEnabled(),
                               child<QSpinBox>(d, "spinBox_ProxyPort")->isEnabled(),
                               child<QRadioButton>(d, "radioButton_ProxyHTTP")->isEnabled(),
                               child<QRadioButton>(d, "radioButton_ProxySOCKS5")->isEnabled(),
                               auth->isEnabled(),
                               child<QLineEdit>(d, "lineEdit_ProxyLogin")->isEnabled(),
                               child<QLineEdit>(d, "lineEdit_ProxyPas")->isEnabled()};
        };
        if (states() != QList<bool>{false, false, false, false, false, false, false})
            failures << QStringLiteral("defaults");
        // setChecked works on a disabled box too. This sets up the state where authorisation is
        // ticked while the proxy is off, in which login and password must stay disabled.
        auth->setChecked(true);
        if (states() != QList<bool>{false, false, false, false, false, false, false})
            failures << QStringLiteral("auth without proxy");
        // Authorisation is already ticked, so this one change has to enable all seven controls;
        // the dialog must look at both boxes here and not only react to the one that changed.
        use->setChecked(true);
        if (states() != QList<bool>{true, true, true, true, true, true, true})
            failures << QStringLiteral("proxy with auth");
        // Only the last two entries turn false, as the other controls do not depend on
        // authorisation.
        auth->setChecked(false);
        if (states() != QList<bool>{true, true, true, true, true, false, false})
            failures << QStringLiteral("proxy without auth");

        auto* conversion = child<QCheckBox>(d, "checkBox_Gas");
        conversion->setChecked(true);
        if (!child<QComboBox>(d, "comboBox_EdGas")->isEnabled())
            failures << QStringLiteral("gas unit");
        auto* digits = child<QCheckBox>(d, "checkBox_PreciseVoda");
        digits->setChecked(true);
        if (!child<QSpinBox>(d, "spinBox_Voda")->isEnabled())
            failures << QStringLiteral("voda digits on");
        // Clearing the box is tested as well as ticking it, so a connection that only ever enables
        // the spin box would be caught.
        digits->setChecked(false);
        if (child<QSpinBox>(d, "spinBox_Voda")->isEnabled())
            failures << QStringLiteral("voda digits off");
        return int(QDialog::Rejected);
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral(", "))));
}

// Edits controls on several tabs, accepts, and checks the result twice: through the session's
// getters and through the settings file. Settings left alone are checked too, so a value stored
// into its neighbour would be noticed.
void DialogSettingsTest::acceptStoresAndSaves()
{
    LOAD_SESSION(fixture);
    base_session::Interface* s = fixture.session();
    const DialogRun run = runDialog(s, [](QDialog* d) {
        child<QLineEdit>(d, "lineEdit_URL")->setText(QStringLiteral("new.example.org/x"));
        child<QSpinBox>(d, "spinBox_TimeOut")->setValue(30);
        child<QCheckBox>(d, "checkBox_UseProxy")->setChecked(true);
        child<QLineEdit>(d, "lineEdit_ProxyIP")->setText(QStringLiteral("10.0.0.1"));
        child<QSpinBox>(d, "spinBox_ProxyPort")->setValue(1080);
        child<QRadioButton>(d, "radioButton_ProxySOCKS5")->setChecked(true);
        child<QCheckBox>(d, "checkBox_ProxyAuth")->setChecked(true);
        child<QLineEdit>(d, "lineEdit_ProxyLogin")->setText(QStringLiteral("u"));
        child<QLineEdit>(d, "lineEdit_ProxyPas")->setText(QStringLiteral("p"));
        child<QCheckBox>(d, "checkBox_Update")->setChecked(false);
        child<QCheckBox>(d, "checkBox_SaveLogin")->setChecked(false);
        child<QCheckBox>(d, "checkBox_OneTab")->setChecked(true);
        child<QCheckBox>(d, "checkBox_Electro")->setChecked(true);
        // Index 10 of the energy list holds code 34, so 34 must be stored and not the index.
        child<QComboBox>(d, "comboBox_EdElectro")->setCurrentIndex(10); // 34 "МВт⋅час"
        child<QCheckBox>(d, "checkBox_Voda")->setChecked(true);
        child<QComboBox>(d, "comboBox_EdVoda")->setCurrentIndex(0); // 11 "л"
        child<QCheckBox>(d, "checkBox_PreciseGas")->setChecked(true);
        child<QSpinBox>(d, "spinBox_Gas")->setValue(5);
        // A number in an unchecked digits box is not a precision.
        child<QSpinBox>(d, "spinBox_Teplo")->setValue(8);
        return int(QDialog::Accepted);
    });
    QVERIFY(run.accepted);
    QVERIFY(run.relogin);
    QCOMPARE(s->serverUrl(), QStringLiteral("https://new.example.org/x/"));
    QCOMPARE(s->serverTimeout(), 30);
    QCOMPARE(s->useProxy(), true);
    QCOMPARE(s->proxyAddress(), QStringLiteral("10.0.0.1"));
    QCOMPARE(s->proxyPort(), quint16(1080));
    QCOMPARE(s->proxyType(), QStringLiteral("socks5"));
    QCOMPARE(s->proxyAuth(), true);
    QCOMPARE(s->proxyLogin(), QStringLiteral("u"));
    QCOMPARE(s->proxyPassword(), QStringLiteral("p"));
    QCOMPARE(s->checkUpdates(), false);
    QCOMPARE(s->saveLogin(), false);
    QCOMPARE(s->oneTab(), true);
    QCOMPARE(s->recalcElectro(), true);
    QCOMPARE(s->recalcTeplo(), false);
    QCOMPARE(s->recalcVoda(), true);
    QCOMPARE(s->unitElectro(), quint16(34));
    QCOMPARE(s->unitVoda(), quint16(11));
    // The teplo conversion was not ticked and its unit not touched, so accepting must write back
    // the unit shown, 9, and not drop it because the box is disabled.
    QCOMPARE(s->unitTeplo(), quint16(9));
    QCOMPARE(s->preciseGas(), 5);
    // The spin box held 8, but its check box was clear, so -1 is stored. The number counts only
    // together with the tick.
    QCOMPARE(s->preciseTeplo(), -1);
    QCOMPARE(s->preciseElectro(), -1);
    // No skins folder: no skin chosen.
    QCOMPARE(s->skin(), QString());

    // Accepting saved the file.
    QSettings file(s->settingsFileName(), QSettings::IniFormat);
    // The codec has to be set before the first value is read, since it governs how the file's text
    // is decoded.
    file.setIniCodec("UTF-8");
    QCOMPARE(file.value(QStringLiteral("server/url")).toString(), QStringLiteral("https://new.example.org/x/"));
    // The file keeps the unit code, as the session does, so the order of the combo box can change
    // without altering the meaning of saved files.
    QCOMPARE(file.value(QStringLiteral("edres/edelectro")).toInt(), 34);
    QCOMPARE(file.value(QStringLiteral("edres/precisegas")).toInt(), 5);
    QCOMPARE(file.value(QStringLiteral("view/skin")).toString(), QString());
}

// Makes edits that would be stored on accept and rejects them. The relogin flag starts as false
// here and as true in showsTheProfile, so the two tests together show that cancelling leaves
// either value as it was.
void DialogSettingsTest::cancelChangesNothing()
{
    LOAD_SESSION(fixture);
    base_session::Interface* s = fixture.session();
    const QString url = s->serverUrl();
    const DialogRun run = runDialog(s, [](QDialog* d) {
        child<QLineEdit>(d, "lineEdit_URL")->setText(QStringLiteral("other.example.org"));
        child<QCheckBox>(d, "checkBox_OneTab")->setChecked(true);
        return int(QDialog::Rejected);
    });
    QVERIFY(!run.accepted);
    QVERIFY(!run.relogin);
    QCOMPARE(s->serverUrl(), url);
    QCOMPARE(s->oneTab(), false);
    // Neither loading the session nor cancelling may create the settings file, so its mere
    // existence would mean that something was saved.
    QVERIFY(!QFile::exists(s->settingsFileName()));
}

// Each row names one edit and the relogin flag expected after accepting. The connection settings,
// timeout included, ask for a new login; tabs, units, precision and the login and update options
// do not. The names in the first column must match the branches in relogin, because an unknown
// name would change nothing.
void DialogSettingsTest::relogin_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("relogin");
    // An empty name matches no branch, so the dialog is accepted unchanged and must report that no
    // new login is needed.
    QTest::newRow("nothing") << QString() << false;
    QTest::newRow("address") << QStringLiteral("url") << true;
    // The typed address differs from the stored one only by the missing closing slash. Normalising
    // would make them equal, yet the row expects a new login.
    QTest::newRow("address without its normalised form") << QStringLiteral("url-short") << true;
    QTest::newRow("use proxy") << QStringLiteral("useProxy") << true;
    // The proxy rows from here on leave the proxy switched off, and still expect true: a changed
    // field counts even while it is not in use.
    QTest::newRow("proxy address") << QStringLiteral("proxyAddress") << true;
    QTest::newRow("proxy port") << QStringLiteral("proxyPort") << true;
    QTest::newRow("proxy type") << QStringLiteral("socks5") << true;
    QTest::newRow("proxy auth") << QStringLiteral("proxyAuth") << true;
    QTest::newRow("proxy login") << QStringLiteral("proxyLogin") << true;
    QTest::newRow("proxy password") << QStringLiteral("proxyPassword") << true;
    QTest::newRow("timeout only") << QStringLiteral("timeout") << true;
    QTest::newRow("one tab only") << QStringLiteral("oneTab") << false;
    QTest::newRow("units only") << QStringLiteral("units") << false;
    QTest::newRow("precision only") << QStringLiteral("precision") << false;
    QTest::newRow("login and update options") << QStringLiteral("other") << false;
}

// Makes the single edit named by the row and accepts. The start value passed to runDialog is the
// opposite of the expected one, so the dialog has to write the flag in both directions; a row
// expecting false starts with true and fails if the flag is only ever raised.
void DialogSettingsTest::relogin()
{
    QFETCH(QString, change);
    QFETCH(bool, relogin);
    LOAD_SESSION(fixture);
    base_session::Interface* s = fixture.session();
    // Gives the session a known address, which the two address rows then change by their last path
    // part or by the closing slash alone.
    s->setServerUrl(QStringLiteral("https://srv.example.org/mirdal/"));
    const DialogRun run = runDialog(
        s,
        [&](QDialog* d) {
            if (change == QLatin1String("url"))
                child<QLineEdit>(d, "lineEdit_URL")->setText(QStringLiteral("https://srv.example.org/other/"));
            else if (change == QLatin1String("url-short"))
                child<QLineEdit>(d, "lineEdit_URL")->setText(QStringLiteral("https://srv.example.org/mirdal"));
            else if (change == QLatin1String("useProxy"))
                child<QCheckBox>(d, "checkBox_UseProxy")->setChecked(true);
            else if (change == QLatin1String("proxyAddress"))
                child<QLineEdit>(d, "lineEdit_ProxyIP")->setText(QStringLiteral("p"));
            else if (change == QLatin1String("proxyPort"))
                child<QSpinBox>(d, "spinBox_ProxyPort")->setValue(3129);
            else if (change == QLatin1String("socks5"))
                child<QRadioButton>(d, "radioButton_ProxySOCKS5")->setChecked(true);
            else if (change == QLatin1String("proxyAuth"))
                child<QCheckBox>(d, "checkBox_ProxyAuth")->setChecked(true);
            else if (change == QLatin1String("proxyLogin"))
                child<QLineEdit>(d, "lineEdit_ProxyLogin")->setText(QStringLiteral("l"));
            else if (change == QLatin1String("proxyPassword"))
                child<QLineEdit>(d, "lineEdit_ProxyPas")->setText(QStringLiteral("x"));
            else if (change == QLatin1String("timeout"))
                child<QSpinBox>(d, "spinBox_TimeOut")->setValue(20);
            else if (change == QLatin1String("oneTab"))
                child<QCheckBox>(d, "checkBox_OneTab")->setChecked(true);
            else if (change == QLatin1String("units")) {
                // Two fields change in this row, the conversion and its unit, and neither may ask
                // for a new login.
                child<QCheckBox>(d, "checkBox_Teplo")->setChecked(true);
                child<QComboBox>(d, "comboBox_EdTeplo")->setCurrentIndex(0);
            } else if (change == QLatin1String("precision")) {
                child<QCheckBox>(d, "checkBox_PreciseElectro")->setChecked(true);
            } else if (change == QLatin1String("other")) {
                child<QCheckBox>(d, "checkBox_Update")->setChecked(false);
                child<QCheckBox>(d, "checkBox_SaveLogin")->setChecked(false);
            }
            // Accepting matters here, because a cancelled dialog leaves the flag alone and the row
            // would end with its start value.
            return int(QDialog::Accepted);
        },
        !relogin);
    QVERIFY(run.accepted);
    QCOMPARE(run.relogin, relogin);
}

// Prepares a skins folder with a valid skin, a damaged one, a text file and a folder with the
// .skin ending, then checks the list, the preview and what gets stored. The folder has to be
// filled before the dialog opens, as the list is checked as soon as it does.
void DialogSettingsTest::skins()
{
    LOAD_SESSION(fixture);
    base_session::Interface* s = fixture.session();
    const QString skins = fixture.appDir() + QStringLiteral("skins/");
    QVERIFY(QDir().mkpath(skins));
    QVERIFY(QFile::copy(QStringLiteral(TEST_SKIN_FILE), skins + QStringLiteral("green.skin")));
    // This file has the right ending but unusable content. It is listed and can be chosen; only
    // its preview stays empty.
    SessionFixture::writeFile(skins + QStringLiteral("broken.skin"), "not a resource file");
    SessionFixture::writeFile(skins + QStringLiteral("notes.txt"), "ignored");
    // A name filter alone would let this through; the list must leave it out because it is a
    // directory.
    QDir().mkpath(skins + QStringLiteral("folder.skin"));

    // A stored type other than http or socks5 shows HTTP and is stored as http.
    s->setProxyType(QStringLiteral("ftp"));
    s->setSkin(QStringLiteral("green"));
    QStringList failures;
    const DialogRun run = runDialog(s, [&](QDialog* d) {
        auto* list = child<QListWidget>(d, "listWidget_Skins");
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        // Sorting takes the order out of the comparison, so only the set of names matters. Text
        // files and folders are absent, and the names come without the .skin ending.
        names.sort();
        if (names != QStringList{QStringLiteral("broken"), QStringLiteral("green")})
            failures << names.join(QLatin1Char(','));
        // The current item and the selected item are separate notions in a Qt list, so both are
        // checked for the stored skin.
        if (!list->currentItem() || list->currentItem()->text() != QLatin1String("green")
            || !list->currentItem()->isSelected())
            failures << QStringLiteral("current skin");
        auto* preview = child<QLabel>(d, "label_Skin");
        if (preview->pixmap(Qt::ReturnByValue).size() != QSize(8, 6))
            failures << QStringLiteral("skin preview");
        // The preview's resource is not left registered.
        if (QFile::exists(QStringLiteral(":/skin/preview/png/other/skin.png")))
            failures << QStringLiteral("preview resource left registered");
        const QList<QListWidgetItem*> broken = list->findItems(QStringLiteral("broken"), Qt::MatchExactly);
        // value(0) gives null instead of asserting when the list is empty, so a missing "broken"
        // entry ends up as a reported failure.
        list->setCurrentItem(broken.value(0));
        // Changing the current item from code does not emit itemClicked, so the signal is raised
        // by hand to imitate a mouse click. The pixmap of the green skin must then be gone and not
        // left from the earlier choice.
        QMetaObject::invokeMethod(list, "itemClicked", Q_ARG(QListWidgetItem*, broken.value(0)));
        if (!preview->pixmap(Qt::ReturnByValue).isNull())
            failures << QStringLiteral("broken skin shows a preview");
        if (!child<QRadioButton>(d, "radioButton_ProxyHTTP")->isChecked())
            failures << QStringLiteral("unknown proxy type shows HTTP");
        return int(QDialog::Accepted);
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral(", "))));
    // Accepting turned the stored type from "ftp" into "http" and changed the skin, and neither
    // asks for a new login.
    QVERIFY(!run.relogin);
    // The damaged skin was the current item at the moment of accepting, so its name is stored even
    // though it has no preview.
    QCOMPARE(s->skin(), QStringLiteral("broken"));
    QCOMPARE(s->proxyType(), QStringLiteral("http"));
}

// Loads two real plugins, hands them to the session and checks the table built from them, the
// settings button and the double click. The modules count their settings calls in a property,
// which is how the test learns whom the dialog called.
void DialogSettingsTest::modulesTab()
{
    LOAD_SESSION(fixture);
    base_session::Interface* s = fixture.session();
    // Owns the loaders; the list below holds plain pointers to them for the session. The
    // unique_ptr keeps each loader at a fixed address while the vector grows, so pointers already
    // in the list stay valid.
    std::vector<std::unique_ptr<QPluginLoader>> loaders;
    QVector<QPluginLoader*> list;
    // Beta is put first although alpha sorts before it, so a table that sorted the modules by name
    // would be told apart from one that keeps the given order.
    for (const char* name : {"tmod_beta", "tmod_alpha"}) {
        loaders.push_back(std::make_unique<QPluginLoader>(QStringLiteral(TEST_MODULE_DIR "/")
                                                          + talvix::pluginFileName(QLatin1String(name))));
        QVERIFY2(loaders.back()->instance(), qPrintable(loaders.back()->errorString()));
        // The counter is reset because it lives on the plugin object, which Qt shares between
        // loaders of the same file within the process.
        loaders.back()->instance()->setProperty("showSettingsCalls", 0);
        list << loaders.back().get();
    }
    s->setModuleList(list);
    QObject* beta = list.at(0)->instance();
    QObject* alpha = list.at(1)->instance();

    QStringList failures;
    runDialog(s, [&](QDialog* d) {
        auto* table = child<QTableWidget>(d, "tableWidget_Modules");
        auto* config = child<QToolButton>(d, "toolButton_ModConfig");
        if (child<QLabel>(d, "label_Modules")->text() != QStringLiteral("Количество модулей: 2"))
            failures << child<QLabel>(d, "label_Modules")->text();
        QStringList headers;
        for (int c = 0; c < table->columnCount(); ++c)
            headers << table->horizontalHeaderItem(c)->text();
        if (headers
            != QStringList{QStringLiteral("Модуль"), QStringLiteral("Версия"), QStringLiteral("Автор"),
                           QStringLiteral("Текст"), QStringLiteral("Описание")})
            failures << headers.join(QLatin1Char(','));
        const QStringList row1 = {QStringLiteral("tmod_alpha"), QStringLiteral("1.2.3"),
                                  QStringLiteral("tmod_alpha author"), QStringLiteral("Alpha"),
                                  QStringLiteral("tmod_alpha description")};
        for (int c = 0; c < 5; ++c) {
            // Row 1 is alpha, the second module in the list. The flags are checked as well,
            // because table items are editable unless this is switched off.
            QTableWidgetItem* item = table->item(1, c);
            if (!item || item->text() != row1.at(c) || (item->flags() & Qt::ItemIsEditable))
                failures << QStringLiteral("cell 1,%1").arg(c);
        }
        if (table->item(0, 0)->text() != QLatin1String("tmod_beta"))
            failures << QStringLiteral("registry order");
        // Rows alternate between white and light grey, starting with white at row 0.
        if (table->item(0, 0)->background().color() != QColor(0xFF, 0xFF, 0xFF)
            || table->item(1, 0)->background().color() != QColor(0xF0, 0xF0, 0xF0))
            failures << QStringLiteral("row colours");
        if (!(table->item(0, 1)->textAlignment() & Qt::AlignHCenter))
            failures << QStringLiteral("version centred");
        if (config->isEnabled())
            failures << QStringLiteral("button enabled before a choice");
        // Fitted with the forms' margins: 10 pixels of width and 8 of height on the contents.
        QList<int> widths;
        for (int c = 0; c < table->columnCount(); ++c)
            widths << table->columnWidth(c);
        // The current sizes are taken before the resize calls below, which overwrite them with
        // Qt's own fit.
        const int rowHeight = table->rowHeight(0);
        table->resizeColumnsToContents();
        table->resizeRowsToContents();
        for (int c = 0; c < table->columnCount(); ++c) {
            // After the resize the column has the plain fitted width, so the width saved earlier
            // must be 10 more: a fit of 60 means the dialog had set 70.
            if (widths.at(c) != table->columnWidth(c) + 10)
                failures << QStringLiteral("column %1 margin").arg(c);
        }
        if (rowHeight != table->rowHeight(0) + 8)
            failures << QStringLiteral("row margin");

        // The button acts only while the modules tab is shown.
        d->show();
        child<QTabWidget>(d, "tabWidget")->setCurrentIndex(4);
        // Selects alpha, the module that has settings; the button must become enabled from the
        // change of current cell alone.
        table->setCurrentCell(1, 0);
        if (!config->isEnabled())
            failures << QStringLiteral("module with settings");
        // Adds one call to alpha's counter, the only one expected for it.
        config->click();
        // Moves to beta through column 2, so the choice has to depend on the row and not on the
        // column.
        table->setCurrentCell(0, 2);
        if (config->isEnabled())
            failures << QStringLiteral("module without settings");
        // Double-clicking asks even a module without settings.
        QMetaObject::invokeMethod(table, "cellDoubleClicked", Q_ARG(int, 0), Q_ARG(int, 1));
        // Row 5 does not exist in a table of two rows. It must be ignored, leaving both counters
        // as they were.
        QMetaObject::invokeMethod(table, "cellDoubleClicked", Q_ARG(int, 5), Q_ARG(int, 1));
        return int(QDialog::Rejected);
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral(", "))));
    // Alpha's one call comes from the button and beta's from the double click on row 0, so a call
    // sent to the wrong module would upset both numbers.
    QCOMPARE(alpha->property("showSettingsCalls").toInt(), 1);
    QCOMPARE(beta->property("showSettingsCalls").toInt(), 1);
}

// The outcome column selects how connectionTest prepares the server or the address. An empty
// message means that the exact text is not compared, only that some text is shown.
void DialogSettingsTest::connectionTest_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");
    QTest::newRow("server answers") << QStringLiteral("ok") << true << QStringLiteral("Соединение установлено");
    QTest::newRow("server refuses with an error")
        << QStringLiteral("error") << false << QStringLiteral("Доступ запрещен");
    QTest::newRow("wrong result type") << QStringLiteral("table") << false << QString();
    QTest::newRow("connection refused") << QStringLiteral("refused") << false << QString();
    QTest::newRow("https without scheme typed")
        << QStringLiteral("https") << true << QStringLiteral("Соединение установлено");
    // The row stands for a server that accepts the request and answers too late, unlike the
    // refused row, where no connection is made.
    QTest::newRow("no answer within 10 s") << QStringLiteral("timeout") << false << QString();
}

// Clicks the test button with the address from the row and checks the message box, then the
// request that reached the server. The server is prepared before the dialog opens, because the
// click and its answer both happen inside showSettingsDialog.
void DialogSettingsTest::connectionTest()
{
    QFETCH(QString, outcome);
    QFETCH(bool, success);
    QFETCH(QString, message);
    TALVIX_REQUIRE_STANDIN();
    // Each row gets a server name of its own, built from its tag with spaces replaced: "server
    // answers" becomes "base_session_dialog_server_answers". Requests recorded for one row are
    // thus kept apart from those of another.
    StandinServer server(QStringLiteral("base_session_dialog_")
                         + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
    QVERIFY(server.reset());
    // The "ok" row uses this address and the reset server as they are; the other rows change one
    // of them below.
    QString url = server.url(QString());
    if (outcome == QLatin1String("error"))
        QVERIFY(server.installFixture(
            QStringLiteral("test"),
            StandinServer::envelopeRule(QStringLiteral("INFO"), 3,
                                        {{QStringLiteral("errorText"), QStringLiteral("Доступ запрещен")}})));
    else if (outcome == QLatin1String("table"))
        QVERIFY(server.installFixture(QStringLiteral("test"), StandinServer::envelopeRule(QStringLiteral("TABLE"))));
    else if (outcome == QLatin1String("timeout"))
        QVERIFY(server.installFixture(
            QStringLiteral("test"), QJsonObject{{QStringLiteral("delay"), 12000},
                                                {QStringLiteral("envelope"), QJsonObject{{QStringLiteral("resultType"),
                                                                                          QStringLiteral("INFO")}}}}));
    else if (outcome == QLatin1String("refused"))
        url = QStringLiteral("http://127.0.0.1:1/talvix/");
    else if (outcome == QLatin1String("https")) {
        // The certificate authority of the tests has to be trusted first, otherwise the https row
        // would fail in the handshake.
        QVERIFY(StandinServer::trustTestCa());
        url = server.httpsUrl(QString()).mid(int(qstrlen("https://")));
        url.chop(1); // and without the closing "/": both are added
    }

    LOAD_SESSION(fixture);
    base_session::Interface* s = fixture.session();
    vexa::DialogResponder responder;
    responder.setDialogAnswer([&](QDialog* d) {
        // The blanks around the address must be trimmed by the dialog before it is used; left in
        // place they would spoil the address in every row.
        child<QLineEdit>(d, "lineEdit_URL")->setText(QStringLiteral("  ") + url + QStringLiteral(" "));
        child<QToolButton>(d, "toolButton")->click();
        // The dialog is rejected after the click, so the session can be checked for traces of the
        // address that was only tried.
        return int(QDialog::Rejected);
    });
    bool relogin = false;
    QVERIFY(!s->showSettingsDialog(nullptr, &relogin));

    // One click gives exactly one message, on failure as well as on success.
    QCOMPARE(responder.messageBoxes().size(), 1);
    const vexa::MessageBoxRequest box = responder.messageBoxes().at(0);
    QCOMPARE(box.caption, success ? QStringLiteral("Информация") : QStringLiteral("Ошибка"));
    // Also covers the rows without an expected text, where an empty error box would otherwise
    // pass.
    QVERIFY(!box.text.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(box.text, message);
    // Nothing of the test reaches the profile.
    QCOMPARE(s->serverUrl(), QStringLiteral("https://" TALVIX_SERVER_HOST "/mirdal/"));
    if (outcome == QLatin1String("refused"))
        return;
    const QJsonObject request = server.lastRequest();
    QCOMPARE(request.value(QStringLiteral("script")).toString(), QStringLiteral("bin/talvix.cgi"));
    QCOMPARE(request.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    // Confirms the scheme actually used on the wire, which the success message alone would not
    // show.
    QCOMPARE(request.value(QStringLiteral("scheme")).toString(),
             outcome == QLatin1String("https") ? QStringLiteral("https") : QStringLiteral("http"));
    QCOMPARE(request.value(QStringLiteral("body")).toObject().value(QStringLiteral("text")).toString(),
             QStringLiteral("CMD=test"));
    const auto fields = StandinServer::fields(request);
    // Exactly one field is allowed, so a test request that also carried login data or other
    // parameters would fail here.
    QCOMPARE(fields.size(), 1);
    QCOMPARE(fields.at(0).first, QStringLiteral("CMD"));
    QCOMPARE(fields.at(0).second, QStringLiteral("test"));
}

// Tests the connection twice in one dialog, first through a working proxy and then through a port
// with no proxy behind it. Both times the settings exist only on screen, so the button has to read
// the widgets and not the session.
void DialogSettingsTest::connectionTestUsesTheProxyOnScreen()
{
    TALVIX_REQUIRE_STANDIN();
    // The function returns 0 both for an unset variable and for text that is not a number, so 0
    // serves as "not configured". The test then fails instead of being skipped.
    const int proxyPort = qEnvironmentVariableIntValue("TALVIX_HTTP_PROXY_PORT");
    if (proxyPort == 0)
        QFAIL("TALVIX_HTTP_PROXY_PORT is not set");
    StandinServer server(QStringLiteral("base_session_dialog_proxy"));
    QVERIFY(server.reset());

    LOAD_SESSION(fixture);
    base_session::Interface* s = fixture.session();
    vexa::DialogResponder responder;
    responder.setDialogAnswer([&](QDialog* d) {
        child<QLineEdit>(d, "lineEdit_URL")->setText(server.url(QString()));
        child<QCheckBox>(d, "checkBox_UseProxy")->setChecked(true);
        child<QLineEdit>(d, "lineEdit_ProxyIP")->setText(QStringLiteral("127.0.0.1"));
        child<QSpinBox>(d, "spinBox_ProxyPort")->setValue(proxyPort);
        child<QToolButton>(d, "toolButton")->click();
        // A proxy that is not there fails the test instead of being bypassed.
        child<QSpinBox>(d, "spinBox_ProxyPort")->setValue(1);
        // The same dialog and the same address as before, with only the port changed, so the
        // second click must pick up the new value and not reuse the proxy of the first.
        child<QToolButton>(d, "toolButton")->click();
        // Rejecting keeps the proxy out of the session, which the last check of this test relies
        // on.
        return int(QDialog::Rejected);
    });
    bool relogin = false;
    QVERIFY(!s->showSettingsDialog(nullptr, &relogin));
    // The boxes are kept in the order of the clicks: index 0 is the working proxy, index 1 the
    // missing one.
    QCOMPARE(responder.messageBoxes().size(), 2);
    QCOMPARE(responder.messageBoxes().at(0).text, QStringLiteral("Соединение установлено"));
    QCOMPARE(responder.messageBoxes().at(1).caption, QStringLiteral("Ошибка"));
    // Only the first click may reach the server. A count of 2 would mean that the second one went
    // there directly, past the proxy.
    QCOMPARE(server.requests().size(), 1);
    bool via = false;
    // A header is stored as a pair of name and value, so at(1) is the value. The loop looks
    // through all headers for the proxy's name, which shows that the request passed through it and
    // did not merely succeed.
    for (const QJsonValue& header : server.lastRequest().value(QStringLiteral("headers")).toArray())
        via = via || header.toArray().at(1).toString().contains(QLatin1String("tinyproxy"));
    QVERIFY(via);
    QCOMPARE(s->useProxy(), false);
}

// Widgets need a QApplication, so it is created before the test object. It is also destroyed after
// it, which lets the translator member go while the application still exists.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    DialogSettingsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DialogSettingsTest.moc"
