/*
 * Drives the updater from the version check through download and signature check to the start of
 * the installer, and compares the requests, the user-visible events and the files left behind.
 * init() gives each test a site folder and settings of its own, makeSite() fills the folder, and
 * newModule() then creates the module that reads them. The members started, log and replies
 * collect what the module does. A check that runs costs two replies, version file and description,
 * and an installer download a third; the counts in the tests are running totals built from these.
 */
#include "DialogUpdVersion.h"
#include "DetachedInstallerLauncher.h"
#include "Module.h"
#include "OsslsigncodeVerifier.h"
#include "TestSigning.h"

#include "iface/PluginFile.h"
#include "tasks/SettingsKeys.h"
#include "testkit/PluginHost.h"
#include "testkit/StandinServer.h"
#include "testkit/Translation.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPluginLoader>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTranslator>
#include <QtTest>

#include <memory>

using talvix::test::PluginHost;
using talvix::test::StandinServer;
using talvix::test::UserLog;

namespace {

const char kRunningVersion[] = "2.0.21.0715";
// Ahead of kRunningVersion by one in the fourth part only, the smallest step that has to be
// offered.
const char kNewerVersion[] = "2.0.21.0716";
const char kInstaller[] = "setup.exe";
// The version file and the description live below this folder, while the installer lies at the top
// of the site.
const char kSitePaths[] = "download/zizovu/client/";
const int kReplyWaitMs = 15000;
// Lets a stalled download give up well within kReplyWaitMs, so the test sees the module's own
// failure and not its own timeout.
const int kShortTransferTimeoutMs = 1000;

const char kNoUpdates[] = "Информация: Обновлений нет";
// The text without a percentage, as shown when a download begins. withoutPercentages() also uses
// it as the fixed part of its pattern.
const char kBusy[] = "busy: Получение пакета установки...";
const char kFailedToGetFile[] = "Ошибка: Не удалось получить файл";
const char kNotStarted[] = "Ошибка: Процесс установки не запущен";

// Records the installers it is asked to start and, when given a log, what the user had
// seen by then.
class RecordingLauncher : public base_upgrade::InstallerLauncher
{
public:
    // The pointers are borrowed and must outlive the launcher. Whoever passes a log must pass seen
    // as well, since start() writes through it whenever a log is set.
    explicit RecordingLauncher(QStringList* started, const UserLog* log = nullptr, QStringList* seen = nullptr)
        : started(started)
        , log(log)
        , seen(seen)
    {
    }
    bool start(const QString& path) override
    {
        started->append(path);
        if (log)
            *seen = log->events();
        // Nothing is run, but success is reported, so the module carries on as it would after a
        // real start.
        return true;
    }

private:
    QStringList* started;
    const UserLog* log;
    QStringList* seen;
};

// Puts a folder in front of the program search path for as long as it lives.
class SearchPathPrefix
{
public:
    explicit SearchPathPrefix(const QString& folder)
        : saved(qgetenv("PATH"))
    {
        // The colon is the Unix separator. Programs looked up by bare name are now found in the
        // folder first, until the destructor puts the old value back.
        qputenv("PATH", QFile::encodeName(folder) + ':' + saved);
    }
    ~SearchPathPrefix() { qputenv("PATH", saved); }

private:
    QByteArray saved;
};

// Runs a check to its end; false when it does not end in time or ends more than once.
bool runCheck(base_upgrade::InstallerVerifier& verifier, const QString& path, bool* verified)
{
    // The spy has to be connected before start(), so that no emission goes uncounted.
    QSignalSpy finished(&verifier, &base_upgrade::InstallerVerifier::finished);
    verifier.start(path);
    // wait() returns true only for an emission made after it was called. A verifier that emitted
    // finished from inside start() would therefore time out here, so the check has to end
    // asynchronously.
    if (!finished.wait(kReplyWaitMs))
        return false;
    // Leaves time for a second finished signal to arrive, which the size test below then rejects.
    QTest::qWait(100);
    if (finished.size() != 1)
        return false;
    *verified = finished.first().at(0).toBool();
    return true;
}

// Opens nothing; records the links the dialog hands to the system's browser.
class LinkRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // setUrlHandler() calls this by the name "open", so the name, the QUrl parameter and its place
    // among the slots have to stay as they are.
    void open(const QUrl& url) { opened << url; }
};

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The events without the busy texts that carry a percentage.
QStringList withoutPercentages(const QStringList& events)
{
    // The busy text ends in dots, which must be escaped to match literally. With " 42%" behind it
    // the event is dropped; the bare busy text has no number and is kept.
    const QRegularExpression percent(QRegularExpression::escape(s(kBusy)) + QStringLiteral(" \\d{1,3}%"));
    QStringList kept;
    for (const QString& event : events) {
        if (!percent.match(event).hasMatch())
            kept << event;
    }
    return kept;
}

} // namespace

// The updater against the stand-in's download site over HTTPS, with the real session
// profile module, the real signature check and a launcher that records.
class UpgradeTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in declaration order, with init() and cleanup() around every data
    // row. A slot ending in _data is not a test but fills the table for the one it is named after.
    void initTestCase();
    void init();
    void cleanup();
    void versions_data();
    void versions();
    void startupCheck_data();
    void startupCheck();
    void siteOverHttpIsNotAsked();
    void dialogShowsVersionAndDescription();
    void descriptionLinks();
    void downloadFaults_data();
    void downloadFaults();
    void progress_data();
    void progress();
    void installerFileNotCreatable();
    void cancelAbortsTheDownload();
    void installPressedTwice();
    void verification_data();
    void verification();
    void busyUntilTheCheckEnds_data();
    void busyUntilTheCheckEnds();
    void verifierRefusals_data();
    void verifierRefusals();
    void verifierStaysOffline_data();
    void verifierStaysOffline();
    void detachedLauncherStartsTheFile();
    void pluginAnswersFromTheSampleSite();

