/*
 * Points the process at a throwaway home and data folder, loads the base_session plug-in from its
 * built file and gives tests the paths its settings may live in. load() has to succeed before
 * init(), because init() calls through the interface pointer that load() sets. The two static
 * writers prepare settings files and plain files for a test.
 */
#include "SessionFixture.h"

#include "iface/PluginFile.h"

#include <QDir>
#include <QFile>
#include <QSettings>

SessionFixture::SessionFixture()
    : pluginLoader(QStringLiteral(TALVIX_BINARY_DIR "/bin/modules/")
                   + talvix::pluginFileName(QStringLiteral("base_session")))
{
    QDir().mkpath(path(QStringLiteral("app/bin")));
    QDir().mkpath(path(QStringLiteral("home")));
    // These variables belong to the whole process and are not put back, so the latest fixture
    // decides them. They are set in the constructor, ahead of load(), so the plug-in finds them
    // from its first call.
    qputenv("HOME", QFile::encodeName(path(QStringLiteral("home"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("xdg"))));
}

SessionFixture::~SessionFixture()
{
    // The plug-in keeps one object per process; deleting it lets the next test start
    // from a fresh one.
    delete instance;
}

bool SessionFixture::load()
{
    instance = pluginLoader.instance();
    if (!instance) {
        lastError = pluginLoader.errorString();
        return false;
    }
    // When the cast fails, instance stays set, so the destructor still deletes the object.
    iface = qobject_cast<base_session::Interface*>(instance);
    if (!iface) {
        lastError = QStringLiteral("the plug-in does not implement the session interface");
        return false;
    }
    return true;
}

QString SessionFixture::path(const QString& relative) const
{
    return dir.path() + QLatin1Char('/') + relative;
}

QString SessionFixture::appDir() const
{
    return path(QStringLiteral("app/bin/"));
}

QString SessionFixture::xdgRoot() const
{
    return path(QStringLiteral("xdg/QVR/talvix2/"));
}

QString SessionFixture::portableRoot() const
{
    // The ".." is joined as plain text and not resolved: the string differs from
    // <temp>/app/profiles/ although both name the same folder.
    return path(QStringLiteral("app/bin/../profiles/"));
}

bool SessionFixture::init(const QString& profileName)
{
    return iface->init(nullptr, appDir(), profileName);
}

void SessionFixture::writeIni(const QString& fileName, const QVariantMap& values)
{
    QSettings file(fileName, QSettings::IniFormat);
    file.setIniCodec("UTF-8");
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        file.setValue(it.key(), it.value());
    file.sync();
}

void SessionFixture::writeFile(const QString& fileName, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}
