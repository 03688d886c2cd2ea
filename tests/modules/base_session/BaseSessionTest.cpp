/*
 * Exercises the base_session plug-in as a host would use it: loads it through QPluginLoader, talks
 * to it by its interface, and checks the outcome in getters, in the files on disk and in emitted
 * signals. Each test builds its own SessionFixture through LOAD_SESSION, seeds whatever files it
 * needs, and then initialises the session, because init() creates the folders, clears the temp
 * folder and loads the settings. The settings tests go round the path from INI file to memory and
 * back. The later tests hand the session a list of small test modules or a widget tree and query
 * it about them.
 */
#include "SessionFixture.h"

#include "iface/ModuleInterface.h"
#include "iface/PluginFile.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// The address the session must report when no settings file exists. The pieces are joined as
// adjacent literals at compile time, so the host macro has to expand to a string literal.
const QString kDefaultUrl = QStringLiteral("https://" TALVIX_SERVER_HOST "/mirdal/");

// Reads one key with a QSettings of its own, independent of the session's getters. The codec must
// be set before the first access, or the Cyrillic values used in these tests would be decoded as
// Latin-1. A missing key gives an invalid variant, whose toString() is empty; use iniContains()
// where absent and empty must be told apart.
QVariant iniValue(const QString& fileName, const QString& key)
{
    QSettings file(fileName, QSettings::IniFormat);
    file.setIniCodec("UTF-8");
    return file.value(key);
}

// Answers whether the key is present at all, which iniValue() can't show for a key stored with an
// empty value.
bool iniContains(const QString& fileName, const QString& key)
{
    QSettings file(fileName, QSettings::IniFormat);
    file.setIniCodec("UTF-8");
    return file.contains(key);
}

// Bypasses QSettings, so the caller sees the text exactly as it is stored, escapes included. A
// file that can't be opened gives the same empty array as an empty file; comparing with non-empty
// bytes therefore also proves that the file exists.
QByteArray fileBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A macro rather than a helper function for two reasons: the fixture has to live in the test's own
// scope until the test ends, and QVERIFY2 leaves a failed test with a plain return, which works
// just in the void function it is expanded in. The session is loaded here but not initialised, so
// that a test can still place files or change the environment first.
#define LOAD_SESSION(fixture)                                                                                          \
    SessionFixture fixture;                                                                                            \
    QVERIFY2(fixture.load(), qPrintable(fixture.error()))

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is not a
// test: it fills the table for the slot of the same name, which then runs once per row and so gets
// a new fixture for each row.
class BaseSessionTest : public QObject
{
    Q_OBJECT

private slots:
    void pluginIdentity();
    void profileRoot_data();
    void profileRoot();
    void initEmptiesSharedTemp();
    void profileName_data();
    void profileName();
    void unsafeProfileNameIsRefused_data();
    void unsafeProfileNameIsRefused();
    void defaultsWithoutSettingsFile();
    void loadReadsEveryKey();
    void serverUrlNormalisation_data();
    void serverUrlNormalisation();
    void saveWritesEveryKeyAndKeepsOthers();
    void clearTextProxyPasswordIsWrittenProtected();
    void userStateFileFollowsUserId();
    void userStateKeys_data();
    void userStateKeys();
    void comboBoxState();
    void registryByNameAndIndex();
    void registryWithoutModules();
    void moduleShowSettingsCallsTheModule();
    void isModuleOpenFollowsHostWidgets();
    void signalsAreRelayed_data();
    void signalsAreRelayed();
};

// Checks what identifies the plug-in from outside: its file name, the metadata readable through
// the loader, the texts it reports and the names its object can be cast to. None of this needs
// init(), so the test doesn't call it.
void BaseSessionTest::pluginIdentity()
{
    LOAD_SESSION(fixture);
    QCOMPARE(QFileInfo(fixture.loader().fileName()).fileName(), QStringLiteral("base_session") + talvix::kPluginSuffix);
    const QJsonObject meta = fixture.loader().metaData();
    QCOMPARE(meta.value(QStringLiteral("IID")).toString(), QStringLiteral("ru.talvix.base_session.ModuleInterface"));
    QCOMPARE(meta.value(QStringLiteral("className")).toString(), QStringLiteral("Module"));
    base_session::Interface* session = fixture.session();
    QCOMPARE(session->name(), QStringLiteral("base_session"));
    QCOMPARE(session->version(), QStringLiteral("1.0.0"));
    QCOMPARE(session->description(), QStringLiteral("Talvix core module: Profile and Settings."));
    QVERIFY(!session->author().isEmpty());
    QObject* object = fixture.object();
    // qt_metacast() returns an untyped address. The class name must give the object itself, while
    // the interface names must give the interface part, which may lie at another address inside
    // the same object; hence the different right-hand sides.
    QCOMPARE(object->qt_metacast("base_session::Module"), static_cast<void*>(object));
    QCOMPARE(object->qt_metacast("base_session::Interface"), static_cast<void*>(session));
    QCOMPARE(object->qt_metacast(BaseSessionInterface_iid), static_cast<void*>(session));
    // The session must not answer to the interface id of ordinary modules, so a cast by that id
    // gives null.
    QVERIFY(!object->qt_metacast(ModuleInterface_iid));
}

// The rows set two inputs, the marker beside the application and the environment variable, against
// the expected portable flag. In the marker row the variable is set as well, which proves that the
// marker file takes precedence.
void BaseSessionTest::profileRoot_data()
{
    QTest::addColumn<QString>("marker"); // "file", "folder" or none
    QTest::addColumn<bool>("xdgSet");
    QTest::addColumn<bool>("portable");
    QTest::newRow("XDG data home") << QString() << true << false;
    QTest::newRow("no XDG data home: ~/.local/share") << QString() << false << false;
    QTest::newRow("portable marker file") << QStringLiteral("file") << true << true;
    QTest::newRow("folder named portable does not count") << QStringLiteral("folder") << true << false;
}

