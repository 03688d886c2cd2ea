/*
 * Ties the session's busy text to a scope; the session pointer doubles as the "still shown" flag,
 * cleared by the first hide().
 */
#include "frame/BusyGuard.h"

#include "iface/BaseSessionInterface.h"

namespace talvix {

BusyGuard::BusyGuard(base_session::Interface* busySession, const QString& text)
    : session(busySession)
{
    session->showBusy(text);
}

BusyGuard::~BusyGuard()
{
    hide();
}

void BusyGuard::hide()
{
    if (!session)
        return;
    session->hideBusy();
    session = nullptr;
}

} // namespace talvix
