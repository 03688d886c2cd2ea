#include "SkinSwitcher.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QResource>
#include <QWidget>

namespace {

const char kSkinsDir[] = "skins";
const char kSkinSuffix[] = ".skin";
const char kSkinStyleSheet[] = ":/style/style.qss";

} // namespace

SkinSwitcher::SkinSwitcher(QWidget* mainWindow)
    : QObject(mainWindow)
    , window(mainWindow)
    , baseStyleSheet(mainWindow->styleSheet())
{
}

void SkinSwitcher::apply(const QString& programFolder, const QString& name)
{
    release();
    QString sheet = baseStyleSheet;
    if (!name.isEmpty()) {
        if (defaultPicturesRegistered) {
            Q_CLEANUP_RESOURCE(controls);
            defaultPicturesRegistered = false;
        }
        skinFile = programFolder + QLatin1String(kSkinsDir) + QDir::separator() + name + QLatin1String(kSkinSuffix);
        if (QResource::registerResource(skinFile))
            sheet += readSkinStyleSheet();
        else
            release();
    }
    window->setStyleSheet(QString());
    qApp->setStyleSheet(sheet);
    QCoreApplication::processEvents();
}

QString SkinSwitcher::readSkinStyleSheet() const
{
    QFile style{QLatin1String(kSkinStyleSheet)};
    if (!style.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = style.readAll();
    const int zero = bytes.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? bytes : bytes.left(zero));
}

void SkinSwitcher::remove()
{
    qApp->setStyleSheet(QString());
    release();
}

void SkinSwitcher::release()
{
    if (!skinFile.isEmpty()) {
        QResource::unregisterResource(skinFile);
        skinFile.clear();
    }
    // Without a skin in their place the compiled-in control pictures must be there again.
    if (!defaultPicturesRegistered) {
        Q_INIT_RESOURCE(controls);
        defaultPicturesRegistered = true;
    }
}