private:
    // A site of its own for the current test, with the version file and description.
    QString makeSite(const QByteArray& versionFile,
                     const QByteArray& description = QByteArrayLiteral("<p>Что нового</p>"));
    QString siteFile(const QString& relative) const;
    QString installerAddress(const QString& query = QString(), const QString& name = s(kInstaller)) const;
    QByteArray newerVersionFile(const QString& installerUrl) const;
    void writeSettings(const QString& caFile, const QString& signer);
    std::unique_ptr<base_upgrade::Module> newModule(const QString& version = s(kRunningVersion));
    bool waitForReplies(int count);
    QList<DialogUpdVersion*> openDialogs();
    QStringList downloadPaths() const;
    bool pressInstall(DialogUpdVersion* dialog);
    bool checkAndInstall(base_upgrade::Module* module);
    QString tempFile(const QString& name) const;

    PluginHost host;
    QTranslator translator;
    QTemporaryDir signingDir;
    TestSigning signing;
    std::unique_ptr<UserLog> log;
    // The recording launchers hold a pointer to this list, so it is cleared between tests but
    // stays the same object.
    QStringList started;
    QString site;
    QString siteUrl;
    // Null until newModule() has run in a test, so waitForReplies() and checkAndInstall() may only
    // be used after it.
    std::unique_ptr<QSignalSpy> replies;
};

void UpgradeTest::initTestCase()
{
    TALVIX_REQUIRE_STANDIN();
    QVERIFY(StandinServer::trustTestCa());
    // QSignalSpy can record the argument of QNetworkAccessManager::finished only if its type is
    // registered.
    qRegisterMetaType<QNetworkReply*>();
    QVERIFY(talvix::test::installProgramTranslation(&translator));
    QVERIFY2(host.loadSession(), qPrintable(host.error()));
    // Keeps modules from starting a check of their own next to the one a test asks for;
    // startupCheck() turns it on for a moment.
    host.session()->setCheckUpdates(false);
    // Done once for all tests, because generating three RSA keys and compiling would be slow to
    // repeat for every row.
    QVERIFY2(signing.prepare(signingDir.path()), qPrintable(signing.error()));
}

