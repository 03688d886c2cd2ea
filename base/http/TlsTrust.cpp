/*
 * Adds the CA certificates of the file named by the environment to Qt's default TLS configuration,
 * at most once per loaded copy of this code.
 */
#include "http/TlsTrust.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

#include <mutex>

namespace vexa {

const char *const certificateFileVariable = "SSL_CERT_FILE";

namespace {

void trustCertificateFile()
{
    const QString file = qEnvironmentVariable(certificateFileVariable);
    if (file.isEmpty())
        return;
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(file);
    if (certificates.isEmpty()) {
        qWarning("%s: no certificates in %s", certificateFileVariable, qUtf8Printable(file));
        return;
    }
    // Works on a copy of the default configuration, which takes effect only when it is set back
    // below.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    const QList<QSslCertificate> trusted = configuration.caCertificates();
    QList<QSslCertificate> added;
    for (const QSslCertificate &certificate : certificates) {
        if (!trusted.contains(certificate))
            added.append(certificate);
    }
    if (added.isEmpty())
        return;
    configuration.addCaCertificates(added);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

} // namespace

void trustCertificateFileFor(const QUrl &url, bool followsRedirects)
{
    // Returning before call_once leaves the flag unused, so a plain http request does not keep a
    // later https one from loading the file.
    if (!followsRedirects && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return;
    static std::once_flag once;
    std::call_once(once, trustCertificateFile);
}

} // namespace vexa