// Checks how init() chooses the profile root and which folders it builds below it. The marker and
// the environment are prepared between loading and init(), so that they are in place when the
// paths are worked out.
void BaseSessionTest::profileRoot()
{
    QFETCH(QString, marker);
    QFETCH(bool, xdgSet);
    QFETCH(bool, portable);
    LOAD_SESSION(fixture);
    // Without the variable the root must fall back to the home folder, here the fixture's own
    // home/ folder.
    if (!xdgSet)
        qunsetenv("XDG_DATA_HOME");
    if (marker == QLatin1String("file"))
        SessionFixture::writeFile(fixture.path(QStringLiteral("app/portable")), "");
    else if (marker == QLatin1String("folder"))
        QDir().mkpath(fixture.path(QStringLiteral("app/portable")));
    QVERIFY(fixture.init());

    base_session::Interface* session = fixture.session();
    // Portable is tested first because it outranks the variable. With no marker and no variable
    // the result is home/.local/share/QVR/talvix2/ under the fixture's folder, and the profile is
    // that plus default/.
    const QString root = portable ? fixture.portableRoot()
                         : xdgSet ? fixture.xdgRoot()
                                  : fixture.path(QStringLiteral("home/.local/share/QVR/talvix2/"));
    const QString profile = root + QStringLiteral("default/");
    QCOMPARE(session->isPortable(), portable);
    QCOMPARE(session->appDir(), QDir::toNativeSeparators(fixture.appDir()));
    QCOMPARE(session->profilesDir(), QDir::toNativeSeparators(root));
    QCOMPARE(session->profileDir(), QDir::toNativeSeparators(profile));
    // The temp folder hangs off the root and not off the profile, so all profiles below one root
    // share it. The log, sessions, avatars and data folders and the settings file belong to the
    // profile.
    QCOMPARE(session->tempDir(), QDir::toNativeSeparators(root + QStringLiteral("temp/")));
    QCOMPARE(session->logDir(), QDir::toNativeSeparators(profile + QStringLiteral("log/")));
    QCOMPARE(session->sessionsDir(), QDir::toNativeSeparators(profile + QStringLiteral("sessions/")));
    QCOMPARE(session->avatarsDir(), QDir::toNativeSeparators(profile + QStringLiteral("avatars/")));
    QCOMPARE(session->dataDir(), QDir::toNativeSeparators(profile + QStringLiteral("data/")));
    QCOMPARE(session->settingsFileName(), QDir::toNativeSeparators(profile + QStringLiteral("talvix.cfg")));
    // The getters above could return correct texts for folders that don't exist, so each one is
    // also looked up on disk. isDir() rejects a plain file of the same name too.
    for (const QString& folder : {session->profilesDir(), session->tempDir(), session->profileDir(), session->logDir(),
                                  session->sessionsDir(), session->avatarsDir(), session->dataDir()})
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
    // The scheduler makes its own run-log folder; the settings file appears only on save.
    QVERIFY(!QFileInfo::exists(profile + QStringLiteral("log/cron")));
    QVERIFY(!QFileInfo::exists(session->settingsFileName()));
}