void UpgradeTest::init()
{
    log = std::make_unique<UserLog>(host.sessionObject());
    started.clear();
    // The process id keeps parallel runs apart, the function name and the tag keep tests apart.
    // The tag goes in as a hash because tags contain blanks and quotes that do not belong in a
    // folder name or an address.
    site = QStringLiteral("upgrade-%1-%2").arg(QCoreApplication::applicationPid()).arg(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        site += QLatin1Char('-') + QString::number(qHash(QString::fromUtf8(QTest::currentDataTag())));
    QDir(StandinServer::downloadDir() + QLatin1Char('/') + site).removeRecursively();
    QDir().mkpath(siteFile(QLatin1String(kSitePaths)));
    // The second argument selects https; siteOverHttpIsNotAsked() passes false to get the same
    // site over http.
    siteUrl = StandinServer::downloadUrl(site + QLatin1Char('/'), true);
    // Clears the requests recorded for this site, so that downloadPaths() counts from zero.
    StandinServer(QStringLiteral("download/") + site).reset();
    // Has to follow the assignment of siteUrl, which it writes to the file. It also undoes the
    // settings that an earlier test changed.
    writeSettings(signing.caFile(), signing.signerSha256(QStringLiteral("maker")));
}

void UpgradeTest::cleanup()
{
    // The dialogs are children of the host's window, which lives through the whole run, so one
    // left open would be counted by the next test. openDialogs() returns a list of its own, so
    // deleting does not disturb the loop.
    for (DialogUpdVersion* dialog : openDialogs())
        delete dialog;
    replies.reset();
    log.reset();
    QDir(StandinServer::downloadDir() + QLatin1Char('/') + site).removeRecursively();
}

QString UpgradeTest::siteFile(const QString& relative) const
{
    return StandinServer::downloadDir() + QLatin1Char('/') + site + QLatin1Char('/') + relative;
}

QString UpgradeTest::makeSite(const QByteArray& versionFile, const QByteArray& description)
{
    for (const auto& file : {qMakePair(QStringLiteral("version.php"), versionFile),
                             qMakePair(QStringLiteral("description.php"), description)}) {
        QFile out(siteFile(QLatin1String(kSitePaths) + file.first));
        // A short write counts as a failure too. Callers recognise it by the empty address. The
        // file is closed at the end of each pass, so its content is on disk before a module asks
        // for it.
        if (!out.open(QIODevice::WriteOnly) || out.write(file.second) != file.second.size())
            return QString();
    }
    return siteUrl;
}

QString UpgradeTest::installerAddress(const QString& query, const QString& name) const
{
    return siteUrl + name + (query.isEmpty() ? QString() : QLatin1Char('?') + query);
}

QByteArray UpgradeTest::newerVersionFile(const QString& installerUrl) const
{
    return "[ver]\nmain=" + QByteArray(kNewerVersion) + "\n[file]\nwinurl=" + installerUrl.toUtf8() + "\n";
}

void UpgradeTest::writeSettings(const QString& caFile, const QString& signer)
{
    QSettings file(host.session()->settingsFileName(), QSettings::IniFormat);
    // Writes the https address whatever was there before, so a test that wants another site has to
    // set it after this call.
    file.setValue(QLatin1String(talvix::SettingsKeys::updateSite), siteUrl);
    file.setValue(QLatin1String(talvix::SettingsKeys::updateCaFile), caFile);
    file.setValue(QLatin1String(talvix::SettingsKeys::updateSigner), signer);
    // Brings the values to the file now, for the session and the module read it through other
    // objects.
    file.sync();
}

std::unique_ptr<base_upgrade::Module> UpgradeTest::newModule(const QString& version)
{
    auto module = std::make_unique<base_upgrade::Module>();
    // Installed before anything can be downloaded, so a module made here has no way to run a real
    // installer.
    module->setLauncher(std::make_unique<RecordingLauncher>(&started));
    module->init(host.window(), host.session(), version);
    // The manager is looked up after init(), as a child of the module. A new spy replaces the
    // previous one, so the reply count starts at zero with each module.
    replies =
        std::make_unique<QSignalSpy>(module->findChild<QNetworkAccessManager*>(), &QNetworkAccessManager::finished);
    return module;
}

// The module handles a reply before the spy, connected later, sees it.
bool UpgradeTest::waitForReplies(int count)
{
    // The count is the total since newModule(), not the number of further replies. Waiting for "at
    // least" and then testing for "exactly" makes a surplus reply fail at once instead of running
    // into the timeout.
    return QTest::qWaitFor([this, count] { return replies->size() >= count; }, kReplyWaitMs)
           && replies->size() == count;
}

QList<DialogUpdVersion*> UpgradeTest::openDialogs()
{
    // Finds hidden dialogs as well; one disappears from the list only when it is deleted.
    return host.window()->findChildren<DialogUpdVersion*>();
}

QStringList UpgradeTest::downloadPaths() const
{
    // The paths come in the order of the requests. section() drops everything up to the first
    // slash, which leaves them relative to the site, for example "setup.exe".
    QStringList paths;
    for (const QJsonObject& request : StandinServer(QStringLiteral("download/") + site).requests())
        paths << request.value(QLatin1String("path")).toString().section(QLatin1Char('/'), 1);
    return paths;
}

bool UpgradeTest::pressInstall(DialogUpdVersion* dialog)
{
    // The object names are the only handle on the buttons: "pushButton_2" is "Install" and
    // "pushButton" is "Close". Renaming them in the dialog breaks these tests.
    auto* button = dialog->findChild<QPushButton*>(QStringLiteral("pushButton_2"));
    if (!button)
        return false;
    button->click();
    return true;
}

// A check that finds the newer version, then "Install" in its new dialog.
bool UpgradeTest::checkAndInstall(base_upgrade::Module* module)
{
    // Dialogs from earlier checks may still be open, so the new one is found by taking these away
    // from the later list.
    const QList<DialogUpdVersion*> before = openDialogs();
    // Two more for the version file and the description. A second call after a download that was
    // never requested starts from 2 and waits for 4.
    const int expectedReplies = replies->size() + 2;
    module->checkForUpdates(true);
    if (!waitForReplies(expectedReplies))
        return false;
    QList<DialogUpdVersion*> dialogs = openDialogs();
    for (DialogUpdVersion* dialog : before)
        dialogs.removeAll(dialog);
    // Returns right after the click; the download usually still runs, and the caller has to wait
    // for its outcome.
    return dialogs.size() == 1 && pressInstall(dialogs.first());
}

QString UpgradeTest::tempFile(const QString& name) const
{
    // Relies on tempDir() ending with a slash, since the name is simply appended.
    return host.session()->tempDir() + name;
}

void UpgradeTest::versions_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<QByteArray>("versionFile");
    QTest::addColumn<bool>("interactive");
    // "dialog" for a newer version offered, else the box an interactive check shows.
    QTest::addColumn<QString>("outcome");

    const QString unreadableCurrent = s("Ошибка: Не удалось прочитать текущую версию ПО");
    const QString unreadableOffered = s("Ошибка: Не удалось прочитать версию ПО с сервера");
    const struct
    {
        const char* tag;
        const char* running;
        QByteArray versionFile;
        QString outcome;
    } cases[] = {
        {"newer first part", kRunningVersion, "[ver]\nmain=3.0.21.0715\n", QStringLiteral("dialog")},
        {"newer second part", kRunningVersion, "[ver]\nmain=2.1.0.0\n", QStringLiteral("dialog")},
        {"newer third part", kRunningVersion, "[ver]\nmain=2.0.22.0001\n", QStringLiteral("dialog")},
        {"newer fourth part", kRunningVersion, "[ver]\nmain=2.0.21.0716\n", QStringLiteral("dialog")},
        {"equal written differently", kRunningVersion, "[ver]\nmain=2.0.21.715\n", s(kNoUpdates)},
        {"older last part", kRunningVersion, "[ver]\nmain=2.0.20.9999\n", s(kNoUpdates)},
        {"older first part", kRunningVersion, "[ver]\nmain=1.9.99.9999\n", s(kNoUpdates)},
        {"offered part not a number", kRunningVersion, "[ver]\nmain=2.0.x.1\n", s(kNoUpdates)},
        {"running part not a number", "x.0.21.0715", "[ver]\nmain=3.0.0.0\n", s(kNoUpdates)},
        {"three-part running version", "2.0.21", "[ver]\nmain=3.0.0.0\n", unreadableCurrent},
        {"three-part offered version", kRunningVersion, "[ver]\nmain=3.0.0\n", unreadableOffered},
        {"offered version as a list", kRunningVersion, "[ver]\nmain=3,0,0,0\n", unreadableOffered},
        {"no version key", kRunningVersion, "[file]\nwinurl=https://127.0.0.1/setup.exe\n", s(kNoUpdates)},
        {"not an INI file", kRunningVersion, "<html><body>502 Bad Gateway</body></html>", s(kNoUpdates)},
    };
    // Every case runs twice, giving 28 rows. The automatic run must offer the same dialogs but
    // keep quiet about everything else, errors included.
    for (const bool interactive : {true, false}) {
        for (const auto& entry : cases) {
            QTest::addRow("%s, %s", entry.tag, interactive ? "interactive" : "automatic")
                << QString::fromLatin1(entry.running) << entry.versionFile << interactive << entry.outcome;
        }
    }
}

void UpgradeTest::versions()
{
    QFETCH(QString, running);
    QFETCH(QByteArray, versionFile);
    QFETCH(bool, interactive);
    QFETCH(QString, outcome);
    QVERIFY(!makeSite(versionFile).isEmpty());
    auto module = newModule(running);

    module->checkForUpdates(interactive);
    // Two replies are expected in every row: the description is fetched even when the version
    // turns out to be older or unreadable.
    QVERIFY(waitForReplies(2));

    QCOMPARE(downloadPaths(),
             (QStringList{s("download/zizovu/client/version.php"), s("download/zizovu/client/description.php")}));
    QFile written(tempFile(QStringLiteral("version.cfg")));
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The version file is kept in the temporary folder byte for byte, even when it is no INI file
    // at all.
    QCOMPARE(written.readAll(), versionFile);
    const QList<DialogUpdVersion*> dialogs = openDialogs();
    if (outcome == QLatin1String("dialog")) {
        QCOMPARE(dialogs.size(), 1);
        QVERIFY(dialogs.first()->isVisible());
        QVERIFY(!dialogs.first()->isModal());
        QVERIFY(log->events().isEmpty());
    } else {
        QVERIFY(dialogs.isEmpty());
        // Only an interactive check may show a box; in an automatic one even an unreadable version
        // leaves the log empty.
        QCOMPARE(log->events(), interactive ? QStringList{outcome} : QStringList());
    }
    // The check is over: the next one is taken at once.
    log->clear();
    module->checkForUpdates(true);
    // Four in total, so two new ones. A module still busy with the first check would drop this one
    // and the wait would time out.
    QVERIFY(waitForReplies(4));
}

