/*
 * Drives an external tool through two runs and turns the outcome into one finished() signal.
 * start() tests the settings and runs the tool for its help; toolFinished() then starts the real
 * check or reports a failure. The member step says what is under way, while stopped and timedOut
 * record why a process was killed, so that its end is read correctly. Every outcome passes through
 * finish().
 */
#include "OsslsigncodeVerifier.h"

#include "util/FileUtils.h"

#include <QRegularExpression>

namespace base_upgrade {

namespace {

// The check reads the whole installer; a larger one than this can not take longer.
const int kVerifyTimeoutMs = 120000;
const char kPinPrefix[] = "sha256:";
const char kIgnoreCdpOption[] = "-ignore-cdp";

// Exactly 64 hexadecimal digits, the 32 bytes of a SHA-256 digest; an empty or shortened setting
// is refused before the tool runs.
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

OsslsigncodeVerifier::OsslsigncodeVerifier(const QString& caFile, const QString& signerSha256, const QString& tool,
                                           QObject* parent)
    : InstallerVerifier(parent)
    , caFile(caFile)
    , signerSha256(signerSha256.trimmed())
    , tool(tool)
{
    // Error output is merged in, so one readAll() yields both the help text searched by runCheck()
    // and the message kept for lastError().
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Queued: the next step starts the process again, which is not done inside its signal.
    connect(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &OsslsigncodeVerifier::toolFinished, Qt::QueuedConnection);
    connect(&process, &QProcess::errorOccurred, this, &OsslsigncodeVerifier::toolFailedToStart, Qt::QueuedConnection);
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, this, &OsslsigncodeVerifier::toolTimedOut);
}

void OsslsigncodeVerifier::start(const QString& path)
{
    error.clear();
    stopped = false;
    if (!isSha256Hex(signerSha256)) {
        failLater(QStringLiteral("no valid signer digest is set"));
        return;
    }
    if (!vexa::fileExists(caFile)) {
        failLater(QStringLiteral("CA file not found: ") + caFile);
        return;
    }
    // Prepared now but used only after the help run. The arguments go to the tool as a list,
    // without a shell, so a path with spaces stays one argument.
    checkArguments = QStringList{QStringLiteral("verify"),
                                 QStringLiteral("-in"),
                                 path,
                                 QStringLiteral("-CAfile"),
                                 caFile,
                                 QStringLiteral("-require-leaf-hash"),
                                 QLatin1String(kPinPrefix) + signerSha256};
    runTool(Step::Help, {QStringLiteral("--help")});
}

// Only marks the check as stopped and kills a running tool; the signal comes later from
// toolFinished(). If the tool has already ended but its queued signal is still waiting, the mark
// alone turns the result into a failure. In step Refused the pending failure is reported anyway.
void OsslsigncodeVerifier::stop()
{
    if (step == Step::Idle)
        return;
    stopped = true;
    if (process.state() != QProcess::NotRunning)
        process.kill();
}

// The time limit is set anew for each run, so help and check together may take up to twice
// kVerifyTimeoutMs.
void OsslsigncodeVerifier::runTool(Step next, const QStringList& arguments)
{
    step = next;
    timedOut = false;
    timeout.start(kVerifyTimeoutMs);
    process.start(tool, arguments);
}

void OsslsigncodeVerifier::toolFinished(int exitCode, QProcess::ExitStatus status)
{
    timeout.stop();
    const QByteArray output = process.readAll();
    // Tested before the exit status: a killed process also ends abnormally, and its output would
    // not tell why.
    if (stopped) {
        finish(false, tool + QStringLiteral(": stopped"));
    } else if (timedOut) {
        finish(false, tool + QStringLiteral(": no answer"));
    } else if (status != QProcess::NormalExit || exitCode != 0) {
        finish(false, QString::fromLocal8Bit(output).trimmed());
    } else if (step == Step::Help) {
        runCheck(output);
    } else {
        finish(true);
    }
}

// A tool that could not be started sends no finished() of its own, so this failure has to be
// reported here.
void OsslsigncodeVerifier::toolFailedToStart(QProcess::ProcessError problem)
{
    // Every other error ends in finished() as well.
    if (problem != QProcess::FailedToStart || step == Step::Idle)
        return;
    timeout.stop();
    finish(false, tool + QStringLiteral(": ") + process.errorString());
}

// Reports nothing itself: the kill makes the process finish, and toolFinished() sees the flag.
void OsslsigncodeVerifier::toolTimedOut()
{
    timedOut = true;
    process.kill();
}

void OsslsigncodeVerifier::runCheck(const QByteArray& help)
{
    // The check stays offline: versions that fetch the certificates' CRL distribution
    // points know the option that turns it off; older ones (Debian 12's 2.5) fetch none
    // and refuse the option.
    QStringList arguments = checkArguments;
    if (help.contains(kIgnoreCdpOption))
        arguments << QLatin1String(kIgnoreCdpOption);
    runTool(Step::Verify, arguments);
}

// The state is reset and the error set before the signal, because the receiver reads lastError()
// inside it and may start a new check.
void OsslsigncodeVerifier::finish(bool verified, const QString& failure)
{
    step = Step::Idle;
    stopped = false;
    error = verified ? QString() : failure;
    emit finished(verified);
}

void OsslsigncodeVerifier::failLater(const QString& failure)
{
    // A step other than Idle, so stop() counts the check as under way until the timer fires. With
    // this as the timer's context, nothing is called once the verifier is destroyed.
    step = Step::Refused;
    QTimer::singleShot(0, this, [this, failure]() { finish(false, failure); });
}

} // namespace base_upgrade