// Leftovers are planted before init() and must be gone after it. The file inside temp/sub shows
// that clearing goes into subfolders, and the file in default/ shows that it stays within temp.
void BaseSessionTest::initEmptiesSharedTemp()
{
    LOAD_SESSION(fixture);
    const QString root = fixture.xdgRoot();
    SessionFixture::writeFile(root + QStringLiteral("temp/cron.log"), "scheduler log");
    SessionFixture::writeFile(root + QStringLiteral("temp/sub/installer.bin"), "download");
    SessionFixture::writeFile(root + QStringLiteral("default/talvix.tsk"), "[task_1]\n");
    QVERIFY(fixture.init());
    // The folder itself has to survive or be made again; an empty listing alone would not prove
    // it, since a missing folder lists as empty too.
    QVERIFY(QFileInfo(root + QStringLiteral("temp")).isDir());
    QCOMPARE(QDir(root + QStringLiteral("temp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(fileBytes(root + QStringLiteral("default/talvix.tsk")), QByteArray("[task_1]\n"));
}

// An empty name stands for the profile called default. The Cyrillic row makes sure that a name
// outside ASCII reaches the file system unchanged.
void BaseSessionTest::profileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::newRow("empty selects default") << QString() << QStringLiteral("default");
    QTest::newRow("named") << QStringLiteral("office") << QStringLiteral("office");
    QTest::newRow("Cyrillic") << QStringLiteral("Склад") << QStringLiteral("Склад");
}

void BaseSessionTest::profileName()
{
    QFETCH(QString, name);
    QFETCH(QString, folder);
    LOAD_SESSION(fixture);
    QVERIFY(fixture.init(name));
    const QString profile = fixture.xdgRoot() + folder + QLatin1Char('/');
    QCOMPARE(fixture.session()->profileDir(), QDir::toNativeSeparators(profile));
    // A subfolder is checked rather than the profile folder, which shows that the whole tree was
    // built under the chosen name.
    QVERIFY(QFileInfo(profile + QStringLiteral("sessions")).isDir());
}

// Names that would lead out of the profile root or into a nested folder. Both kinds of slash are
// expected to be refused on every platform, including those where a backslash is legal in a file
// name.
void BaseSessionTest::unsafeProfileNameIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folder") << QStringLiteral("../escape");
    QTest::newRow("two parents") << QStringLiteral("../../escape");
    QTest::newRow("just dots") << QStringLiteral("..");
    QTest::newRow("slash") << QStringLiteral("a/b");
    QTest::newRow("backslash") << QStringLiteral("a\\b");
    QTest::newRow("absolute") << QStringLiteral("/tmp/escape");
}

// A refused name must make init() return false before it touches the disk. The planted temp file
// is the witness for the order of steps: a successful init() empties temp, so finding the file
// intact means the name was checked before the clearing.
void BaseSessionTest::unsafeProfileNameIsRefused()
{
    QFETCH(QString, name);
    LOAD_SESSION(fixture);
    SessionFixture::writeFile(fixture.xdgRoot() + QStringLiteral("temp/cron.log"), "kept");
    QVERIFY(!fixture.init(name));
    // Nothing was created or deleted on the refused name's behalf.
    QVERIFY(!QFileInfo::exists(fixture.path(QStringLiteral("xdg/QVR/escape"))));
    // With a root at xdg/QVR/talvix2/, one step up would create xdg/QVR/escape and two steps up
    // xdg/escape, which is why these two places are looked at.
    QVERIFY(!QFileInfo::exists(fixture.path(QStringLiteral("xdg/escape"))));
    // Had the slash been taken as a path, a/b would have left a folder named a under the root.
    QVERIFY(!QFileInfo::exists(fixture.xdgRoot() + QStringLiteral("a")));
    QCOMPARE(fileBytes(fixture.xdgRoot() + QStringLiteral("temp/cron.log")), QByteArray("kept"));
}

// No settings file is seeded, so each getter must answer with its built-in default. These values
// are a contract with existing profiles: a key missing from a user's file takes the value listed
// here, so changing a default changes behaviour for such profiles.
void BaseSessionTest::defaultsWithoutSettingsFile()
{
    LOAD_SESSION(fixture);
    QVERIFY(fixture.init());
    base_session::Interface* s = fixture.session();
    QCOMPARE(s->serverUrl(), kDefaultUrl);
    QCOMPARE(s->serverTimeout(), 360);
    QCOMPARE(s->checkUpdates(), true);
    QCOMPARE(s->saveLogin(), true);
    QCOMPARE(s->oneTab(), false);
    QCOMPARE(s->skin(), QStringLiteral("blue"));
    QCOMPARE(s->useProxy(), false);
    QCOMPARE(s->proxyAddress(), QString());
    // The cast is needed because QCOMPARE wants the same type on both sides, and a bare 3128 is an
    // int.
    QCOMPARE(s->proxyPort(), quint16(3128));
    QCOMPARE(s->proxyType(), QStringLiteral("http"));
    QCOMPARE(s->proxyAuth(), false);
    QCOMPARE(s->proxyLogin(), QString());
    QCOMPARE(s->proxyPassword(), QString());
    // The four flags are joined by or, so the result is false just when all of them are false.
    QCOMPARE(s->recalcElectro() || s->recalcTeplo() || s->recalcGas() || s->recalcVoda(), false);
    QCOMPARE(s->unitElectro(), quint16(2));
    QCOMPARE(s->unitTeplo(), quint16(9));
    QCOMPARE(s->unitGas(), quint16(10));
    QCOMPARE(s->unitVoda(), quint16(10));
    // The default precision is -1, which is distinct from 0: the next test stores 0 and must get 0
    // back.
    QCOMPARE(s->preciseElectro(), -1);
    QCOMPARE(s->preciseTeplo(), -1);
    QCOMPARE(s->preciseGas(), -1);
    QCOMPARE(s->preciseVoda(), -1);
}

// Stores values that differ from the defaults, so a key that is not read shows up as a default in
// the comparison. The exception is edres/recalcteplo, which stays false and keeps the four flags
// from being all alike.
void BaseSessionTest::loadReadsEveryKey()
{
    LOAD_SESSION(fixture);
    // The file has to be written before init(), which loads it. The keys are spelled out as they
    // appear in users' files; renaming one in the session would silently turn a stored choice into
    // its default.
    SessionFixture::writeIni(fixture.xdgRoot() + QStringLiteral("default/talvix.cfg"),
                             {{QStringLiteral("server/url"), QStringLiteral("srv.example.org/api")},
                              {QStringLiteral("server/timeout"), QStringLiteral("soon")},
                              {QStringLiteral("update/check"), false},
                              {QStringLiteral("login/save"), false},
                              {QStringLiteral("view/onetab"), true},
                              {QStringLiteral("view/skin"), QStringLiteral("Тёмная")},
                              {QStringLiteral("proxy/use"), true},
                              {QStringLiteral("proxy/addr"), QStringLiteral("10.1.2.3")},
                              {QStringLiteral("proxy/port"), 8080},
                              {QStringLiteral("proxy/type"), QStringLiteral("socks5")},
                              {QStringLiteral("proxy/auth"), true},
                              {QStringLiteral("proxy/login"), QStringLiteral("иван")},
                              {QStringLiteral("edres/recalcelectro"), true},
                              {QStringLiteral("edres/recalcteplo"), false},
                              {QStringLiteral("edres/recalcgas"), true},
                              {QStringLiteral("edres/recalcvoda"), true},
                              {QStringLiteral("edres/edelectro"), 34},
                              {QStringLiteral("edres/edteplo"), 36},
                              {QStringLiteral("edres/edgas"), 11},
                              {QStringLiteral("edres/edvoda"), 11},
                              {QStringLiteral("edres/preciseelectro"), 0},
                              {QStringLiteral("edres/preciseteplo"), 4},
                              {QStringLiteral("edres/precisegas"), 10},
                              {QStringLiteral("edres/precisevoda"), 2}});
    QVERIFY(fixture.init());
    base_session::Interface* s = fixture.session();
    // The stored address has neither a scheme nor a closing slash, and the getter must show both
    // added.
    QCOMPARE(s->serverUrl(), QStringLiteral("https://srv.example.org/api/"));
    QCOMPARE(s->serverTimeout(), 0); // a text that is no number reads as 0
    QCOMPARE(s->checkUpdates(), false);
    QCOMPARE(s->saveLogin(), false);
    QCOMPARE(s->oneTab(), true);
    QCOMPARE(s->skin(), QStringLiteral("Тёмная"));
    QCOMPARE(s->useProxy(), true);
    QCOMPARE(s->proxyAddress(), QStringLiteral("10.1.2.3"));
    QCOMPARE(s->proxyPort(), quint16(8080));
    QCOMPARE(s->proxyType(), QStringLiteral("socks5"));
    QCOMPARE(s->proxyAuth(), true);
    QCOMPARE(s->proxyLogin(), QStringLiteral("иван"));
    QCOMPARE(s->recalcElectro(), true);
    QCOMPARE(s->recalcTeplo(), false);
    QCOMPARE(s->recalcGas(), true);
    QCOMPARE(s->recalcVoda(), true);
    QCOMPARE(s->unitElectro(), quint16(34));
    QCOMPARE(s->unitTeplo(), quint16(36));
    QCOMPARE(s->unitGas(), quint16(11));
    QCOMPARE(s->unitVoda(), quint16(11));
    QCOMPARE(s->preciseElectro(), 0);
    QCOMPARE(s->preciseTeplo(), 4);
    QCOMPARE(s->preciseGas(), 10);
    QCOMPARE(s->preciseVoda(), 2);
    // The normalised address is not written back by loading.
    QCOMPARE(iniValue(s->settingsFileName(), QStringLiteral("server/url")).toString(),
             QStringLiteral("srv.example.org/api"));
}

void BaseSessionTest::serverUrlNormalisation_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no scheme") << QStringLiteral("talvix.example.ru/mirdal")
                               << QStringLiteral("https://talvix.example.ru/mirdal/");
    QTest::newRow("http kept") << QStringLiteral("http://host/x") << QStringLiteral("http://host/x/");
    QTest::newRow("https with slash unchanged")
        << QStringLiteral("https://host/x/") << QStringLiteral("https://host/x/");
    // The scheme is compared case-sensitively, so capitals count as part of the host text and the
    // prefix is put in front of them.
    QTest::newRow("capital scheme is not a scheme")
        << QStringLiteral("HTTP://host/x") << QStringLiteral("https://HTTP://host/x/");
    // The two sides of the length limit: abcdefgh has 8 characters and gets both scheme and slash,
    // while abcdefg has 7 and gets the slash alone.
    QTest::newRow("8 characters") << QStringLiteral("abcdefgh") << QStringLiteral("https://abcdefgh/");
    QTest::newRow("7 characters") << QStringLiteral("abcdefg") << QStringLiteral("abcdefg/");
    // The slash is not added to an empty text, so an unset address remains recognisable as empty.
    QTest::newRow("empty stays empty") << QString() << QString();
    QTest::newRow("not trimmed") << QStringLiteral(" host.ru ") << QStringLiteral("https:// host.ru /");
}