void UpgradeTest::startupCheck_data()
{
    QTest::addColumn<bool>("checkAtStart");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void UpgradeTest::startupCheck()
{
    QFETCH(bool, checkAtStart);
    QVERIFY(!makeSite("[ver]\nmain=" + QByteArray(kRunningVersion) + "\n").isEmpty());
    // The option counts only while newModule() initialises the module, so it can be switched off
    // again right afterwards without stopping the pending start-up check.
    host.session()->setCheckUpdates(checkAtStart);
    auto module = newModule();
    host.session()->setCheckUpdates(false);

    // A manual check right away: dropped while the start-up check waits, taken otherwise.
    module->checkForUpdates(true);
    // One second is enough for the manual check of the "off" row to finish, and too short for the
    // delayed start-up check of the "on" row, where nothing may have been requested yet.
    QTest::qWait(1000);
    QCOMPARE(downloadPaths().size(), checkAtStart ? 0 : 2);
    QCOMPARE(log->events(), checkAtStart ? QStringList() : QStringList{s(kNoUpdates)});

    // In the "off" row this wait gives an unwanted start-up check time to show up as more than two
    // requests. In the "on" row the delayed check can run meanwhile, and the next line allows it
    // up to 15 seconds more.
    QTest::qWait(4500);
    QTRY_COMPARE_WITH_TIMEOUT(downloadPaths().size(), 2, kReplyWaitMs);
    QVERIFY(waitForReplies(2));
    // The start-up check is automatic: no "No updates".
    QCOMPARE(log->events(), checkAtStart ? QStringList() : QStringList{s(kNoUpdates)});
}

void UpgradeTest::siteOverHttpIsNotAsked()
{
    QVERIFY(!makeSite("[ver]\nmain=" + QByteArray(kRunningVersion) + "\n").isEmpty());
    const QString httpSite = StandinServer::downloadUrl(site + QLatin1Char('/'), false);
    // The temporary QSettings writes its value when it is destroyed at the end of this statement,
    // hence before the module is created.
    QSettings(host.session()->settingsFileName(), QSettings::IniFormat)
        .setValue(QLatin1String(talvix::SettingsKeys::updateSite), httpSite);
    auto module = newModule();

    module->checkForUpdates(true);
    // Even an interactive check says nothing when the site is refused.
    QVERIFY(log->events().isEmpty());
    // Nothing was asked and the module is idle: with the https site the next check runs.
    writeSettings(signing.caFile(), signing.signerSha256(QStringLiteral("maker")));
    // The same module now succeeds, so it reads the site address anew for each check and not just
    // in init().
    module->checkForUpdates(true);
    QVERIFY(waitForReplies(2));
    QCOMPARE(log->events(), QStringList{s(kNoUpdates)});
    for (const QJsonObject& request : StandinServer(QStringLiteral("download/") + site).requests())
        QCOMPARE(request.value(QLatin1String("scheme")).toString(), s("https"));
}

void UpgradeTest::dialogShowsVersionAndDescription()
{
    // The description ends at its first NUL byte; the version is shown without blanks.
    const QByteArray description = QByteArrayLiteral("<h3>Версия 2.0.21.0716</h3><p>Исправлено: печать отчётов</p>")
                                   + QByteArray(1, '\0') + QByteArrayLiteral("<p>garbage</p>");
    // The blanks around the key, the equals sign and the value are deliberate; the label has to
    // show the bare 2.0.21.0716.
    QVERIFY(!makeSite("[ver]\nmain = 2.0.21.0716 \n", description).isEmpty());
    auto module = newModule();
    module->checkForUpdates(false);
    QVERIFY(waitForReplies(2));

    QCOMPARE(openDialogs().size(), 1);
    DialogUpdVersion* dialog = openDialogs().first();
    QCOMPARE(dialog->parentWidget(), host.window());
    QCOMPARE(dialog->windowTitle(), s("Обновление программы"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("label_2"))->text(),
             s("Доступна новая версия программного обеспечения:"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("label_Version"))->text(), s(kNewerVersion));
    QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("pushButton_2"))->text(), s(" Установить"));
    QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("pushButton"))->text(), s(" Закрыть"));
    auto* browser = dialog->findChild<QTextBrowser*>(QStringLiteral("textBrowser"));
    // The heading and the paragraph become one line each, and nothing of the text behind the NUL
    // byte may appear.
    QCOMPARE(browser->toPlainText(), s("Версия 2.0.21.0716\nИсправлено: печать отчётов"));
    QCOMPARE(browser->documentTitle(), s("Описание"));
    // A cursor at the start means that the description is shown from its top.
    QCOMPARE(browser->textCursor().position(), 0);

    // "Close" closes and deletes the dialog, with nothing downloaded.
    QPointer<DialogUpdVersion> closing(dialog);
    // The dialog is deleted through the event loop, not within click(), so the QPointer is polled
    // until it turns null. The plain pointer must not be used after this.
    dialog->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
    QTRY_VERIFY(closing.isNull());
    QCOMPARE(downloadPaths().size(), 2);
}

