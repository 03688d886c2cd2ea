/*
 * Turns the site's two answers into an offer that can be compared with the running version. The
 * version file is written to disk first and then read back through QSettings, so
 * writeVersionFile() has to succeed before readVersionFile() is called. Both use the same text
 * codec.
 */
#include "UpdateOffer.h"

#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTextStream>

namespace base_upgrade {

namespace {

const char kOfferedVersionKey[] = "ver/main";
const char kInstallerUrlKey[] = "file/winurl";
const int kVersionParts = 4;

} // namespace

bool UpdateOffer::writeVersionFile(const QString& path, const QByteArray& body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream stream(&file);
    stream.setCodec(iniCodec);
    stream << QString::fromUtf8(body);
    // The stream is emptied into the file first and the file to the disk second; each step can
    // fail on its own.
    stream.flush();
    if (stream.status() != QTextStream::Ok || !file.flush())
        return false;
    // QSettings re-reads a file it has read before only when its size or time changed;
    // the file system's coarse clock could give two quick checks the same time.
    file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
    file.close();
    return file.error() == QFileDevice::NoError;
}

UpdateOffer UpdateOffer::readVersionFile(const QString& path, const QString& runningVersion)
{
    QSettings file(path, QSettings::IniFormat);
    file.setIniCodec(iniCodec);
    UpdateOffer offer;
    offer.version = file.value(QLatin1String(kOfferedVersionKey), runningVersion).toString();
    offer.installer = file.value(QLatin1String(kInstallerUrlKey), QString()).toString();
    return offer;
}

UpdateOffer::Comparison UpdateOffer::compare(const QString& running, const QString& offered)
{
    const QStringList runningParts = running.split(QLatin1Char('.'));
    if (runningParts.size() != kVersionParts)
        return Comparison::CurrentUnreadable;
    const QStringList offeredParts = offered.split(QLatin1Char('.'));
    if (offeredParts.size() != kVersionParts)
        return Comparison::OfferedUnreadable;
    for (int i = 0; i < kVersionParts; ++i) {
        bool ok = false;
        const qlonglong runningPart = runningParts.at(i).toLongLong(&ok, 10);
        if (!ok)
            return Comparison::NotNewer;
        const qlonglong offeredPart = offeredParts.at(i).toLongLong(&ok, 10);
        if (!ok || offeredPart < runningPart)
            return Comparison::NotNewer;
        if (offeredPart > runningPart)
            return Comparison::Newer;
    }
    return Comparison::NotNewer;
}

QString UpdateOffer::descriptionText(const QByteArray& body)
{
    const int end = body.indexOf('\0');
    // A body of "abc", NUL, "xyz" gives end = 3 and the text "abc"; without a NUL the whole body
    // is used.
    return QString::fromUtf8(end < 0 ? body : body.left(end));
}

} // namespace base_upgrade