// An address can enter through the settings file or through the setter, and both ways must give
// the same result, so each row is run through both.
void BaseSessionTest::serverUrlNormalisation()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    LOAD_SESSION(fixture);
    SessionFixture::writeIni(fixture.xdgRoot() + QStringLiteral("default/talvix.cfg"),
                             {{QStringLiteral("server/url"), url}});
    QVERIFY(fixture.init());
    QCOMPARE(fixture.session()->serverUrl(), expected);
    // By now the session already holds the normalised address, so the setter has to return true
    // even when the call changes nothing.
    QVERIFY(fixture.session()->setServerUrl(url));
    QCOMPARE(fixture.session()->serverUrl(), expected);
}

// Covers the whole round trip: setters change memory, saveSettings() writes it out, loadSettings()
// reads it back. It also covers what saving must leave alone, and how the proxy password and the
// file itself are protected.
void BaseSessionTest::saveWritesEveryKeyAndKeepsOthers()
{
    LOAD_SESSION(fixture);
    const QString cfg = fixture.xdgRoot() + QStringLiteral("default/talvix.cfg");
    // These keys belong to other parts of the program that share the file. They must come through
    // the save unchanged, so saving has to update keys in place and not rewrite the file from its
    // own list.
    SessionFixture::writeIni(cfg, {{QStringLiteral("cron/log"), true},
                                   {QStringLiteral("nerivo/host"), QStringLiteral("db.local")},
                                   {QStringLiteral("plug_alerts/period"), 60}});
    QVERIFY(fixture.init());
    base_session::Interface* s = fixture.session();
    QVERIFY(s->setServerUrl(QStringLiteral("example.org/t")));
    QVERIFY(s->setServerTimeout(45));
    QVERIFY(s->setCheckUpdates(false));
    QVERIFY(s->setSaveLogin(false));
    QVERIFY(s->setOneTab(true));
    QVERIFY(s->setSkin(QStringLiteral("green")));
    QVERIFY(s->setUseProxy(true));
    QVERIFY(s->setProxyAddress(QStringLiteral("proxy.local")));
    // The largest value a quint16 can hold, to show that the port is not narrowed or turned
    // negative on its way to the file.
    QVERIFY(s->setProxyPort(65535));
    QVERIFY(s->setProxyType(QStringLiteral("socks5")));
    QVERIFY(s->setProxyAuth(true));
    QVERIFY(s->setProxyLogin(QStringLiteral("user")));
    QVERIFY(s->setProxyPassword(QStringLiteral("Пароль-42")));
    QVERIFY(s->setRecalcElectro(true));
    QVERIFY(s->setRecalcTeplo(true));
    QVERIFY(s->setRecalcGas(false));
    QVERIFY(s->setRecalcVoda(true));
    QVERIFY(s->setUnitElectro(42));
    QVERIFY(s->setUnitTeplo(23));
    QVERIFY(s->setUnitGas(11));
    QVERIFY(s->setUnitVoda(10));
    s->setPreciseElectro(1);
    // A negative value must survive being written as text and read back; it is checked again after
    // the reload at the end.
    s->setPreciseTeplo(-1);
    s->setPreciseGas(7);
    s->setPreciseVoda(0);
    // Setters change only memory.
    QVERIFY(!iniContains(cfg, QStringLiteral("server/url")));
    s->saveSettings();

    // Expected values are kept as text, since INI files store text: a boolean reads as true or
    // false and a number as its digits, whichever type the variant holds. The last three entries
    // are the foreign keys seeded above.
    const QVariantMap expected = {{QStringLiteral("server/url"), QStringLiteral("https://example.org/t/")},
                                  {QStringLiteral("server/timeout"), QStringLiteral("45")},
                                  {QStringLiteral("update/check"), QStringLiteral("false")},
                                  {QStringLiteral("login/save"), QStringLiteral("false")},
                                  {QStringLiteral("view/onetab"), QStringLiteral("true")},
                                  {QStringLiteral("view/skin"), QStringLiteral("green")},
                                  {QStringLiteral("proxy/use"), QStringLiteral("true")},
                                  {QStringLiteral("proxy/addr"), QStringLiteral("proxy.local")},
                                  {QStringLiteral("proxy/port"), QStringLiteral("65535")},
                                  {QStringLiteral("proxy/type"), QStringLiteral("socks5")},
                                  {QStringLiteral("proxy/auth"), QStringLiteral("true")},
                                  {QStringLiteral("proxy/login"), QStringLiteral("user")},
                                  {QStringLiteral("edres/recalcelectro"), QStringLiteral("true")},
                                  {QStringLiteral("edres/recalcteplo"), QStringLiteral("true")},
                                  {QStringLiteral("edres/recalcgas"), QStringLiteral("false")},
                                  {QStringLiteral("edres/recalcvoda"), QStringLiteral("true")},
                                  {QStringLiteral("edres/edelectro"), QStringLiteral("42")},
                                  {QStringLiteral("edres/edteplo"), QStringLiteral("23")},
                                  {QStringLiteral("edres/edgas"), QStringLiteral("11")},
                                  {QStringLiteral("edres/edvoda"), QStringLiteral("10")},
                                  {QStringLiteral("edres/preciseelectro"), QStringLiteral("1")},
                                  {QStringLiteral("edres/preciseteplo"), QStringLiteral("-1")},
                                  {QStringLiteral("edres/precisegas"), QStringLiteral("7")},
                                  {QStringLiteral("edres/precisevoda"), QStringLiteral("0")},
                                  {QStringLiteral("cron/log"), QStringLiteral("true")},
                                  {QStringLiteral("nerivo/host"), QStringLiteral("db.local")},
                                  {QStringLiteral("plug_alerts/period"), QStringLiteral("60")}};
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(iniValue(cfg, it.key()).toString(), it.value().toString());
    // The password is left out of the table because its stored form is not the plain text; here
    // its key just has to exist.
    QVERIFY(iniContains(cfg, QStringLiteral("proxy/pas")));

    // The password never reaches the file in clear, yet comes back on loading.
    const QByteArray raw = fileBytes(cfg);
    // The password is looked for as raw bytes, then percent-encoded, then as the value QSettings
    // decodes. The three checks together rule out a form that merely looks different because of
    // escaping.
    QVERIFY(!raw.contains("Пароль-42"));
    QVERIFY(!raw.contains(QStringLiteral("Пароль-42").toUtf8().toPercentEncoding()));
    QVERIFY(iniValue(cfg, QStringLiteral("proxy/pas")).toString() != QStringLiteral("Пароль-42"));
    // The mask keeps the group and other read bits, and the result must be empty: accounts other
    // than the owner's may not read the file.
    QCOMPARE(QFile::permissions(cfg) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    // Memory is overwritten with other values and not saved, so the 45 and the password seen after
    // loadSettings() can have come from nowhere but the file.
    s->setProxyPassword(QString());
    s->setServerTimeout(1);
    s->loadSettings();
    QCOMPARE(s->proxyPassword(), QStringLiteral("Пароль-42"));
    QCOMPARE(s->serverTimeout(), 45);
    QCOMPARE(s->unitElectro(), quint16(42));
    QCOMPARE(s->preciseTeplo(), -1);
}

// A file holding the password as plain text must still be accepted on loading, and the next save
// must replace it with the protected form. The reload then proves that the session can read its
// own protected form.
void BaseSessionTest::clearTextProxyPasswordIsWrittenProtected()
{
    LOAD_SESSION(fixture);
    const QString cfg = fixture.xdgRoot() + QStringLiteral("default/talvix.cfg");
    SessionFixture::writeIni(cfg, {{QStringLiteral("proxy/pas"), QStringLiteral("old-secret")}});
    QVERIFY(fixture.init());
    QCOMPARE(fixture.session()->proxyPassword(), QStringLiteral("old-secret"));
    fixture.session()->saveSettings();
    QVERIFY(!fileBytes(cfg).contains("old-secret"));
    fixture.session()->loadSettings();
    QCOMPARE(fixture.session()->proxyPassword(), QStringLiteral("old-secret"));

    // The key belongs to the profile root, so every profile below it (as the scheduler
    // walks them) reads the password.
    const QString office = fixture.xdgRoot() + QStringLiteral("office/talvix.cfg");
    // QFile::copy() doesn't create folders, so the target folder has to exist first.
    QVERIFY(QDir().mkpath(fixture.xdgRoot() + QStringLiteral("office")));
    QVERIFY(QFile::copy(cfg, office));
    // Initialises the same session a second time, now for another profile. The settings file was
    // copied unchanged, so reading the password here shows that its stored form doesn't depend on
    // the profile's name.
    QVERIFY(fixture.init(QStringLiteral("office")));
    QCOMPARE(fixture.session()->proxyPassword(), QStringLiteral("old-secret"));
}

// Per-user state lives in one file per user id. The file name is the id as 16 upper-case
// hexadecimal digits padded with zeros: 26 is 1A, which gives 000000000000001A. Despite its name,
// userSessionDir() returns the path of that file and not of a folder.
void BaseSessionTest::userStateFileFollowsUserId()
{
    LOAD_SESSION(fixture);
    QVERIFY(fixture.init());
    base_session::Interface* s = fixture.session();
    const QString sessions = s->sessionsDir();
    // Before setUserId() is called the id counts as 0, and values stored in that state go to the
    // file of zeros.
    QCOMPARE(s->userSessionDir(), sessions + QStringLiteral("0000000000000000"));
    s->setValue(QStringLiteral("login/lastlogin"), QStringLiteral("before"));

    QVERIFY(s->setUserId(26));
    QCOMPARE(s->userSessionDir(), sessions + QStringLiteral("000000000000001A"));
    // The key was written under id 0, so user 26 must get the fallback instead of the other user's
    // value.
    QCOMPARE(s->value(QStringLiteral("login/lastlogin"), QStringLiteral("none")).toString(), QStringLiteral("none"));
    s->setValue(QStringLiteral("login/lastlogin"), QStringLiteral("user26"));
    QVERIFY(QFileInfo(sessions + QStringLiteral("000000000000001A")).isFile());

    // The largest signed 64-bit id fills all 16 digits, which proves that the id isn't cut to 32
    // bits when the name is formed.
    QVERIFY(s->setUserId(Q_INT64_C(0x7FFFFFFFFFFFFFFF)));
    QCOMPARE(s->userSessionDir(), sessions + QStringLiteral("7FFFFFFFFFFFFFFF"));

    // Switching back and forth must bring back each user's own value, so changing the id may
    // neither clear nor carry over stored state.
    QVERIFY(s->setUserId(0));
    QCOMPARE(s->value(QStringLiteral("login/lastlogin"), QString()).toString(), QStringLiteral("before"));
    QVERIFY(s->setUserId(26));
    QCOMPARE(s->value(QStringLiteral("login/lastlogin"), QString()).toString(), QStringLiteral("user26"));
}

// A key with a slash after its first character is taken as group/name and kept. Other keys go into
// the save group, so that they don't land in the INI file's general section; an empty key becomes
// save/unknown.
void BaseSessionTest::userStateKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::newRow("group kept") << QStringLiteral("login/lastlogin") << QStringLiteral("login/lastlogin");
    QTest::newRow("bare key into save/") << QStringLiteral("base_tableexport_dir")
                                         << QStringLiteral("save/base_tableexport_dir");
    // A slash in first position names no group, so the key is treated as bare: save/ plus /x gives
    // save//x.
    QTest::newRow("leading slash into save/") << QStringLiteral("/x") << QStringLiteral("save//x");
    QTest::newRow("empty key") << QString() << QStringLiteral("save/unknown");
    QTest::newRow("form state key") << QStringLiteral("Form_plug_meters_comboBox_FilterRes")
                                    << QStringLiteral("save/Form_plug_meters_comboBox_FilterRes");
}

