#pragma once

#include <QObject>

class QAction;
class QMenu;
class QWidget;

namespace Ui {
class MainWindow;
}
namespace module {
class Interface;
}

// The menu bar and the tool bar: the program's own commands and an entry for each
// listed module, in a menu of the module's group, all made anew for each user.
class ModuleMenus : public QObject
{
    Q_OBJECT

public:
    // A module's entry, triggered, calls the window's chooseSlot (a SLOT()), which finds
    // the module by the entry's module property.
    ModuleMenus(Ui::MainWindow* ui, QWidget* window, const char* chooseSlot);

    // The commands that come before the modules' entries, then those that come after.
    void addLeadingCommands(bool loggedIn, bool canCheckUpdates);
    void addTrailingCommands(bool loggedIn);
    void addModule(module::Interface* module, int index);
    // Empties the fixed menus and takes the groups' menus and every tool bar entry away.
    void removeAll();
    // A menu with nothing the user may open is not shown (after logout, or for an
    // account that may open none of a group's modules).
    void hideEmpty();

signals:
    void settingsRequested();
    void logoutRequested();
    void homeRequested();
    void helpRequested();
    void aboutRequested();
    void updateCheckRequested();
    void exitRequested();

private:
    QAction* addEntry(QWidget* target, const QString& text, const QString& icon, const QString& objectName);
    void addCommand(QWidget* target, const QString& text, const QString& icon, void (ModuleMenus::*request)(),
                    const QString& objectName);
    void addModuleEntry(module::Interface* module, QWidget* target, const QString& objectName);
    QMenu* groupMenu(const QString& group);

    Ui::MainWindow* ui;
    QWidget* window;
    const char* chooseSlot;
};
