/*
 * Puts a style sheet and a palette on the whole application and swaps the resource files behind
 * them. apply first undoes the previous skin through release, registers the new one, sets the
 * combined sheet, and only then works out the link colours, because skinPalette reads colours off
 * a widget polished with that sheet. skinFile and defaultPicturesRegistered record what is
 * registered, so a repeated release changes nothing.
 */
#include "SkinSwitcher.h"

#include "widgets/CellColours.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QResource>
#include <QWidget>

namespace {

const char kSkinsDir[] = "skins";
const char kSkinSuffix[] = ".skin";
const char kSkinStyleSheet[] = ":/style/style.qss";

} // namespace

// Both bases are taken here, before apply empties the window's sheet and changes the palette.
SkinSwitcher::SkinSwitcher(QWidget* mainWindow)
    : QObject(mainWindow)
    , window(mainWindow)
    , baseStyleSheet(mainWindow->styleSheet())
    , basePalette(QApplication::palette())
{
}

void SkinSwitcher::apply(const QString& programFolder, const QString& name)
{
    release();
    QString sheet = baseStyleSheet;
    if (!name.isEmpty()) {
        // The compiled-in pictures go before the skin registers, so that paths they share resolve
        // to the skin's files.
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
    // The window's own sheet would take precedence over the application's; its text is already the
    // start of sheet.
    window->setStyleSheet(QString());
    qApp->setStyleSheet(sheet);
    const QPalette palette = skinPalette();
    if (palette != QApplication::palette()) {
        QApplication::setPalette(palette);
        // Widgets the style sheet styles keep the palette they were polished with.
        qApp->setStyleSheet(sheet);
        refreshLinks();
    }
    QCoreApplication::processEvents();
}

void SkinSwitcher::refreshLinks() const
{
    // A rich text takes its links' colour from the palette when it is set.
    for (QLabel* label : window->findChildren<QLabel*>()) {
        const QString text = label->text();
        if (text.contains(QLatin1String("<a "), Qt::CaseInsensitive)) {
            // The same text again would be ignored.
            label->clear();
            label->setText(text);
        }
    }
}

QPalette SkinSwitcher::skinPalette() const
{
    // A throwaway widget, never shown; polishing gives it the colours the application's style
    // sheet sets for plain widgets.
    QWidget page;
    page.ensurePolished();
    QPalette shown;
    shown.setColor(QPalette::Base, page.palette().color(QPalette::Window));
    shown.setColor(QPalette::Text, page.palette().color(QPalette::WindowText));
    const vexa::CellColours colours(shown);
    // Starts from basePalette, not the current palette, so adjustments do not pile up from skin to
    // skin.
    QPalette palette = basePalette;
    for (QPalette::ColorRole role : {QPalette::Link, QPalette::LinkVisited}) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, role, QColor::fromRgba(colours.text(basePalette.color(group, role).rgba())));
    }
    return palette;
}

QString SkinSwitcher::readSkinStyleSheet() const
{
    QFile style{QLatin1String(kSkinStyleSheet)};
    if (!style.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = style.readAll();
    // Only the text before the first zero byte counts; without one the whole file is used.
    const int zero = bytes.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? bytes : bytes.left(zero));
}

void SkinSwitcher::remove()
{
    qApp->setStyleSheet(QString());
    QApplication::setPalette(basePalette);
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