// Checks that value() and setValue() map a key alike, and then looks up the mapped key directly. A
// change to the mapping would orphan state already stored under the old names.
void BaseSessionTest::userStateKeys()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    LOAD_SESSION(fixture);
    QVERIFY(fixture.init());
    base_session::Interface* s = fixture.session();
    QVERIFY(s->setUserId(26));
    // Read before anything is written: the fallback must come back, with its number intact, for a
    // key that doesn't exist yet.
    QCOMPARE(s->value(key, 17).toInt(), 17);
    s->setValue(key, QStringLiteral("значение"));
    QCOMPARE(s->value(key, QString()).toString(), QStringLiteral("значение"));
    // Written to disk at once, under the mapped key.
    QCOMPARE(iniValue(s->userSessionDir(), stored).toString(), QStringLiteral("значение"));
}

// A combo box is remembered by its text, not its index, so the choice survives when items are
// added or reordered. The key is the prefix plus the object name, so a box needs a name of its own
// within its form. That key is bare and therefore ends up in the save group.
void BaseSessionTest::comboBoxState()
{
    LOAD_SESSION(fixture);
    QVERIFY(fixture.init());
    base_session::Interface* s = fixture.session();
    QComboBox box;
    box.setObjectName(QStringLiteral("comboBox_FilterRes"));
    box.addItems({QStringLiteral("Все"), QStringLiteral("Вода"), QStringLiteral("вода"), QStringLiteral("Газ")});
    const QString prefix = QStringLiteral("Form_plug_meters_");

    box.setCurrentIndex(3);
    s->saveComboBox(&box, prefix);
    QCOMPARE(iniValue(s->userSessionDir(), QStringLiteral("save/Form_plug_meters_comboBox_FilterRes")).toString(),
             QStringLiteral("Газ"));
    // Moves the choice away first; otherwise restoring would have nothing to change and index 3
    // would prove nothing.
    box.setCurrentIndex(0);
    s->restoreComboBox(&box, prefix);
    QCOMPARE(box.currentIndex(), 3);

    // Matching is exact and case-sensitive; no match leaves the choice alone.
    s->setValue(prefix + box.objectName(), QStringLiteral("вода"));
    // Items 1 and 2 differ just in the case of the first letter. A search that ignored case would
    // stop at 1, so landing on 2 shows the exact match.
    s->restoreComboBox(&box, prefix);
    QCOMPARE(box.currentIndex(), 2);
    s->setValue(prefix + box.objectName(), QStringLiteral("Электричество"));
    s->restoreComboBox(&box, prefix);
    QCOMPARE(box.currentIndex(), 2);

    // A box without a current item saves nothing.
    QComboBox empty;
    empty.setObjectName(QStringLiteral("comboBox_Empty"));
    s->saveComboBox(&empty, prefix);
    QVERIFY(!iniContains(s->userSessionDir(), QStringLiteral("save/Form_plug_meters_comboBox_Empty")));
    // Adding the first item makes Qt select it, so the index is set back to -1 to get a box that
    // has items but no current one.
    empty.addItem(QStringLiteral("x"));
    empty.setCurrentIndex(-1);
    s->saveComboBox(&empty, prefix);
    QVERIFY(!iniContains(s->userSessionDir(), QStringLiteral("save/Form_plug_meters_comboBox_Empty")));
}

