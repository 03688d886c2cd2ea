#pragma once

namespace base_session {
class Interface;
}

namespace vexa {

class HttpClient;

// The proxy of the session's profile (type, address, port and, when the profile asks for
// it, login and password) for the client's next requests.
void applyProfileProxy(HttpClient* client, const base_session::Interface& session);

} // namespace vexa
