#include "ClientFixture.h"

#include "client/MainWindow.h"

#include "iface/PluginFile.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPluginLoader>
#include <QPushButton>
#include <QSettings>

namespace {

// Starts and ends with a slash, so it joins directly to the data home and a file name can be
// appended to profileDir().
const char kProfilePath[] = "/QVR/talvix2/default/";

QString modulesDir()
{
    return QCoreApplication::applicationDirPath() + QLatin1String("/modules/");
}

} // namespace

ClientFixture::ClientFixture(const QString& scope)
    : standin(scope)
{
    // The variable belongs to the whole process, so each new fixture replaces the value of the
    // previous one. It has to be set before a window looks up its profile.
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    standin.reset();
}

ClientFixture::~ClientFixture()
{
    QDir(modulesDir()).removeRecursively();
}

QStringList ClientFixture::allCore()
{
    return {QStringLiteral("base_session"), QStringLiteral("base_transport"), QStringLiteral("base_upgrade:ok"),
            QStringLiteral("base_tableexport:ok")};
}

bool ClientFixture::setModules(const QStringList& core, const QStringList& plugins)
{
    // Starting from an empty folder keeps modules of an earlier call out. It also drops files
    // added by writeModuleFile() and linkModuleFile(), so those calls must come after this one. A
    // failure further down leaves the links made so far.
    QDir(modulesDir()).removeRecursively();
    if (!QDir().mkpath(modulesDir()))
        return false;
    for (const QString& entry : core) {
        // An entry is a name with an optional variant after the colon: "base_upgrade:ok" gives
        // name "base_upgrade" and variant "ok", so the file comes from the "ok" folder below
        // TEST_CORE_DIR. Without a colon the variant is empty and the built module is linked.
        const QString name = entry.section(QLatin1Char(':'), 0, 0);
        const QString variant = entry.section(QLatin1Char(':'), 1);
        QString target = QStringLiteral(TALVIX_MODULE_DIR "/") + talvix::pluginFileName(name);
        if (!variant.isEmpty())
            target = QStringLiteral(TEST_CORE_DIR "/") + variant + QLatin1Char('/') + talvix::pluginFileName(name);
        if (!linkModuleFile(talvix::pluginFileName(name), target))
            return false;
    }
    for (const QString& plugin : plugins) {
        if (!linkModuleFile(talvix::pluginFileName(plugin),
                            QStringLiteral(TEST_PLUGIN_DIR "/") + talvix::pluginFileName(plugin)))
            return false;
    }
    return true;
}

bool ClientFixture::linkModuleFile(const QString& fileName, const QString& target)
{
    // A link to a missing target can be created without an error, hence the check first.
    // QFile::link() does not overwrite, so a file name used twice returns false.
    return QFile::exists(target) && QFile::link(target, modulesDir() + fileName);
}