namespace {

// Loads the test module plug-ins in the given order; the loaders belong to the caller.
struct TestModules
{
    // Owns the loaders. They are held by pointer so that their addresses stay the same when the
    // vector grows.
    std::vector<std::unique_ptr<QPluginLoader>> owned;
    // Borrowed pointers to the same loaders in the same order, in the form setModuleList() takes.
    // They are valid as long as this struct lives, so it must stay in scope while the session is
    // asked about the modules.
    QVector<QPluginLoader*> loaders;

    // Returns false at the first file that fails and puts the loader's message into error, which
    // must not be null. Loaders accepted before the failure stay in both lists.
    bool load(const QStringList& files, QString* error)
    {
        for (const QString& file : files) {
            auto loader =
                std::make_unique<QPluginLoader>(QStringLiteral(TEST_MODULE_DIR "/") + talvix::pluginFileName(file));
            // instance() loads the library on first use and gives null on failure, and
            // qobject_cast of null is null too. This one test thus catches both a library that
            // doesn't load and one that lacks the module interface.
            if (!qobject_cast<module::Interface*>(loader->instance())) {
                *error = loader->errorString();
                return false;
            }
            // The raw pointer has to be taken before the move below, which leaves the local
            // pointer empty.
            loaders.append(loader.get());
            owned.push_back(std::move(loader));
        }
        return true;
    }
};

} // namespace

