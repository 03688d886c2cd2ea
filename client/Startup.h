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
    // As OpenSSL programs here do, the certificates of the file that SSL_CERT_FILE names
    // are the trusted CAs when it is set (the demo's stand-in server has a CA of its own).
    static void trustCertificateFile();

    QList<QTranslator*> translators;
};
