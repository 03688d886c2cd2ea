#pragma once

#include <QString>

namespace vexa {

class HttpClient;

// The proxy of a profile's talvix.cfg as the client's session and the scheduler read it.
struct ProxySettings
{
    bool use = false;
    QString host;
    quint16 port = 0;
    // "http" or "socks5".
    QString type;
    // Login and password are sent only when auth is set.
    bool auth = false;
    QString login;
    QString password;
};

// Hands the proxy to the client for its next requests.
void applyProxy(HttpClient *client, const ProxySettings &proxy);

} // namespace vexa
