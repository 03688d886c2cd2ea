/*
 * Decides where the profiles live by looking for a marker file next to the program folder. Nothing
 * is created or stored: each call looks at the disk again, so adding or removing the marker
 * changes the next answer.
 */
#include "tasks/ProfileRoot.h"

#include "util/FileUtils.h"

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

// The ".." stays in the path for the file system to resolve, so "app/bin" gives "app/bin/../"
// where the separator is a slash.
QString parentOf(const QString &programFolder)
{
    return vexa::withTrailingSeparator(programFolder) + parentFolder + QDir::separator();
}

// The per-user roaming data folder: the roaming application data on Windows, the XDG data
// home elsewhere.
QString userDataFolder()
{
#ifdef Q_OS_WIN
    return vexa::withTrailingSeparator(QDir::homePath()) + QDir::toNativeSeparators(QStringLiteral("AppData/Roaming/"));
#else
    return vexa::withTrailingSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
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
    // The final separator comes from the constant itself, so it must keep its trailing slash.
    return userDataFolder() + QDir::toNativeSeparators(vendorFolder);
}

} // namespace talvix