void UpgradeTest::descriptionLinks()
{
    QVERIFY(!makeSite(newerVersionFile(installerAddress()),
                      "<p><a href=\"https://talvix.example/news\">news</a> <a href=\"file:///etc/passwd\">f</a></p>")
                 .isEmpty());
    LinkRecorder recorder;
    // Schemes that must be refused get the recorder too. If the dialog passed one on, it would be
    // recorded here and no real program would open.
    for (const char* scheme : {"http", "https", "file", "ftp", "javascript"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &recorder, "open");
    auto module = newModule();
    module->checkForUpdates(false);
    QVERIFY(waitForReplies(2));
    QCOMPARE(openDialogs().size(), 1);
    auto* browser = openDialogs().first()->findChild<QTextBrowser*>(QStringLiteral("textBrowser"));

    const QList<QUrl> clicked = {
        QUrl(QStringLiteral("https://talvix.example/news")), QUrl(QStringLiteral("http://talvix.example/")),
        QUrl(QStringLiteral("file:///etc/passwd")), QUrl(QStringLiteral("ftp://talvix.example/x")),
        QUrl(QStringLiteral("javascript:alert(1)"))};
    // Emitting the signal directly also covers addresses that the description does not contain,
    // without having to aim a mouse click at a link.
    for (const QUrl& url : clicked)
        emit browser->anchorClicked(url);
    // The recorder is a local object, so the handlers are removed before it goes away. This comes
    // ahead of the comparisons because a failing one returns at once.
    for (const char* scheme : {"http", "https", "file", "ftp", "javascript"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));

    // Only the first two, https and http, may reach the system's browser.
    QCOMPARE(recorder.opened, clicked.mid(0, 2));
    // The browser itself followed none of them.
    QVERIFY(browser->toPlainText().startsWith(QLatin1String("news")));
}

void UpgradeTest::downloadFaults_data()
{
    QTest::addColumn<QString>("installerUrl");
    // The installer requests the site saw, after the version file and the description.
    QTest::addColumn<QStringList>("requested");
    QTest::addColumn<QStringList>("events");

    // The target travels as the value of a query parameter, so its colon and slashes are
    // percent-encoded.
    const QString toHttp = QString::fromLatin1(
        QUrl::toPercentEncoding(StandinServer::downloadUrl(QStringLiteral("elsewhere/setup.exe"), false)));
    // A download that was begun shows the busy text, takes it down and only then reports the
    // error. Rows without the first two events are refused before anything is shown or requested.
    const QStringList failed{s(kBusy), s("hide"), s(kFailedToGetFile)};
    // "{site}" stands in for the address, since this table is filled before init() has set siteUrl
    // for the row.
    QTest::newRow("404") << s("{site}setup.exe?_fault=404") << QStringList{s(kInstaller)} << failed;
    QTest::newRow("redirect to http") << s("{site}setup.exe?_fault=redirect&location=") + toHttp
                                      << QStringList{s(kInstaller)} << failed;
    QTest::newRow("stall after part of the body")
        << s("{site}setup.exe?_fault=stall&after=1000") << QStringList{s(kInstaller)} << failed;
    // Nothing needs to listen on this port: the address is refused for its scheme before any
    // connection.
    QTest::newRow("installer address over http")
        << s("http://127.0.0.1:1/setup.exe") << QStringList() << QStringList{s(kFailedToGetFile)};
    QTest::newRow("no file name") << s("{site}") << QStringList() << QStringList{s(kFailedToGetFile)};
    // "%2E%2E" decodes to "..", which as a file name would point out of the temporary folder. The
    // encoded form keeps the address from being normalised before the module sees it.
    QTest::newRow("file name \"..\"") << s("{site}%2E%2E") << QStringList() << QStringList{s(kFailedToGetFile)};
    QTest::newRow("file name \".\"") << s("{site}%2E") << QStringList() << QStringList{s(kFailedToGetFile)};
}

void UpgradeTest::downloadFaults()
{
    QFETCH(QString, installerUrl);
    QFETCH(QStringList, requested);
    QFETCH(QStringList, events);
    installerUrl.replace(QLatin1String("{site}"), siteUrl);
    QVERIFY(signing.sign(QStringLiteral("maker"), siteFile(s(kInstaller))));
    QVERIFY(!makeSite(newerVersionFile(installerUrl)).isEmpty());
    auto module = newModule();
    // Set before the download begins, as the stall row would otherwise depend on the module's own
    // longer limit.
    module->setTransferTimeout(kShortTransferTimeoutMs);

    QVERIFY(checkAndInstall(module.get()));
    // Refused addresses cause no third reply, so waiting for one would fail in those rows.
    if (!requested.isEmpty())
        QVERIFY(waitForReplies(3));

    QTRY_COMPARE_WITH_TIMEOUT(withoutPercentages(log->events()), events, kReplyWaitMs);
    QCOMPARE(downloadPaths().mid(2), requested);
    // What had arrived before the fault must not stay behind as a file, nor may it be started.
    QVERIFY(!QFile::exists(tempFile(s(kInstaller))));
    QVERIFY(started.isEmpty());
}

void UpgradeTest::progress_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("percentages");
    QTest::newRow("length known") << QString() << true;
    // Without a Content-Length the total is unknown, so there is nothing to compute a percentage
    // from.
    QTest::newRow("no Content-Length") << s("nolength") << false;
    QTest::newRow("redirect to https") << s("redirect") << true;
}

void UpgradeTest::progress()
{
    QFETCH(QString, fault);
    QFETCH(bool, percentages);
    QString query;
    if (!fault.isEmpty())
        query = QStringLiteral("_fault=") + fault;
    // The redirect leads to a second copy of the installer on the same https site, in contrast to
    // the http target in downloadFaults_data().
    if (fault == QLatin1String("redirect"))
        query += QStringLiteral("&location=")
                 + QString::fromLatin1(QUrl::toPercentEncoding(
                     StandinServer::downloadUrl(site + QStringLiteral("/moved/setup.exe"), true)));
    QDir().mkpath(siteFile(QStringLiteral("moved")));
    QVERIFY(signing.sign(QStringLiteral("maker"), siteFile(QStringLiteral("moved/setup.exe"))));
    QVERIFY(QFile::copy(siteFile(QStringLiteral("moved/setup.exe")), siteFile(s(kInstaller))));
    QVERIFY(!makeSite(newerVersionFile(installerAddress(query))).isEmpty());
    auto module = newModule();
    QSignalSpy exits(host.sessionObject(), SIGNAL(exitWithoutConfirm()));

    QVERIFY(checkAndInstall(module.get()));
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, kReplyWaitMs);

    // The file keeps the name from the offered address; in the redirect row that is the same as
    // the name of the target.
    QCOMPARE(started.first(), tempFile(s(kInstaller)));
    // Starting the installer is followed by exactly one request that the program exit without
    // asking.
    QCOMPARE(exits.size(), 1);
    const QStringList events = log->events();
    QCOMPARE(events.first(), s(kBusy));
    QCOMPARE(events.last(), s("hide"));
    // Cuts off the first and the last event, already compared. Five events leave the three in the
    // middle; just the busy text and "hide" leave an empty list.
    const QStringList progress = events.mid(1, events.size() - 2);
    if (percentages) {
        QVERIFY(!progress.isEmpty());
        QCOMPARE(withoutPercentages(progress), QStringList());
        QCOMPARE(progress.last(), s(kBusy) + s(" 100%"));
    } else {
        QCOMPARE(progress, QStringList());
    }
    // Owner-only.
    const QFileDevice::Permissions permissions = QFile::permissions(started.first());
    // The installer is readable by its owner, and no bit for group or others may be set, so other
    // accounts can neither read nor replace its content.
    QVERIFY(permissions & QFileDevice::ReadOwner);
    QVERIFY(!(permissions
              & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                 | QFileDevice::WriteOther | QFileDevice::ExeOther)));
}

