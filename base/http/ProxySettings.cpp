/*
 * Translates a ProxySettings value into the client's setProxy call.
 */
#include "http/ProxySettings.h"

#include "http/HttpClient.h"

namespace vexa {

namespace {

const QLatin1String socks5Type("socks5");

} // namespace

void applyProxy(HttpClient *client, const ProxySettings &proxy)
{
    // The comparison is case-sensitive: exactly "socks5" gives 1, any other text 0.
    client->setProxy(proxy.use, proxy.host, proxy.port, proxy.type == socks5Type ? 1 : 0,
                     proxy.auth ? proxy.login : QString(), proxy.auth ? proxy.password : QString());
}

} // namespace vexa
