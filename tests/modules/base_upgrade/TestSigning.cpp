/*
 * Builds the certificates and executables for signing tests by running openssl, a cross compiler
 * and osslsigncode as child processes. prepare() has to succeed first: it sets the folder that
 * path() puts in front of file names and writes the CA, both signers and the unsigned executable
 * that the other methods read. Its steps are chained, so the first failure ends it and leaves the
 * reason in lastError. After that sign() can be called repeatedly, each time starting from the
 * same unsigned file.
 */
#include "TestSigning.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>

namespace {

// Applies to one tool run; prepare() makes six of them, so it can take longer in total.
const int kToolTimeoutMs = 60000;
const char kProgramSource[] = "int main(void) { return 0; }\n";
const char kSignerExtensions[] = "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                                 "extendedKeyUsage=codeSigning\n";

} // namespace

bool TestSigning::prepare(const QString& dir)
{
    folder = dir + QLatin1Char('/');
    if (!run(QStringLiteral("openssl"),
             {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
              QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
              QStringLiteral("/CN=Talvix Test Signing CA"), QStringLiteral("-addext"),
              QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
              QStringLiteral("keyUsage=critical,keyCertSign,cRLSign"), QStringLiteral("-keyout"),
              path(QStringLiteral("ca.key")), QStringLiteral("-out"), caFile()}))
        return false;
    QFile extensions(path(QStringLiteral("signer.ext")));
    QFile source(path(QStringLiteral("setup.c")));
    if (!extensions.open(QIODevice::WriteOnly) || extensions.write(kSignerExtensions) < 0
        || !source.open(QIODevice::WriteOnly) || source.write(kProgramSource) < 0) {
        lastError = QStringLiteral("cannot write into ") + folder;
        return false;
    }
    // The tools read both files from disk in processes of their own, so the buffered bytes must be
    // flushed before the first of them starts.
    extensions.close();
    source.close();
    return makeSigner(QStringLiteral("maker")) && makeSigner(QStringLiteral("other"))
           && run(QStringLiteral("x86_64-w64-mingw32-gcc"), {QStringLiteral("-Os"), QStringLiteral("-s"),
                                                             QStringLiteral("-o"), unsignedFile(), source.fileName()});
}

bool TestSigning::makeSigner(const QString& signer)
{
    // The signer's name serves as the certificate's CN and as the base name of its key, request
    // and certificate, which is how sign() and signerSha256() find them again.
    return run(QStringLiteral("openssl"),
               {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                QStringLiteral("-subj"), QStringLiteral("/CN=") + signer, QStringLiteral("-keyout"),
                path(signer + QStringLiteral(".key")), QStringLiteral("-out"), path(signer + QStringLiteral(".csr"))})
           && run(QStringLiteral("openssl"),
                  {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                   path(signer + QStringLiteral(".csr")), QStringLiteral("-CA"), caFile(), QStringLiteral("-CAkey"),
                   path(QStringLiteral("ca.key")), QStringLiteral("-CAcreateserial"), QStringLiteral("-days"),
                   QStringLiteral("30"), QStringLiteral("-extfile"), path(QStringLiteral("signer.ext")),
                   QStringLiteral("-out"), path(signer + QStringLiteral(".pem"))});
}

QString TestSigning::caFile() const
{
    return path(QStringLiteral("ca.pem"));
}

QString TestSigning::signerSha256(const QString& signer) const
{
    // fromPath() gives an empty list for a missing or unreadable file, which callers see as an
    // empty digest.
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(path(signer + QStringLiteral(".pem")));
    return certificates.isEmpty()
               ? QString()
               : QString::fromLatin1(certificates.first().digest(QCryptographicHash::Sha256).toHex());
}

QString TestSigning::unsignedFile() const
{
    return path(QStringLiteral("setup.exe"));
}

bool TestSigning::sign(const QString& signer, const QString& output)
{
    // Without this, a file left by an earlier call could pass for the result of a failed one.
    QFile::remove(output);
    return run(QStringLiteral("osslsigncode"),
               {QStringLiteral("sign"), QStringLiteral("-certs"), path(signer + QStringLiteral(".pem")),
                QStringLiteral("-key"), path(signer + QStringLiteral(".key")), QStringLiteral("-h"),
                QStringLiteral("sha256"), QStringLiteral("-in"), unsignedFile(), QStringLiteral("-out"), output});
}

bool TestSigning::run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Tools write their complaints to stderr; merging lets readAll() below put them into
    // lastError.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // On a timeout the tool is still running; the QProcess destructor kills it on return.
    if (!process.waitForStarted() || !process.waitForFinished(kToolTimeoutMs)) {
        lastError = program + QStringLiteral(": ") + process.errorString();
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        lastError = program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return true;
}

QString TestSigning::path(const QString& name) const
{
    return folder + name;
}
