/*
 * Runs ModuleHost against a temporary program folder and checks which plug-in files it keeps, how
 * it sorts them and which it lists. ProgramFolder sets up the folder first, since a host reads it
 * when loadModules is called; loaded modules are then queried by name or index, and listModules
 * picks a subset for one login state. The test plug-ins count calls in dynamic properties, which
 * the tests read back through a cast to QObject. Each test declares its folder before its host, so
 * the host is destroyed while the files still exist.
 */
#include "TestMain.h"

#include "client/ModuleHost.h"
#include "iface/ModuleInterface.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

// The module host without a window: which plug-in files it loads or refuses and why, the
// order of the loaded modules, and the modules it lists per account type and server.
class ModuleHostTest : public QObject
{
    Q_OBJECT

private slots:
    void refusedFilesWithReasons();
    void sortedByOrder();
    // Qt Test pairs this slot with listing by its _data suffix and runs listing once per row, so
    // the two names must change together.
    void listing_data();
    void listing();
};

// Listing travels through QVariant in addColumn and QFETCH, which needs this declaration at global
// scope and ahead of the first use.
Q_DECLARE_METATYPE(ModuleHost::Listing)

namespace {

// A program folder whose modules folder links the named test plug-ins.
class ProgramFolder
{
public:
    // The modules folder must exist before the loop, because link creates its entries inside it. A
    // name such as plug_beta becomes modules/plug_beta.so, pointing at the built file of the same
    // name.
    explicit ProgramFolder(const QStringList& plugins)
    {
        QDir(folder.path()).mkdir(QStringLiteral("modules"));
        for (const QString& plugin : plugins)
            link(plugin + QLatin1String(".so"), QStringLiteral(TEST_PLUGIN_DIR "/") + plugin + QLatin1String(".so"));
    }
    // Ends with a separator, the form in which the tests hand the program folder to ModuleHost.
    QString path() const { return folder.path() + QDir::separator(); }
    // QFile::link takes the existing file first and the new link second, the reverse of the
    // parameters here. The link name may differ from the target's, which lets a test present a
    // library under another file name.
    bool link(const QString& name, const QString& target) const { return QFile::link(target, modulesPath(name)); }
    bool write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(modulesPath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

private:
    QString modulesPath(const QString& name) const { return folder.path() + QLatin1String("/modules/") + name; }
    // Deletes the folder with its links when the object goes; the built plug-ins the links point
    // to stay.
    QTemporaryDir folder;
};

// Keeps the order of the indexes, so a comparison with the result also checks the listing order.
// Each index must be valid, since the module is dereferenced unchecked.
QStringList listedNames(ModuleHost& host, const QVector<int>& indexes)
{
    QStringList names;
    for (int index : indexes)
        names.append(host.moduleAt(index)->name());
    return names;
}

const QString kReferenceUrl = QStringLiteral("https://" TALVIX_SERVER_HOST "/mirdal/");
const QString kOtherUrl = QStringLiteral("https://example.org/mirdal/");

} // namespace

void ModuleHostTest::refusedFilesWithReasons()
{
    ProgramFolder program({QStringLiteral("plug_alpha"), QStringLiteral("plug_alpha_copy")});
    QVERIFY(program.write(QStringLiteral("plug_broken.so"), "no library"));
    // A real library that loads but is a core module, so it gets past the loader and fails at the
    // interface check instead.
    QVERIFY(program.link(QStringLiteral("plug_transport.so"), QStringLiteral(TALVIX_MODULE_DIR "/base_transport.so")));
    // Not module plug-in files by their names: never tried, never listed as refused.
    QVERIFY(program.link(QStringLiteral("editor.so"), QStringLiteral(TEST_PLUGIN_DIR "/plug_editor.so")));
    QVERIFY(program.link(QStringLiteral("plug_editor.txt"), QStringLiteral(TEST_PLUGIN_DIR "/plug_editor.so")));

    ModuleHost host(program.path());
    // The spy has to be connected before loadModules, or the signal emitted during loading would
    // be missed.
    QSignalSpy loadFailures(&host, &ModuleHost::loadFailed);
    host.loadModules(nullptr);

    QCOMPARE(host.moduleNames(), QStringList{QStringLiteral("plug_alpha")});
    // Six files lie in the folder, but the two with unsuitable names leave no record at all.
    QCOMPARE(host.records().size(), 4);
    // The map sorts by file name, which makes the key comparison independent of the order in which
    // the folder was read.
    QMap<QString, PluginRecord> byFile;
    for (const PluginRecord& record : host.records())
        byFile.insert(record.fileName, record);
    QCOMPARE(byFile.keys(), (QStringList{QStringLiteral("plug_alpha.so"), QStringLiteral("plug_alpha_copy.so"),
                                         QStringLiteral("plug_broken.so"), QStringLiteral("plug_transport.so")}));

    const PluginRecord broken = byFile.value(QStringLiteral("plug_broken.so"));
    QCOMPARE(broken.outcome, PluginRecord::LoadError);
    // The rest of the text comes from the system's loader and varies, so only the file name is
    // required in it.
    QVERIFY2(broken.reason.contains(QLatin1String("plug_broken.so")), qPrintable(broken.reason));
    // Three files are refused but only the one that could not be loaded raises the signal; a wrong
    // interface or a duplicate name is noted in the records alone.
    QCOMPARE(loadFailures.size(), 1);
    QCOMPARE(loadFailures.first().first().toString(), broken.reason);

    const PluginRecord transport = byFile.value(QStringLiteral("plug_transport.so"));
    QCOMPARE(transport.outcome, PluginRecord::WrongInterface);
    QCOMPARE(transport.reason, QStringLiteral("это не модуль этой программы"));

    // Which of the two files of the name comes first is the folder's choice.
    const PluginRecord alpha = byFile.value(QStringLiteral("plug_alpha.so"));
    const PluginRecord copy = byFile.value(QStringLiteral("plug_alpha_copy.so"));
    QCOMPARE(alpha.moduleName, QStringLiteral("plug_alpha"));
    QCOMPARE(copy.moduleName, QStringLiteral("plug_alpha"));
    // Picks the roles from alpha's outcome. If both files had loaded, copy would count as the
    // duplicate and fail its outcome check; if neither had, copy would count as kept and fail
    // there.
    const PluginRecord duplicate = alpha.outcome == PluginRecord::Loaded ? copy : alpha;
    const PluginRecord kept = alpha.outcome == PluginRecord::Loaded ? alpha : copy;
    QCOMPARE(kept.outcome, PluginRecord::Loaded);
    QVERIFY(kept.reason.isEmpty());
    QCOMPARE(duplicate.outcome, PluginRecord::DuplicateName);
    QCOMPARE(duplicate.reason, QStringLiteral("модуль с именем plug_alpha уже загружен"));

    const QVector<PluginRecord> refused = host.refusedPlugins();
    QStringList refusedFiles;
    for (const PluginRecord& record : refused)
        refusedFiles.append(record.fileName);
    refusedFiles.sort();
    QStringList expectedRefused{duplicate.fileName, QStringLiteral("plug_broken.so"),
                                QStringLiteral("plug_transport.so")};
    expectedRefused.sort();
    QCOMPARE(refusedFiles, expectedRefused);

    // The module interface is not a QObject, so a dynamic_cast crosses over to the plug-in's
    // QObject side, where its properties are.
    QObject* instance = dynamic_cast<QObject*>(host.findModule(QStringLiteral("plug_alpha")));
    QVERIFY(instance);
    QCOMPARE(instance->property("initCalls").toInt(), 1);
    QCOMPARE(instance->property("moduleName").toString(), QStringLiteral("plug_alpha"));
    // The instance pointer must not be used from here on, as its module is being unloaded.
    host.unloadModules();
    QCOMPARE(host.moduleCount(), 0);
    QVERIFY(!host.findModule(QStringLiteral("plug_alpha")));
}

// The files are named in a mixed order, and the expected one is not alphabetical either: beta (1)
// precedes alpha (3). The copy appears as plug_alpha because the module's own name counts, not its
// file's, and without a rival of that name it is not refused.
void ModuleHostTest::sortedByOrder()
{
    // Orders: delta 0, beta 1, alpha_copy 3, gamma 8, editor 20, public 30.
    ProgramFolder program({QStringLiteral("plug_public"), QStringLiteral("plug_gamma"), QStringLiteral("plug_editor"),
                           QStringLiteral("plug_beta"), QStringLiteral("plug_alpha_copy"),
                           QStringLiteral("plug_delta")});
    ModuleHost host(program.path());
    host.loadModules(nullptr);
    QCOMPARE(host.moduleNames(),
             (QStringList{QStringLiteral("plug_delta"), QStringLiteral("plug_beta"), QStringLiteral("plug_alpha"),
                          QStringLiteral("plug_gamma"), QStringLiteral("plug_editor"), QStringLiteral("plug_public")}));
    QVERIFY(host.refusedPlugins().isEmpty());
}

void ModuleHostTest::listing_data()
{
    QTest::addColumn<ModuleHost::Listing>("listing");
    QTest::addColumn<QStringList>("expected");

    // Builds a listing that has a session profile; the user id is 7 when logged in and 0
    // otherwise. A row without a session changes the result afterwards.
    const auto make = [](bool loggedIn, int userType, const QString& url, qint64 companyId, const QString& company) {
        ModuleHost::Listing listing;
        listing.loggedIn = loggedIn;
        listing.hasSession = true;
        listing.serverUrl = url;
        listing.user.id = loggedIn ? 7 : 0;
        listing.user.userType = static_cast<ushort>(userType);
        listing.company.companyId = companyId;
        listing.company.companyName = company;
        return listing;
    };
    const QString reportCompany = QString::fromUtf8(TALVIX_REPORT_COMPANY_NAME);
    const qint64 reportCompanyId = TALVIX_REPORT_COMPANY_ID;
    QTest::newRow("logged out") << make(false, 0, kReferenceUrl, 0, QString())
                                << QStringList{QStringLiteral("plug_public")};
    // Type 1 lies in both 1-4 and 1-2, so beta and admin appear, while gamma, for 129-131, does
    // not.
    QTest::newRow("root on the reference server")
        << make(true, 1, kReferenceUrl, 0, QString())
        << QStringList{QStringLiteral("plug_delta"),       QStringLiteral("plug_beta"),
                       QStringLiteral("plug_public"),      QStringLiteral("plug_admin"),
                       QStringLiteral("plug_rawdata"),     QStringLiteral("plug_sqlconsole"),
                       QStringLiteral("plug_reportsheets")};
    // Type 3 is within 1-4 but outside 1-2: beta stays and admin goes.
    QTest::newRow("administrator elsewhere")
        << make(true, 3, kOtherUrl, 0, QString())
        << QStringList{QStringLiteral("plug_delta"), QStringLiteral("plug_beta"), QStringLiteral("plug_public"),
                       QStringLiteral("plug_rawdata")};
    // The id matches while the name is a different one, so the id alone is enough for the report
    // sheets.
    QTest::newRow("organisation of the report sheets by id")
        << make(true, 129, kReferenceUrl, reportCompanyId, QStringLiteral("Другая"))
        << QStringList{QStringLiteral("plug_delta"), QStringLiteral("plug_gamma"), QStringLiteral("plug_public"),
                       QStringLiteral("plug_rawdata"), QStringLiteral("plug_reportsheets")};
    // The id is one too high, so here the name alone has to match. The next row keeps that id with
    // another name and loses the report sheets.
    QTest::newRow("organisation of the report sheets by name")
        << make(true, 130, kReferenceUrl, reportCompanyId + 1, reportCompany)
        << QStringList{QStringLiteral("plug_delta"), QStringLiteral("plug_gamma"), QStringLiteral("plug_public"),
                       QStringLiteral("plug_reportsheets")};
    QTest::newRow("other organisation") << make(true, 130, kReferenceUrl, reportCompanyId + 1, QStringLiteral("Другая"))
                                        << QStringList{QStringLiteral("plug_delta"), QStringLiteral("plug_gamma"),
                                                       QStringLiteral("plug_public")};
    // Same user and server as the root row; without a session, rawdata, sqlconsole and
    // reportsheets drop out.
    ModuleHost::Listing noSession = make(true, 1, kReferenceUrl, 0, QString());
    noSession.hasSession = false;
    QTest::newRow("no session profile") << noSession
                                        << QStringList{QStringLiteral("plug_delta"), QStringLiteral("plug_beta"),
                                                       QStringLiteral("plug_public"), QStringLiteral("plug_admin")};
}

// Orders: delta 0, beta 1, gamma 8, public 30, admin 31, rawdata 40, sqlconsole 41,
// reportsheets 42; beta is for account types 1-4, gamma for 129-131, admin for 1-2,
// public also logged out, the rest for every logged-in user.
void ModuleHostTest::listing()
{
    QFETCH(ModuleHost::Listing, listing);
    QFETCH(QStringList, expected);
    ProgramFolder program({QStringLiteral("plug_beta"), QStringLiteral("plug_delta"), QStringLiteral("plug_public"),
                           QStringLiteral("plug_admin"), QStringLiteral("plug_gamma"), QStringLiteral("plug_rawdata"),
                           QStringLiteral("plug_sqlconsole"), QStringLiteral("plug_reportsheets")});
    ModuleHost host(program.path());
    host.loadModules(nullptr);

    QCOMPARE(listedNames(host, host.listModules(listing)), expected);
    // Goes through all loaded modules, not just the listed ones: a listed module must have
    // received the user exactly once, an unlisted one not at all, and findListedModule must not
    // find the latter.
    for (const QString& name : host.moduleNames()) {
        QObject* instance = dynamic_cast<QObject*>(host.findModule(name));
        const bool listed = expected.contains(name);
        QCOMPARE(instance->property("setUserCalls").toInt(), listed ? 1 : 0);
        QCOMPARE(host.findListedModule(name) != nullptr, listed);
    }
    // plug_public is expected in every row, so its absence now can only come from clearing.
    host.clearListing();
    QVERIFY(!host.findListedModule(QStringLiteral("plug_public")));
}

// The .moc include after this is needed because the Q_OBJECT class is defined in a .cpp file.
TALVIX_CLIENT_TEST_MAIN(ModuleHostTest)
#include "ModuleHostTest.moc"
