#pragma once

#include <QString>

#include <memory>

namespace base_upgrade {

// Checks a downloaded installer's code signature before it is started. Every platform has
// its own standard check; the module asks for the one of this platform.
class InstallerVerifier
{
public:
    virtual ~InstallerVerifier() = default;

    // True only when the file is signed, its signature is intact and the signing
    // certificate is the maker's; otherwise false with the reason in lastError().
    virtual bool verify(const QString& path) = 0;
    virtual QString lastError() const = 0;

    // This platform's check, accepting the signer whose certificate has the SHA-256 digest
    // signerSha256 (hexadecimal) under a chain ending in caFile.
    static std::unique_ptr<InstallerVerifier> create(const QString& caFile, const QString& signerSha256);
};

} // namespace base_upgrade
