#pragma once

#include <QObject>
#include <QPalette>
#include <QString>

class QWidget;

// The look of the whole program: the main window's own style sheet followed by that of
// the chosen skin, a compiled resource file in the program folder's skins folder whose
// control pictures take the place of the compiled-in ones. A style sheet cannot colour the
// links of rich texts, so the switcher gives them the skin's lightness itself.
class SkinSwitcher : public QObject
{
    Q_OBJECT

public:
    // The window's style sheet at this point is the base every skin adds to.
    explicit SkinSwitcher(QWidget* window);

    // The skin of that name from the program folder (ending with the separator); the
    // base alone for an empty name or a skin that cannot be registered.
    void apply(const QString& programFolder, const QString& name);
    // Takes the program's style sheet and the skin away again.
    void remove();

private:
    // Unregisters the skin and brings the compiled-in control pictures back.
    void release();
    QString readSkinStyleSheet() const;
    // The application's own palette with link colours readable on the pages of the style
    // sheet in force.
    QPalette skinPalette() const;
    void refreshLinks() const;

    QWidget* window;
    QString baseStyleSheet;
    const QPalette basePalette;
    QString skinFile;
    bool defaultPicturesRegistered = true;
};
