#pragma once

#include <QElapsedTimer>
#include <QObject>

namespace talvix {

class FormFrame;

// A long build on the GUI thread (a report of thousands of meters, a readings table of a
// year by day) that the user may stop from the busy window. keepGoing() is asked once per
// row: every tenth of a second it lets the event loop run, so that the busy window stays
// painted and its cancel button is heard; once the Form's cancel() has come it answers false
// for good.
class CancellableBuild : public QObject
{
    Q_OBJECT

public:
    // Started: cancels from now on stop it.
    explicit CancellableBuild(FormFrame* form);

    // Starts again for the next build of a Form that keeps it.
    void start();
    bool keepGoing() const;
    bool cancelled() const { return stopped; }

private:
    // Letting the event loop run changes nothing the build sees but this timer.
    mutable QElapsedTimer sinceEvents;
    bool stopped = false;
};

} // namespace talvix
