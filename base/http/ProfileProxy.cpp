#include "http/ProfileProxy.h"

#include "http/HttpClient.h"
#include "iface/BaseSessionInterface.h"

namespace vexa {

namespace {

const char kProxySocks5[] = "socks5";

} // namespace

void applyProfileProxy(HttpClient* client, const base_session::Interface& session)
{
    const bool auth = session.proxyAuth();
    client->setProxy(session.useProxy(), session.proxyAddress(), session.proxyPort(),
                     session.proxyType() == QLatin1String(kProxySocks5) ? 1 : 0,
                     auth ? session.proxyLogin() : QString(), auth ? session.proxyPassword() : QString());
}

} // namespace vexa
