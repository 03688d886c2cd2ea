#pragma once

#include <QDateTime>

namespace talvix {

// The current date and time as the views see it. Every plug-in carries its own copy of the
// frame, so the setting lives on the application object, which they all share: a test sets
// it once and every loaded plug-in reads the same moment.
class Clock
{
public:
    // The set moment, or the system's local time when none is set.
    static QDateTime now();
    static QDate today() { return now().date(); }
    // Fixes the moment (an invalid one goes back to the system's time).
    static void set(const QDateTime& moment);
};

} // namespace talvix
