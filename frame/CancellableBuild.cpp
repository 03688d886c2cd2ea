/*
 * Lets a long loop on the GUI thread process events now and then and learn whether the user
 * cancelled.
 */
#include "frame/CancellableBuild.h"

#include "frame/FormFrame.h"

#include <QCoreApplication>

namespace talvix {

namespace {

const int kEventsEveryMs = 100;

} // namespace

CancellableBuild::CancellableBuild(FormFrame* form)
{
    connect(form, &FormFrame::cancel, this, [this] { stopped = true; });
    start();
}

void CancellableBuild::start()
{
    stopped = false;
    sinceEvents.start();
}

bool CancellableBuild::keepGoing() const
{
    // The cancel signal arrives inside processEvents, so the flag is read again for the result.
    if (!stopped && sinceEvents.elapsed() >= kEventsEveryMs) {
        QCoreApplication::processEvents();
        sinceEvents.restart();
    }
    return !stopped;
}

} // namespace talvix
