#pragma once

#include <QString>

namespace base_session {
class Interface;
}

namespace talvix {

// The busy text of the session module for one scope: shown on construction, hidden by
// hide() or at the end of the scope, whichever comes first, and never hidden twice.
// No message box stands behind the busy window: a box shown inside the scope comes after
// hide().
class BusyGuard
{
public:
    BusyGuard(base_session::Interface* session, const QString& text);
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

    void hide();

private:
    base_session::Interface* session;
};

} // namespace talvix