// The registry can be asked by name or by index. The list here is deliberately out of order and
// holds two modules that report the same name, to separate the two ways of asking.
void BaseSessionTest::registryByNameAndIndex()
{
    LOAD_SESSION(fixture);
    QVERIFY(fixture.init());
    TestModules modules;
    QString error;
    // The order of the files fixes the indices: beta is 0, alpha is 1 and the copy is 2.
    QVERIFY2(
        modules.load({QStringLiteral("tmod_beta"), QStringLiteral("tmod_alpha"), QStringLiteral("tmod_alpha_copy")},
                     &error),
        qPrintable(error));
    base_session::Interface* s = fixture.session();
    s->setModuleList(modules.loaders);
    QCOMPARE(s->moduleCount(), 3);

    QVERIFY(s->moduleExists(QStringLiteral("tmod_alpha")));
    QVERIFY(!s->moduleExists(QStringLiteral("TMOD_ALPHA")));
    // The name a module reports counts, not its file name: tmod_alpha_copy calls itself
    // tmod_alpha, so its file name is unknown to the registry.
    QVERIFY(!s->moduleExists(QStringLiteral("tmod_alpha_copy")));
    // By name the first module of that name in the host's order answers.
    QCOMPARE(s->moduleTitle(QStringLiteral("tmod_alpha")), QStringLiteral("Alpha"));
    QCOMPARE(s->moduleVersion(QStringLiteral("tmod_alpha")), QStringLiteral("1.2.3"));
    QCOMPARE(s->moduleAuthor(QStringLiteral("tmod_alpha")), QStringLiteral("tmod_alpha author"));
    QCOMPARE(s->moduleDescription(QStringLiteral("tmod_alpha")), QStringLiteral("tmod_alpha description"));
    QCOMPARE(s->moduleIcon(QStringLiteral("tmod_alpha")), QStringLiteral("tmod_alpha_icon"));
    QCOMPARE(s->moduleOrder(QStringLiteral("tmod_alpha")), 5);
    QCOMPARE(s->moduleSingleInstance(QStringLiteral("tmod_alpha")), true);
    QCOMPARE(s->moduleHasSettings(QStringLiteral("tmod_alpha")), true);
    QCOMPARE(s->moduleOrder(QStringLiteral("tmod_beta")), -3);
    QCOMPARE(s->moduleHasSettings(QStringLiteral("tmod_beta")), false);

    // Indices follow the order of the list, not the order numbers, which run -3, 5, 1. The second
    // tmod_alpha is hidden from lookups by name but can be reached at index 2, where its own title
    // and order must appear.
    const QStringList names = {QStringLiteral("tmod_beta"), QStringLiteral("tmod_alpha"), QStringLiteral("tmod_alpha")};
    const QStringList titles = {QStringLiteral("Beta"), QStringLiteral("Alpha"), QStringLiteral("Alpha copy")};
    const QList<int> orders = {-3, 5, 1};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(s->moduleNameAt(i), names.at(i));
        QCOMPARE(s->moduleTitleAt(i), titles.at(i));
        QCOMPARE(s->moduleOrderAt(i), orders.at(i));
        QCOMPARE(s->moduleDescriptionAt(i), names.at(i) + QStringLiteral(" description"));
    }
    QCOMPARE(s->moduleVersionAt(2), QStringLiteral("7.0"));
    QCOMPARE(s->moduleAuthorAt(0), QStringLiteral("tmod_beta author"));
    QCOMPARE(s->moduleIconAt(0), QStringLiteral("tmod_beta_icon"));
    QCOMPARE(s->moduleSingleInstanceAt(1), true);
    QCOMPARE(s->moduleHasSettingsAt(1), true);
    QCOMPARE(s->moduleHasSettingsAt(2), false);

    // Out of range and unknown names give the neutral answers.
    for (int index : {-1, 3, 1000}) {
        // With three modules, 3 is the first index past the end and -1 the first before the start.
        // Callers get empty text, 0 or false, so they need no bounds check of their own.
        QCOMPARE(s->moduleNameAt(index), QString());
        QCOMPARE(s->moduleTitleAt(index), QString());
        QCOMPARE(s->moduleOrderAt(index), 0);
        QCOMPARE(s->moduleHasSettingsAt(index), false);
        QCOMPARE(s->moduleShowSettingsAt(index), false);
    }
    QCOMPARE(s->moduleTitle(QStringLiteral("plug_none")), QString());
    QCOMPARE(s->moduleOrder(QStringLiteral("plug_none")), 0);
    QCOMPARE(s->moduleShowSettings(QStringLiteral("plug_none")), false);

    // A new list replaces the old one.
    s->setModuleList({modules.loaders.at(0)});
    // The new list holds just beta, so finding tmod_alpha afterwards would mean that entries were
    // added to the old list or that stale names were kept.
    QCOMPARE(s->moduleCount(), 1);
    QVERIFY(!s->moduleExists(QStringLiteral("tmod_alpha")));
}

// setModuleList() is not called here. The registry has to answer from its initial state with the
// same neutral values as for an unknown name.
void BaseSessionTest::registryWithoutModules()
{
    LOAD_SESSION(fixture);
    QVERIFY(fixture.init());
    base_session::Interface* s = fixture.session();
    QCOMPARE(s->moduleCount(), 0);
    QCOMPARE(s->moduleExists(QStringLiteral("tmod_alpha")), false);
    QCOMPARE(s->moduleNameAt(0), QString());
    QCOMPARE(s->moduleVersion(QStringLiteral("tmod_alpha")), QString());
    QCOMPARE(s->moduleSingleInstance(QStringLiteral("tmod_alpha")), false);
    QCOMPARE(s->isModuleOpen(QStringLiteral("tmod_alpha")), false);
}

