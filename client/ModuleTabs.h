#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QJsonObject;
class QWidget;

namespace Ui {
class MainWindow;
}
namespace base_session {
class Interface;
}
namespace module {
class Interface;
}

// The opened modules: a tab of the main page for each, after the home tab that never
// closes, or a window of its own. The widgets are the window's children and go when
// closed; for the next user none of them stays.
class ModuleTabs : public QObject
{
    Q_OBJECT

public:
    ModuleTabs(Ui::MainWindow* ui, QWidget* window);

    // The main page with the home tab.
    void showHome();
    // Opens the module as its type asks: in a tab (only with a session, whose setting
    // may keep a module to one tab), in a window, or as a box about the module.
    void open(module::Interface* module, const QJsonObject& parameters, base_session::Interface* session);
    // False when the tab's widget refuses to close.
    bool closeTab(int index);
    bool closeAll();
    // What refused to close goes all the same.
    void discardAll();

signals:
    void hideBusy();

private:
    // With reuse the module's tab when one is open, else a new tab with the module's
    // widget; either becomes the current one.
    void openTab(module::Interface* module, const QJsonObject& parameters, bool reuse);
    void openWindow(module::Interface* module, const QJsonObject& parameters);
    void showInformation(module::Interface* module);
    int findTab(const QString& name) const;

    Ui::MainWindow* ui;
    QWidget* window;
    QList<QPointer<QWidget>> windows;
};
