#pragma once

#include <QList>
#include <QString>

class QApplication;
class QTranslator;

// The program-wide set-up that comes before the main window: library paths, the text
// codec, the translators (kept until this object goes), the application's name and
// version, and the font.
class Startup
{
public:
    explicit Startup(QApplication& application);
    ~Startup();

    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;

    // The release the version text is made from.
    static QString releaseDate();
    // "2.0." followed by the date's year without its century, a point, month and day.
    static QString versionText(const QString& releaseDate);

private:
    void installTranslators(const QString& programDir);

    QList<QTranslator*> translators;
};
