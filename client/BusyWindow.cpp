/*
 * The dialog's own visibility serves as the busy flag, so the first show starts a busy period and
 * later ones only replace its text. The start time is taken once per period, and both the owner's
 * answer to tick and the final hide work out the elapsed seconds from it.
 */
#include "BusyWindow.h"

#include "DialogSplash.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStatusBar>

namespace {

const int kTickMs = 1000;

} // namespace

BusyWindow::BusyWindow(QWidget* window, QStatusBar* bar, const QList<QWidget*>& blockedParts)
    : QObject(window)
    , dialog(new DialogSplash(window))
    , statusBar(bar)
    , blocked(blockedParts)
{
    connect(dialog, &DialogSplash::cancel, this, &BusyWindow::cancel);
    connect(&timer, &QTimer::timeout, this, &BusyWindow::tick);
    timer.setSingleShot(false);
}

BusyWindow::~BusyWindow()
{
    delete dialog;
}

void BusyWindow::show(const QString& text)
{
    if (dialog->isVisible()) {
        dialog->setStatusText(text);
    } else {
        setBlocked(true);
        dialog->showStatus(text);
        start = QDateTime::currentSecsSinceEpoch();
        showElapsed();
        timer.start(kTickMs);
    }
    // A caller that goes straight on with blocking work would otherwise leave the dialog
    // unpainted.
    QCoreApplication::processEvents();
}

void BusyWindow::hide()
{
    // A hide with no show before it finds the timer stopped and leaves the status bar's message
    // alone.
    if (timer.isActive()) {
        timer.stop();
        showElapsed();
    }
    setBlocked(false);
    dialog->hideStatus();
    QCoreApplication::processEvents();
}

void BusyWindow::showElapsed()
{
    statusBar->showMessage(tr("Operation time: %1 sec.").arg(QDateTime::currentSecsSinceEpoch() - start));
}

void BusyWindow::setBlocked(bool block)
{
    for (QWidget* part : qAsConst(blocked))
        part->setEnabled(!block);
}
