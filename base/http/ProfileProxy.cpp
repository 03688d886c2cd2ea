/*
 * Copies the session's proxy settings into a ProxySettings value and leaves it to applyProxy to
 * decide what the client receives, including whether the credentials go along.
 */
#include "http/ProfileProxy.h"

#include "http/ProxySettings.h"
#include "iface/BaseSessionInterface.h"

namespace vexa {

void applyProfileProxy(HttpClient* client, const base_session::Interface& session)
{
    ProxySettings proxy;
    proxy.use = session.useProxy();
    proxy.host = session.proxyAddress();
    proxy.port = session.proxyPort();
    proxy.type = session.proxyType();
    proxy.auth = session.proxyAuth();
    proxy.login = session.proxyLogin();
    proxy.password = session.proxyPassword();
    applyProxy(client, proxy);
}

} // namespace vexa
