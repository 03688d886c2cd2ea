#pragma once

#include <QString>

// The maker's code signing as tests need it: a CA with two signing certificates made by
// openssl ("maker", the pinned one, and "other"), a small Windows executable built by the
// mingw-w64 cross compiler and signed by osslsigncode.
class TestSigning
{
public:
    // Makes everything in dir; false with the reason in error().
    bool prepare(const QString& dir);

    QString caFile() const;
    // The SHA-256 digest (hexadecimal) of a signer's certificate.
    QString signerSha256(const QString& signer) const;
    // The unsigned executable.
    QString unsignedFile() const;
    // Signs the unsigned executable as the signer into output; false with error().
    bool sign(const QString& signer, const QString& output);
    QString error() const { return lastError; }

private:
    bool run(const QString& program, const QStringList& arguments);
    bool makeSigner(const QString& signer);
    QString path(const QString& name) const;

    QString folder;
    QString lastError;
};