bool ClientFixture::writeModuleFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(modulesDir() + fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString ClientFixture::profileDir() const
{
    return dataHome.path() + QLatin1String(kProfilePath);
}

bool ClientFixture::writeSettings(const QVariantMap& extra)
{
    if (!QDir().mkpath(profileDir()))
        return false;
    QSettings settings(profileDir() + QLatin1String("talvix.cfg"), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    // The URL is built for a script name whose 10 characters are then cut off, which leaves the
    // base address of the scope with its trailing part intact.
    QString base = standin.url(QStringLiteral("client.cgi"));
    base.chop(int(qstrlen("client.cgi")));
    settings.setValue(QStringLiteral("server/url"), base);
    settings.setValue(QStringLiteral("update/check"), false);
    // Written after the defaults, so an extra value with the same key replaces the default.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        settings.setValue(it.key(), it.value());
    // Forces the values to disk before the window reads the file, and makes status() reflect the
    // write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool ClientFixture::prepare(const QStringList& plugins, const QVariantMap& settings)
{
    return setModules(allCore(), plugins) && writeSettings(settings);
}

std::unique_ptr<MainWindow> ClientFixture::start()
{
    return std::make_unique<MainWindow>();
}

std::unique_ptr<MainWindow> ClientFixture::startLoggedIn(const QString& name, qint64 id, int userType)
{
    const QString password = QStringLiteral("pw");
    // The answers must be on the server before the login. The login's result is not returned here;
    // callers check isLoggedIn() on the window.
    installUser(name, password, userRow(id, userType, name));
    auto window = start();
    login(window.get(), name, password);
    return window;
}

bool ClientFixture::installUser(const QString& login, const QString& password, const QJsonObject& row)
{
    const QJsonObject rule{
        {QStringLiteral("match"),
         QJsonObject{{QStringLiteral("Login"), login}, {QStringLiteral("Password"), password}}},
        {QStringLiteral("envelope"), QJsonObject{{QStringLiteral("resultType"), QStringLiteral("TABLE")},
                                                 {QStringLiteral("errorCode"), 0},
                                                 {QStringLiteral("data"), QJsonArray{row}}}}};
    // Has no match part, so it is the answer for a login or password the first rule does not
    // cover.
    const QJsonObject refusal{
        {QStringLiteral("envelope"),
         QJsonObject{{QStringLiteral("resultType"), QStringLiteral("OK")},
                     {QStringLiteral("errorCode"), 139},
                     {QStringLiteral("errorText"), QStringLiteral("Неверное имя пользователя или пароль.")}}}};
    return standin.installFixture(QStringLiteral("Get_UserData"), QJsonArray{rule, refusal});
}

QJsonObject ClientFixture::userRow(qint64 id, int userType, const QString& login)
{
    QJsonObject row{{QStringLiteral("id"), double(id)},
                    {QStringLiteral("authToken"), QString(QStringLiteral("token-") + login)},
                    {QStringLiteral("login"), login},
                    {QStringLiteral("mail"), QString(login + QStringLiteral("@example.org"))},
                    {QStringLiteral("phone"), QStringLiteral("+7 900 000-00-00")},
                    {QStringLiteral("status"), 1},
                    {QStringLiteral("userType"), userType},
                    {QStringLiteral("dateReg"), QStringLiteral("2020-03-04 05:06:07")},
                    {QStringLiteral("avatarURL"), QString()}};
    // Types from 129 up are organisation accounts and get a company; lower types have no company
    // fields at all. The id is larger than 32 bits can hold.
    if (userType >= 129) {
        row.insert(QStringLiteral("companyId"), 9000000001.0);
        row.insert(QStringLiteral("companyName"), QStringLiteral("ООО «Водоканал»"));
    }
    return row;
}

bool ClientFixture::login(MainWindow* window, const QString& login, const QString& password)
{
    window->findChild<QLineEdit*>(QStringLiteral("lineEdit_EnterLogin"))->setText(login);
    window->findChild<QLineEdit*>(QStringLiteral("lineEdit_EnterPassword"))->setText(password);
    window->findChild<QPushButton*>(QStringLiteral("pushButton_EnterOK"))->click();
    return window->isLoggedIn();
}

QString ClientFixture::moduleFile(const QString& fileBase)
{
    return modulesDir() + talvix::pluginFileName(fileBase);
}

// The file base is the name of the link, not the module's own name, so "plug_alpha_copy" is a
// different file from "plug_alpha". The pointer is borrowed: it is valid only while a window keeps
// the file loaded.
QObject* ClientFixture::plugin(const QString& fileBase) const
{
    // A second loader of a loaded file reaches the same instance; its unload only drops
    // the reference it took.
    QPluginLoader loader(moduleFile(fileBase));
    QObject* instance = loader.instance();
    loader.unload();
    return instance;
}

QStringList ClientFixture::takeMessages()
{
    QStringList texts;
    const QList<vexa::MessageBoxRequest>& all = boxes.messageBoxes();
    // The responder keeps its full list and only the index moves: with three boxes recorded and
    // one seen, the last two are returned and a repeated call returns none.
    for (int i = messagesSeen; i < all.size(); ++i)
        texts.append(all.at(i).text);
    messagesSeen = all.size();
    return texts;
}

QAction* ClientFixture::findAction(QWidget* window, const QString& objectName)
{
    return window->findChild<QAction*>(objectName);
}

QStringList ClientFixture::moduleProperties(const QList<QObject*>& objects)
{
    QStringList names;
    for (const QObject* object : objects)
        names.append(object->property("module").toString());
    return names;
}
