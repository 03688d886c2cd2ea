/*
 * Joins a session's busy signals to the client's busy window, so a form under test is blocked and
 * released as requests start and end. A cancel can be armed in advance and is then clicked from
 * the event loop.
 */
#include "testkit/BusyPages.h"

#include "client/BusyWindow.h"
#include "client/DialogSplash.h"
#include "testkit/PluginHost.h"

#include <QTimer>
#include <QToolButton>

namespace talvix {
namespace test {

BusyPages::BusyPages(PluginHost* host)
    : window(host->window())
    , pages(host->window())
    , busy(new BusyWindow(host->window(), &statusBar, {&pages}))
{
    QObject* session = host->sessionObject();
    // The session is known only as a QObject, so the signals are connected by name at run time.
    connect(session, SIGNAL(showBusy(QString)), this, SLOT(onShowBusy(QString)));
    connect(session, SIGNAL(hideBusy()), this, SLOT(onHideBusy()));
    connect(busy.get(), &BusyWindow::cancel, this, &BusyPages::cancel);
}

// Defined here because destroying the unique_ptr needs the full BusyWindow type.
BusyPages::~BusyPages() = default;

QWidget* BusyPages::place(QWidget* form)
{
    if (form)
        form->setParent(&pages);
    return form;
}

void BusyPages::cancelWhenShown()
{
    cancelPending = true;
}

void BusyPages::onShowBusy(const QString& text)
{
    busy->show(text);
    if (!cancelPending)
        return;
    // Cleared before the click, so one request cancels one busy text only.
    cancelPending = false;
    // The busy window has handled its events while showing; the click comes with the next ones.
    QTimer::singleShot(0, this, [this] {
        auto* dialog = window->findChild<DialogSplash*>(QString(), Qt::FindDirectChildrenOnly);
        if (auto* button = dialog ? dialog->findChild<QToolButton*>(QStringLiteral("toolButton_Cancel")) : nullptr)
            button->click();
    });
}

void BusyPages::onHideBusy()
{
    busy->hide();
}

} // namespace test
} // namespace talvix