void UpgradeTest::installerFileNotCreatable()
{
    QVERIFY(signing.sign(QStringLiteral("maker"), siteFile(s(kInstaller))));
    QVERIFY(!makeSite(newerVersionFile(installerAddress())).isEmpty());
    // A folder where the installer would go.
    QFile::remove(tempFile(s(kInstaller)));
    QVERIFY(QDir().mkpath(tempFile(s(kInstaller))));
    auto module = newModule();

    QVERIFY(checkAndInstall(module.get()));

    // Compared without waiting: the failure is reported while the click is still being handled.
    QCOMPARE(log->events(), (QStringList{s(kBusy), s("hide"), s("Ошибка: Не удалось создать файл setup.exe")}));
    // The local file is created before the request is sent, so the site never hears of this
    // attempt.
    QCOMPARE(downloadPaths().size(), 2);
    QVERIFY(QDir().rmdir(tempFile(s(kInstaller))));
    // Idle again.
    QVERIFY(checkAndInstall(module.get()));
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, kReplyWaitMs);
}

void UpgradeTest::cancelAbortsTheDownload()
{
    QVERIFY(signing.sign(QStringLiteral("maker"), siteFile(s(kInstaller))));
    QVERIFY(!makeSite(newerVersionFile(installerAddress(s("_fault=stall&after=1000")))).isEmpty());
    auto module = newModule();

    QVERIFY(checkAndInstall(module.get()));
    QTRY_COMPARE_WITH_TIMEOUT(downloadPaths().size(), 3, kReplyWaitMs);
    QVERIFY(QFile::exists(tempFile(s(kInstaller))));
    emit module->cancel();

    // Cancelling takes effect within the signal and is no error, so "hide" is the last event and
    // the partial file is already gone.
    QCOMPARE(withoutPercentages(log->events()), (QStringList{s(kBusy), s("hide")}));
    QVERIFY(!QFile::exists(tempFile(s(kInstaller))));
    QVERIFY(started.isEmpty());
    // Idle again: a new check is taken.
    module->checkForUpdates(true);
    // Two replies from the first check, the aborted download, which also reports as finished, and
    // two from the new check.
    QVERIFY(waitForReplies(5));
    // Just the new dialog is left, as pressing "Install" has closed the first one.
    QCOMPARE(openDialogs().size(), 1);
}

void UpgradeTest::installPressedTwice()
{
    QVERIFY(signing.sign(QStringLiteral("maker"), siteFile(s(kInstaller))));
    QVERIFY(!makeSite(newerVersionFile(installerAddress(s("_fault=stall&after=1000")))).isEmpty());
    auto module = newModule();
    module->checkForUpdates(true);
    QVERIFY(waitForReplies(2));
    // An automatic check while the first dialog is still open brings up a second one, which makes
    // two "Install" buttons available.
    module->checkForUpdates(false);
    QVERIFY(waitForReplies(4));
    const QList<DialogUpdVersion*> dialogs = openDialogs();
    QCOMPARE(dialogs.size(), 2);

    QVERIFY(pressInstall(dialogs.at(0)));
    // Four requests belong to the two checks and the fifth is the installer, which stalls and so
    // keeps the module busy for the second click.
    QTRY_COMPARE_WITH_TIMEOUT(downloadPaths().size(), 5, kReplyWaitMs);
    QVERIFY(pressInstall(dialogs.at(1)));
    // So is a check while the download runs.
    module->checkForUpdates(true);
    // Gives a wrongly accepted click or check time to reach the site before the requests are
    // counted.
    QTest::qWait(300);

    // Skips the four requests of the checks; a single installer request may follow.
    QCOMPARE(downloadPaths().mid(4), QStringList{s(kInstaller)});
    QCOMPARE(withoutPercentages(log->events()), QStringList{s(kBusy)});
    emit module->cancel();
    QCOMPARE(log->eventsOf(QStringLiteral("hide")).size(), 1);
}

void UpgradeTest::verification_data()
{
    // Each row after the first spoils one condition of the first, so a refusal can be put down to
    // that condition alone.
    QTest::addColumn<QString>("signer");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<bool>("pinned");
    QTest::addColumn<bool>("caFile");
    QTest::addColumn<bool>("startedExpected");
    QTest::newRow("signed by the pinned signer") << s("maker") << false << true << true << true;
    QTest::newRow("unsigned") << QString() << false << true << true << false;
    QTest::newRow("a byte changed after signing") << s("maker") << true << true << true << false;
    QTest::newRow("signed by the other certificate") << s("other") << false << true << true << false;
    QTest::newRow("no pin") << s("maker") << false << false << true << false;
    QTest::newRow("no CA file") << s("maker") << false << true << false << false;
}

void UpgradeTest::verification()
{
    QFETCH(QString, signer);
    QFETCH(bool, damaged);
    QFETCH(bool, pinned);
    QFETCH(bool, caFile);
    QFETCH(bool, startedExpected);
    const QString installer = siteFile(s(kInstaller));
    QVERIFY(!makeSite(newerVersionFile(installerAddress())).isEmpty());
    if (signer.isEmpty())
        QVERIFY(QFile::copy(signing.unsignedFile(), installer));
    else
        QVERIFY(signing.sign(signer, installer));
    if (damaged) {
        QFile file(installer);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Done after signing, so the signature no longer fits the content. peek() leaves the
        // position alone and putChar() overwrites the very byte it read, for example 0x41 with
        // 0x40, so the file length stays the same.
        QVERIFY(file.seek(file.size() / 3));
        const char byte = file.peek(1).at(0);
        QVERIFY(file.putChar(char(byte ^ 0x01)));
    }
    // "missing.pem" is never created, and an empty pin stands for a signer that is not configured.
    // Both must lead to a refusal and not to a skipped check.
    writeSettings(caFile ? signing.caFile() : signingDir.filePath(QStringLiteral("missing.pem")),
                  pinned ? signing.signerSha256(QStringLiteral("maker")) : QString());
    auto module = newModule();
    QSignalSpy exits(host.sessionObject(), SIGNAL(exitWithoutConfirm()));

    QVERIFY(checkAndInstall(module.get()));
    // The busy text goes away whether the installer is accepted or refused, so this is the one
    // event to wait for in all rows.
    QTRY_COMPARE_WITH_TIMEOUT(log->eventsOf(QStringLiteral("hide")).size(), 1, kReplyWaitMs);

    QCOMPARE(started, startedExpected ? QStringList{tempFile(s(kInstaller))} : QStringList());
    QCOMPARE(exits.size(), startedExpected ? 1 : 0);
    // The download itself succeeded, so a refused file is reported as not started and not as a
    // failure to get it.
    QCOMPARE(log->eventsOf(s("Ошибка")), startedExpected ? QStringList() : QStringList{s(kNotStarted)});
    // One that fails the check is not kept.
    QCOMPARE(QFile::exists(tempFile(s(kInstaller))), startedExpected);
}

