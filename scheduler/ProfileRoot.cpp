/*
 * Chooses between the portable and the per-user profile root by probing the disk for the marker on
 * each call.
 */
#include "ProfileRoot.h"

#include "CronTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString withSeparator(const QString &folder)
{
    return folder.endsWith(QDir::separator()) ? folder : folder + QDir::separator();
}

} // namespace

QString profileRootFolder(const QString &programFolder)
{
    const QString program = withSeparator(QDir::toNativeSeparators(programFolder));
    const QString parent = program + cron::Files::parentFolder + QDir::separator();
    // A folder with the marker's name does not count.
    if (QFileInfo(parent + cron::Files::portableMarker).isFile())
        return parent + cron::Files::portableRoot + QDir::separator();
    // The platform's per-user data home: the roaming application data on Windows, the
    // XDG data home here.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Only the data home gets a separator added here, so the userRoot constant must bring its own
    // final one.
    return withSeparator(QDir::toNativeSeparators(dataHome)) + QDir::toNativeSeparators(cron::Files::userRoot);
}
