#include "ProfileRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QLatin1String portableMarker("portable");
const QLatin1String portableRoot("profiles");
const QLatin1String parentFolder("..");
const QLatin1String userRoot("QVR/talvix2/");

QString withSeparator(const QString &folder)
{
    return folder.endsWith(QDir::separator()) ? folder : folder + QDir::separator();
}

} // namespace

QString profileRootFolder(const QString &programFolder)
{
    const QString program = withSeparator(QDir::toNativeSeparators(programFolder));
    const QString parent = program + parentFolder + QDir::separator();
    if (QFileInfo(parent + portableMarker).isFile())
        return parent + portableRoot + QDir::separator();
    // The platform's per-user data home: the roaming application data on Windows, the
    // XDG data home here.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return withSeparator(QDir::toNativeSeparators(dataHome)) + QDir::toNativeSeparators(userRoot);
}
