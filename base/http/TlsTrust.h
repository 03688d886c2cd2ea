#pragma once

class QUrl;

namespace vexa {

// The environment variable that names a file of CA certificates to trust, as OpenSSL
// programs read it.
extern const char *const certificateFileVariable;

// Before a request to the address: when it goes over TLS (an https address, or any
// address of a request that follows redirects, which may lead to one) and
// SSL_CERT_FILE names a file, that file's CA certificates become trusted for every
// later TLS connection of the program. Reading them loads the TLS library, a good part
// of the client's start, so it waits for the first connection that needs it; it is done
// once, and certificates already trusted are not added again (each plug-in carries its
// own copy of this library, while the trusted set is the program's one).
void trustCertificateFileFor(const QUrl &url, bool followsRedirects = false);

} // namespace vexa
