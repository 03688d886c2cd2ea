#pragma once

#include "InstallerVerifier.h"

#include <QProcess>
#include <QStringList>
#include <QTimer>

namespace base_upgrade {

// The signature check of Windows executables where Windows' own is not at hand: the
// osslsigncode tool, with the maker's CA bundle and the signing certificate pinned by its
// SHA-256 digest, offline. Only its exit status 0 counts; a missing tool, CA file or pin
// fails. The tool runs twice, for its help (which options it knows) and for the check.
class OsslsigncodeVerifier : public InstallerVerifier
{
    Q_OBJECT

public:
    OsslsigncodeVerifier(const QString& caFile, const QString& signerSha256,
                         const QString& tool = QStringLiteral("osslsigncode"), QObject* parent = nullptr);

    void start(const QString& path) override;
    void stop() override;
    QString lastError() const override { return error; }

private:
    // Refused: a failure found before the tool runs is on its way.
    enum class Step { Idle, Refused, Help, Verify };

    void runTool(Step next, const QStringList& arguments);
    void toolFinished(int exitCode, QProcess::ExitStatus status);
    void toolFailedToStart(QProcess::ProcessError problem);
    void toolTimedOut();
    // The tool's help is read: the check itself, with the options this version knows.
    void runCheck(const QByteArray& help);
    void finish(bool verified, const QString& failure = QString());
    // A failure found before the tool runs, reported from the event loop as every other.
    void failLater(const QString& failure);

    QString caFile;
    QString signerSha256;
    QString tool;
    QString error;
    QStringList checkArguments;
    QProcess process;
    QTimer timeout;
    Step step = Step::Idle;
    bool stopped = false;
    bool timedOut = false;
};

} // namespace base_upgrade
