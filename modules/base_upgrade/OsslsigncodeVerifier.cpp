#include "OsslsigncodeVerifier.h"

#include "util/FileUtils.h"

#include <QProcess>
#include <QRegularExpression>

namespace base_upgrade {

namespace {

// The check reads the whole installer; a larger one than this can not take longer.
const int kVerifyTimeoutMs = 120000;
const char kPinPrefix[] = "sha256:";
const char kIgnoreCdpOption[] = "-ignore-cdp";

bool isSha256Hex(const QString& text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    return hex.match(text).hasMatch();
}

} // namespace

std::unique_ptr<InstallerVerifier> InstallerVerifier::create(const QString& caFile, const QString& signerSha256)
{
    return std::make_unique<OsslsigncodeVerifier>(caFile, signerSha256);
}

OsslsigncodeVerifier::OsslsigncodeVerifier(const QString& caFile, const QString& signerSha256, const QString& tool)
    : caFile(caFile)
    , signerSha256(signerSha256.trimmed())
    , tool(tool)
{
}

bool OsslsigncodeVerifier::verify(const QString& path)
{
    if (!isSha256Hex(signerSha256))
        return fail(QStringLiteral("no valid signer digest is set"));
    if (!vexa::fileExists(caFile))
        return fail(QStringLiteral("CA file not found: ") + caFile);
    QStringList arguments{QStringLiteral("verify"),
                          QStringLiteral("-in"),
                          path,
                          QStringLiteral("-CAfile"),
                          caFile,
                          QStringLiteral("-require-leaf-hash"),
                          QLatin1String(kPinPrefix) + signerSha256};
    QByteArray help;
    if (!run({QStringLiteral("--help")}, &help))
        return false;
    // The check stays offline: versions that fetch the certificates' CRL distribution
    // points know the option that turns it off; older ones (Debian 12's 2.5) fetch none
    // and refuse the option.
    if (help.contains(kIgnoreCdpOption))
        arguments << QLatin1String(kIgnoreCdpOption);
    QByteArray output;
    if (!run(arguments, &output))
        return false;
    error.clear();
    return true;
}

bool OsslsigncodeVerifier::run(const QStringList& arguments, QByteArray* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, arguments);
    if (!process.waitForStarted())
        return fail(tool + QStringLiteral(": ") + process.errorString());
    if (!process.waitForFinished(kVerifyTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return fail(tool + QStringLiteral(": no answer"));
    }
    *output = process.readAll();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return fail(QString::fromLocal8Bit(*output).trimmed());
    return true;
}

bool OsslsigncodeVerifier::fail(const QString& text)
{
    error = text;
    return false;
}

} // namespace base_upgrade