// Checks that the request reaches the module itself, by a counter each test module exposes as a
// property, and that the module's own answer comes back to the caller.
void BaseSessionTest::moduleShowSettingsCallsTheModule()
{
    LOAD_SESSION(fixture);
    QVERIFY(fixture.init());
    TestModules modules;
    QString error;
    QVERIFY2(modules.load({QStringLiteral("tmod_alpha"), QStringLiteral("tmod_beta")}, &error), qPrintable(error));
    base_session::Interface* s = fixture.session();
    s->setModuleList(modules.loaders);
    QObject* alpha = modules.loaders.at(0)->instance();
    QObject* beta = modules.loaders.at(1)->instance();
    // Qt keeps one root object per plug-in library in the process, even across loaders, so a
    // counter may still hold calls from an earlier test. Both are set to zero before counting.
    alpha->setProperty("showSettingsCalls", 0);
    beta->setProperty("showSettingsCalls", 0);

    QCOMPARE(s->moduleShowSettings(QStringLiteral("tmod_alpha")), true);
    QCOMPARE(s->moduleShowSettingsAt(0), true);
    // One call by name and one by index make two, so both ways must end in the same module and
    // neither may call it twice.
    QCOMPARE(alpha->property("showSettingsCalls").toInt(), 2);
    // A module without settings is still asked, and its false is passed on.
    QCOMPARE(s->moduleShowSettingsAt(1), false);
    QCOMPARE(beta->property("showSettingsCalls").toInt(), 1);
}

// A module counts as open while some widget below the host carries its name in the dynamic
// property "module". The test changes the widget tree between questions, so an answer remembered
// from an earlier question would be caught.
void BaseSessionTest::isModuleOpenFollowsHostWidgets()
{
    LOAD_SESSION(fixture);
    QWidget host;
    // Passes a host of its own instead of using the fixture's init(), because the test needs a
    // parent to which it can attach widgets.
    QVERIFY(fixture.session()->init(&host, fixture.appDir(), QString()));
    base_session::Interface* s = fixture.session();
    QVERIFY(!s->isModuleOpen(QStringLiteral("plug_meters")));

    auto* page = new QWidget(&host);
    // The tab is a grandchild of the host, so the search has to go below the direct children.
    auto* tab = new QWidget(page);
    tab->setProperty("module", QStringLiteral("plug_meters"));
    QVERIFY(s->isModuleOpen(QStringLiteral("plug_meters")));
    // The name must match in full; plug_meter is merely the beginning of the name that is present.
    QVERIFY(!s->isModuleOpen(QStringLiteral("plug_meter")));
    // The page has no such property, and an absent property reads as empty text. An empty name
    // must still not match it.
    QVERIFY(!s->isModuleOpen(QString()));

    // A separate window of a module has the host as parent as well.
    auto* window = new QWidget(&host, Qt::Window);
    window->setProperty("module", QStringLiteral("plug_techdata"));
    QVERIFY(s->isModuleOpen(QStringLiteral("plug_techdata")));

    // Deleting a widget also removes it from its parent, so the answer must turn false without any
    // notice to the session.
    delete tab;
    QVERIFY(!s->isModuleOpen(QStringLiteral("plug_meters")));
    // Objects that are not widgets do not count.
    auto* action = new QObject(page);
    // Carries the same property as the deleted tab and sits below the same page, so being a plain
    // QObject is the one thing that keeps it from counting.
    action->setProperty("module", QStringLiteral("plug_meters"));
    QVERIFY(!s->isModuleOpen(QStringLiteral("plug_meters")));
}

// Each row names a signal by its signature as Qt normalises it, without const or reference signs,
// together with the arguments it must deliver. The device id 1234567890123 doesn't fit 32 bits, so
// it would expose narrowing on the way.
void BaseSessionTest::signalsAreRelayed_data()
{
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QVariantList>("arguments");
    QTest::newRow("cancel") << QStringLiteral("cancel()") << QVariantList();
    QTest::newRow("showBusy") << QStringLiteral("showBusy(QString)")
                              << QVariantList{QStringLiteral("Запрос таблицы устройств...")};
    QTest::newRow("hideBusy") << QStringLiteral("hideBusy()") << QVariantList();
    QTest::newRow("callModule") << QStringLiteral("callModule(QString,QJsonObject)")
                                << QVariantList{
                                       QStringLiteral("plug_meterreadings"),
                                       QJsonObject{{QStringLiteral("DeviceId"), QJsonValue(qint64(1234567890123))}}};
    QTest::newRow("logoutNow") << QStringLiteral("logoutNow()") << QVariantList();
    QTest::newRow("exitNow") << QStringLiteral("exitNow()") << QVariantList();
    QTest::newRow("exitWithoutConfirm") << QStringLiteral("exitWithoutConfirm()") << QVariantList();
}

// A call on the interface must come out as one signal of the same name from the plug-in's object.
// The host can thus connect by text without knowing the class behind it.
void BaseSessionTest::signalsAreRelayed()
{
    QFETCH(QString, signal);
    QFETCH(QVariantList, arguments);
    LOAD_SESSION(fixture);
    QVERIFY(fixture.init());
    base_session::Interface* s = fixture.session();

    // The host connects by normalised signature, so each signal must exist under it.
    QObject* object = fixture.object();
    QVERIFY(object->metaObject()->indexOfSignal(qPrintable(signal)) >= 0);
    // QSignalSpy expects the form that the SIGNAL() macro makes, a code digit before the
    // signature: the digit is 2, so cancel() becomes 2cancel().
    const QByteArray signature = QByteArray::number(QSIGNAL_CODE) + signal.toLatin1();
    QSignalSpy spy(object, signature.constData());
    QVERIFY(spy.isValid());

    // Turns the row's text into a call on the interface. The last branch takes whatever is left,
    // so a row added for a new signal needs a branch of its own above it.
    if (signal.startsWith(QLatin1String("cancel")))
        s->cancel();
    else if (signal.startsWith(QLatin1String("showBusy")))
        s->showBusy(arguments.at(0).toString());
    else if (signal.startsWith(QLatin1String("hideBusy")))
        s->hideBusy();
    else if (signal.startsWith(QLatin1String("callModule")))
        s->callModule(arguments.at(0).toString(), arguments.at(1).toJsonObject());
    else if (signal.startsWith(QLatin1String("logoutNow")))
        s->logoutNow();
    else if (signal.startsWith(QLatin1String("exitNow")))
        s->exitNow();
    else
        s->exitWithoutConfirm();

    // Exactly one emission is required: none would mean that the call was swallowed, and two that
    // it was relayed twice.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0), arguments);
}

// Written out instead of using a QTEST macro. The application object has to exist before the tests
// run, since several of them create widgets. The result of qExec() becomes the exit code, which is
// 0 when no test failed.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    BaseSessionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "BaseSessionTest.moc"
