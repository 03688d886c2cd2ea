#include "tasks/ProfileRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QLatin1String>
#include <QStandardPaths>

namespace talvix {

namespace {

const QLatin1String portableMarker("portable");
const QLatin1String portableRoot("profiles");
const QLatin1String parentFolder("..");
const QLatin1String vendorFolder("QVR/talvix2/");

QString withSeparator(const QString &folder)
{
    const QString native = QDir::toNativeSeparators(folder);
    return native.endsWith(QDir::separator()) ? native : native + QDir::separator();
}

QString parentOf(const QString &programFolder)
{
    return withSeparator(programFolder) + parentFolder + QDir::separator();
}

// The per-user roaming data folder: the roaming application data on Windows, the XDG data
// home elsewhere.
QString userDataFolder()
{
#ifdef Q_OS_WIN
    return withSeparator(QDir::homePath()) + QDir::toNativeSeparators(QStringLiteral("AppData/Roaming/"));
#else
    return withSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
#endif
}

} // namespace

bool isPortableInstall(const QString &programFolder)
{
    return QFileInfo(parentOf(programFolder) + portableMarker).isFile();
}

QString profileRootFolder(const QString &programFolder)
{
    if (isPortableInstall(programFolder))
        return parentOf(programFolder) + portableRoot + QDir::separator();
    return userDataFolder() + QDir::toNativeSeparators(vendorFolder);
}

} // namespace talvix
