#pragma once

#include "InstallerVerifier.h"

#include <QByteArray>
#include <QStringList>

namespace base_upgrade {

// The signature check of Windows executables where Windows' own is not at hand: the
// osslsigncode tool, with the maker's CA bundle and the signing certificate pinned by its
// SHA-256 digest, offline. Only its exit status 0 counts; a missing tool, CA file or pin
// fails.
class OsslsigncodeVerifier : public InstallerVerifier
{
public:
    OsslsigncodeVerifier(const QString& caFile, const QString& signerSha256,
                         const QString& tool = QStringLiteral("osslsigncode"));

    bool verify(const QString& path) override;
    QString lastError() const override { return error; }

private:
    // Runs the tool; false unless it ends with status 0, its output then in lastError().
    bool run(const QStringList& arguments, QByteArray* output);
    bool fail(const QString& text);

    QString caFile;
    QString signerSha256;
    QString tool;
    QString error;
};

} // namespace base_upgrade
