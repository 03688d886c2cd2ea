#pragma once

#include <QObject>
#include <QStatusBar>
#include <QWidget>

#include <memory>

class BusyWindow;

namespace talvix {
namespace test {

class PluginHost;

// The client's pages around a module Form under test: a page of the host's window that
// the client's own busy window blocks while the session is busy, as the main window
// blocks its pages. A Form placed on it sees its controls disabled under a busy text
// just as it does in the client. Made after the host has its session; the host outlives it.
class BusyPages : public QObject
{
    Q_OBJECT

public:
    explicit BusyPages(PluginHost* host);
    ~BusyPages() override;

    // Puts the form onto the page and returns it; the caller still owns it.
    QWidget* place(QWidget* form);
    QWidget* page() { return &pages; }
    // Clicks the busy window's cancel button as soon as the next busy text is up and
    // the work under it goes on, as a user does while a request is under way.
    void cancelWhenShown();

signals:
    // The busy window's cancel button was clicked.
    void cancel();

private slots:
    void onShowBusy(const QString& text);
    void onHideBusy();

private:
    QWidget* window;
    QWidget pages;
    QStatusBar statusBar;
    std::unique_ptr<BusyWindow> busy;
    bool cancelPending = false;
};

} // namespace test
} // namespace talvix