void UpgradeTest::busyUntilTheCheckEnds_data()
{
    QTest::addColumn<QString>("signer");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("signed by the pinned signer") << s("maker") << false << QStringList();
    QTest::newRow("signed by the other certificate") << s("other") << false << QStringList{s(kNotStarted)};
    QTest::newRow("cancelled during the check") << s("maker") << true << QStringList();
}

// The busy indication of the download stays up while the installer is checked, the event
// loop runs on meanwhile, and it ends only with the check, before the message or the
// installer's start. The check is made slow by a tool in front of the real one that
// holds a marker file while it waits.
void UpgradeTest::busyUntilTheCheckEnds()
{
    QFETCH(QString, signer);
    QFETCH(bool, cancel);
    QFETCH(QStringList, after);
    // Must be looked up before SearchPathPrefix changes PATH. Otherwise the script would be found
    // instead, and it would run itself without end.
    const QString realTool = QStandardPaths::findExecutable(QStringLiteral("osslsigncode"));
    QVERIFY(!realTool.isEmpty());
    QTemporaryDir toolDir;
    const QString marker = toolDir.filePath(QStringLiteral("checking"));
    QFile script(toolDir.filePath(QStringLiteral("osslsigncode")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    const QByteArray markerName = QFile::encodeName(marker);
    // Only "verify" is delayed; signing and other calls go straight to the real tool. The sleep
    // has its streams redirected so that it does not hold the caller's pipes open if the shell is
    // killed. exec hands over the process, so output and exit code are those of the real tool.
    script.write("#!/bin/sh\nif [ \"$1\" = verify ]; then : > '" + markerName
                 + "'; sleep 1 </dev/null >/dev/null 2>&1; rm -f '" + markerName + "'; fi\nexec '"
                 + QFile::encodeName(realTool) + "' \"$@\"\n");
    // The script has to be complete on disk and no longer open for writing, or the system may
    // refuse to execute it.
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const SearchPathPrefix slowTool(toolDir.path());
    QVERIFY(signing.sign(signer, siteFile(s(kInstaller))));
    QVERIFY(!makeSite(newerVersionFile(installerAddress())).isEmpty());
    auto module = newModule();
    QStringList seenAtStart;
    // Replaces the launcher from newModule() with one that also copies the log at the moment of
    // the start.
    module->setLauncher(std::make_unique<RecordingLauncher>(&started, log.get(), &seenAtStart));
    QSignalSpy exits(host.sessionObject(), SIGNAL(exitWithoutConfirm()));

    // What the user sees at each tick of a timer while the tool holds the marker.
    QList<QStringList> duringCheck;
    bool cancelled = false;
    QTimer ticks;
    // Takes its copy before cancelling, so each entry shows the state during the check. The flag
    // limits it to one cancel and stops further copies, as the marker may outlast the cancelled
    // check.
    connect(&ticks, &QTimer::timeout, this, [&]() {
        if (cancelled || !QFile::exists(marker))
            return;
        duringCheck << withoutPercentages(log->events());
        if (cancel) {
            cancelled = true;
            emit module->cancel();
        }
    });
    // The marker exists for about a second, so ticks of 20 ms see it many times, provided that the
    // check does not block the event loop.
    ticks.start(20);
    QVERIFY(checkAndInstall(module.get()));
    QTRY_COMPARE_WITH_TIMEOUT(log->eventsOf(QStringLiteral("hide")).size(), 1, kReplyWaitMs);
    ticks.stop();

    // An empty list would mean that the timer did not fire during the check, in other words that
    // the event loop stood still.
    QVERIFY(!duringCheck.isEmpty());
    for (const QStringList& seen : qAsConst(duringCheck))
        QCOMPARE(seen, QStringList{s(kBusy)});
    QCOMPARE(withoutPercentages(log->events()), QStringList({s(kBusy), s("hide")}) + after);
    const bool startedExpected = signer == QLatin1String("maker") && !cancel;
    QCOMPARE(started, startedExpected ? QStringList{tempFile(s(kInstaller))} : QStringList());
    // "hide" has to be in the log already when the launcher is called, so the busy text is gone
    // before the installer appears.
    if (startedExpected)
        QCOMPARE(withoutPercentages(seenAtStart), (QStringList{s(kBusy), s("hide")}));
    QCOMPARE(exits.size(), startedExpected ? 1 : 0);
    QCOMPARE(QFile::exists(tempFile(s(kInstaller))), startedExpected);
    // Idle again: the next check is taken.
    module->checkForUpdates(true);
    QVERIFY(waitForReplies(5));
}

// What the check refuses before or without the tool's verdict; a signed file passes.
void UpgradeTest::verifierRefusals_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("signer");
    QTest::addColumn<bool>("passes");
    // A SHA-256 digest has 64 hexadecimal digits. left(63) is one short, and adding "g" restores
    // the length with a character that is no such digit, so length and alphabet are tested
    // separately.
    const QString pin = signing.signerSha256(QStringLiteral("maker"));
    QTest::newRow("signed, pinned") << s("osslsigncode") << pin << true;
    QTest::newRow("pin in capitals and blanks")
        << s("osslsigncode") << QLatin1Char(' ') + pin.toUpper() + QLatin1Char(' ') << true;
    QTest::newRow("tool missing") << signingDir.filePath(QStringLiteral("no-such-tool")) << pin << false;
    QTest::newRow("pin too short") << s("osslsigncode") << pin.left(63) << false;
    QTest::newRow("pin not hexadecimal") << s("osslsigncode") << pin.left(63) + QLatin1Char('g') << false;
    QTest::newRow("pin with an option behind it") << s("osslsigncode") << pin + QStringLiteral(" -h") << false;
}

void UpgradeTest::verifierRefusals()
{
    QFETCH(QString, tool);
    QFETCH(QString, signer);
    QFETCH(bool, passes);
    const QString installer = signingDir.filePath(QStringLiteral("verify.exe"));
    QVERIFY(signing.sign(QStringLiteral("maker"), installer));
    base_upgrade::OsslsigncodeVerifier verifier(signing.caFile(), signer, tool);

    // Starts as the opposite of what is expected, so a value that was never set cannot pass the
    // comparison.
    bool verified = !passes;
    QVERIFY(runCheck(verifier, installer, &verified));
    QCOMPARE(verified, passes);
    // An error text must come with every refusal, and none with a success.
    QCOMPARE(verifier.lastError().isEmpty(), passes);
}

// The arguments the tool is given, by what its help offers (Debian 12's 2.5 has no
// "-ignore-cdp" and refuses it), seen through a tool that records them.
void UpgradeTest::verifierStaysOffline_data()
{
    QTest::addColumn<QByteArray>("help");
    QTest::addColumn<bool>("ignoreCdp");
    QTest::newRow("tool that fetches CRL distribution points") << QByteArrayLiteral("verify [ -ignore-cdp ]") << true;
    QTest::newRow("tool that fetches none") << QByteArrayLiteral("verify [ -CRLfile <infile> ]") << false;
}

void UpgradeTest::verifierStaysOffline()
{
    QFETCH(QByteArray, help);
    QFETCH(bool, ignoreCdp);
    QTemporaryDir dir;
    // The script writes the arguments it receives to this file, one per line, and ends with exit
    // code 0, which the verifier takes as a good signature. Asked for --help it only prints the
    // row's text, so that call leaves no trace in the file.
    const QString arguments = dir.filePath(QStringLiteral("arguments"));
    const QString tool = dir.filePath(QStringLiteral("osslsigncode"));
    QFile script(tool);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nif [ \"$1\" = --help ]; then echo '" + help + "'; exit 0; fi\nprintf '%s\\n' \"$@\" > '"
                 + QFile::encodeName(arguments) + "'\n");
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString pin = signing.signerSha256(QStringLiteral("maker"));
    base_upgrade::OsslsigncodeVerifier verifier(signing.caFile(), pin, tool);

    bool verified = false;
    // The file need not exist, since the script never opens it; the path only has to come back in
    // the arguments.
    QVERIFY(runCheck(verifier, QStringLiteral("/x/setup.exe"), &verified));
    QVERIFY2(verified, qPrintable(verifier.lastError()));
    QFile recorded(arguments);
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    QStringList expected{s("verify"),       s("-in"),         s("/x/setup.exe"),
                         s("-CAfile"),      signing.caFile(), s("-require-leaf-hash"),
                         s("sha256:") + pin};
    if (ignoreCdp)
        expected << s("-ignore-cdp");
    // The order counts as well, with "-ignore-cdp" last. Skipping empty parts removes the one
    // behind the final line break.
    QCOMPARE(QString::fromLocal8Bit(recorded.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
}

// The real launcher starts the file on its own, without arguments.
void UpgradeTest::detachedLauncherStartsTheFile()
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("arguments"));
    const QString program = dir.filePath(QStringLiteral("installer"));
    QFile script(program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // Writes the number of its arguments, so a start without any leaves "0" and a line break.
    script.write("#!/bin/sh\necho \"$#\" > \"" + QFile::encodeName(marker) + "\"\n");
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    base_upgrade::DetachedInstallerLauncher launcher;
    QVERIFY(launcher.start(program));
    // The shell creates the marker empty before echo fills it, so waiting for its mere existence
    // could read it too early.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(marker).size() > 0, kReplyWaitMs);
    QFile written(marker);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArrayLiteral("0\n"));
    QVERIFY(!launcher.start(dir.filePath(QStringLiteral("missing"))));
}

void UpgradeTest::pluginAnswersFromTheSampleSite()
{
    // The demo's site, served as the stand-in serves it to scripts/run.sh.
    const QString sample = QStringLiteral(TALVIX_SOURCE_DIR "/tests/server/sample/site/");
    // The files are copied as they are, without makeSite(). QFile::copy() does not overwrite,
    // which works because init() has emptied the folder.
    for (const QString& name : {s("version.php"), s("description.php")}) {
        QVERIFY(QFile::copy(sample + QLatin1String(kSitePaths) + name, siteFile(QLatin1String(kSitePaths) + name)));
    }
    // Loads the built plugin file as the program would, whereas the other tests create the Module
    // class directly.
    QPluginLoader loader(PluginHost::moduleDir() + talvix::pluginFileName(QStringLiteral("base_upgrade")));
    auto* updater = qobject_cast<base_upgrade::Interface*>(loader.instance());
    QVERIFY2(updater, qPrintable(loader.errorString()));
    // Two loaders for the same file share one root object.
    QCOMPARE(QPluginLoader(loader.fileName()).instance(), loader.instance());
    QVERIFY(loader.instance()->inherits("base_upgrade::Module"));
    QVERIFY(loader.instance()->qt_metacast("base_upgrade::Interface"));
    QCOMPARE(updater->name(), s("base_upgrade"));
    QCOMPARE(updater->description(), s("Модуль ядра Талвикс: Проверка обновлений."));
    QCOMPARE(updater->version(), s("1.0.0"));

    QVERIFY(updater->init(host.window(), host.session(), QStringLiteral(TALVIX_PROJECT_VERSION)));
    // Passes as long as the sample site offers nothing newer than the project version given to
    // init(). Raising the version in the sample above it would bring up the dialog instead.
    updater->checkForUpdates(true);
    // newModule() was not used, so there is no reply spy and the test waits for the message
    // itself.
    QTRY_COMPARE_WITH_TIMEOUT(log->events(), QStringList{s(kNoUpdates)}, kReplyWaitMs);
}

// The include below is needed because classes with Q_OBJECT are defined in this source file and
// not in a header.
QTEST_MAIN(UpgradeTest)
#include "UpgradeTest.moc"
