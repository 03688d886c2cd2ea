#pragma once

#include <QByteArray>
#include <QString>

namespace base_upgrade {

// What the download site offers, read from its two files: the version file, an INI text
// with the version under "ver/main" and the installer's address under "file/winurl", kept
// in the temporary folder between the two requests; and the description page.
class UpdateOffer
{
public:
    enum class Comparison { CurrentUnreadable, OfferedUnreadable, NotNewer, Newer };

    // The code of the INI texts the updater reads: the site's version file and the profile.
    static constexpr char iniCodec[] = "UTF-8";

    // Writes the version file's body as text; false when it was not written whole. The
    // file's time is set anew, so a settings reader never takes it for the last one.
    static bool writeVersionFile(const QString& path, const QByteArray& body);
    // The offer of a version file; without a version in it, the running one is offered.
    static UpdateOffer readVersionFile(const QString& path, const QString& runningVersion);
    // Compares versions of four dot-separated whole numbers, part by part.
    static Comparison compare(const QString& running, const QString& offered);
    // The description page's text: its bytes as UTF-8 up to the first NUL.
    static QString descriptionText(const QByteArray& body);

    QString version;
    QString installer;
};

} // namespace base_upgrade
