#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace base_upgrade {

// Checks a downloaded installer's code signature before it is started. Every platform has
// its own standard check; the module asks for the one of this platform. A check of a large
// installer takes a while, so it runs without blocking: start() returns at once and
// finished() follows on the event loop.
class InstallerVerifier : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts the check of the file; finished() follows exactly once, also when it cannot
    // start.
    virtual void start(const QString& path) = 0;
    // Ends a check under way; finished(false) follows.
    virtual void stop() = 0;
    // Why the last check failed; empty after one that passed.
    virtual QString lastError() const = 0;

    // This platform's check, accepting the signer whose certificate has the SHA-256 digest
    // signerSha256 (hexadecimal) under a chain ending in caFile.
    static std::unique_ptr<InstallerVerifier> create(const QString& caFile, const QString& signerSha256);

signals:
    // True only when the file is signed, its signature is intact and the signing
    // certificate is the maker's.
    void finished(bool verified);
};

} // namespace base_upgrade
