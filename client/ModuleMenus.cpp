/*
 * Fills the form's menus and tool bar for one user and empties them again. Fixed commands are
 * forwarded as this class's own signals, while module entries call one slot of the main window and
 * carry the module's name as a property. Entries are appended in call order, so the leading
 * commands come first, then the modules, then the trailing commands. hideEmpty belongs after
 * these, and removeAll before the next build.
 */
#include "ModuleMenus.h"

#include "ClientConstants.h"
#include "ui_MainWindow.h"

#include "iface/ModuleInterface.h"

#include <QMenu>

// The slot's text must be in the form the SLOT macro gives, as it goes unchanged into a
// string-based connect.
ModuleMenus::ModuleMenus(Ui::MainWindow* form, QWidget* mainWindow, const char* moduleSlot)
    : QObject(mainWindow)
    , ui(form)
    , window(mainWindow)
    , chooseSlot(moduleSlot)
{
}

void ModuleMenus::addLeadingCommands(bool loggedIn, bool canCheckUpdates)
{
    addCommand(ui->menu_Edit, tr("Settings") + QLatin1String("..."), QStringLiteral(":png/32/settings.png"),
               &ModuleMenus::settingsRequested, QStringLiteral("menuAction_Settings"));
    if (loggedIn) {
        addCommand(ui->menu_File, tr("Logout"), QStringLiteral(":png/32/exit.png"), &ModuleMenus::logoutRequested,
                   QStringLiteral("menuAction_LogOut"));
        addCommand(ui->menu_Operations, tr("Home page"), QStringLiteral(":png/32/home.png"),
                   &ModuleMenus::homeRequested, QStringLiteral("menuAction_Home"));
        // The same signal as the menu entry, under an object name of its own so that the two can
        // be told apart.
        addCommand(ui->mainToolBar, tr("Home page"), QStringLiteral(":png/32/home.png"), &ModuleMenus::homeRequested,
                   QStringLiteral("toolBarAction_Home"));
    }
    addCommand(ui->menu_Help, tr("User manual"), QStringLiteral(":png/32/manual.png"), &ModuleMenus::helpRequested,
               QStringLiteral("menuAction_Help"));
    addCommand(ui->menu_Help, tr("About..."), QStringLiteral(":png/32/info.png"), &ModuleMenus::aboutRequested,
               QStringLiteral("menuAction_About"));
    if (canCheckUpdates)
        addCommand(ui->menu_Help, tr("Check for updates..."), QStringLiteral(":png/32/check-update.png"),
                   &ModuleMenus::updateCheckRequested, QStringLiteral("menuAction_CheckUpd"));
}

// Called after the modules are added, so that Logout stands behind their buttons on the tool bar.
// Exit is there for logged-out users too.
void ModuleMenus::addTrailingCommands(bool loggedIn)
{
    if (loggedIn)
        addCommand(ui->mainToolBar, tr("Logout"), QStringLiteral(":png/32/exit.png"), &ModuleMenus::logoutRequested,
                   QStringLiteral("toolBarAction_LogOut"));
    addCommand(ui->menu_File, tr("Exit"), QStringLiteral(":png/32/close.png"), &ModuleMenus::exitRequested,
               QStringLiteral("menuAction_Exit"));
}

// The target becomes the action's parent as well as its place; removeAll relies on this to know
// which actions it may delete.
QAction* ModuleMenus::addEntry(QWidget* target, const QString& text, const QString& icon, const QString& objectName)
{
    auto* action = new QAction(QIcon(icon), text, target);
    action->setObjectName(objectName);
    target->addAction(action);
    return action;
}

// Connects signal to signal: request is one of this class's signals, and the checked flag of
// triggered is dropped.
void ModuleMenus::addCommand(QWidget* target, const QString& text, const QString& icon, void (ModuleMenus::*request)(),
                             const QString& objectName)
{
    connect(addEntry(target, text, icon, objectName), &QAction::triggered, this, request);
}

// A module may get a menu entry, a button, both or neither. Index 3 with both gives modAct_3 and
// modBarBtn_3.
void ModuleMenus::addModule(module::Interface* module, int index)
{
    const QString number = QString::number(index);
    if (module->showInMenu())
        addModuleEntry(module, groupMenu(module->group()), QStringLiteral("modAct_") + number);
    if (module->showOnToolBar())
        addModuleEntry(module, ui->mainToolBar, QStringLiteral("modBarBtn_") + number);
}

void ModuleMenus::addModuleEntry(module::Interface* module, QWidget* target, const QString& objectName)
{
    const QString icon = QStringLiteral(":/png/32/") + module->icon() + QLatin1String(".png");
    QAction* action = addEntry(target, module->title(), icon, objectName);
    // One slot serves all module entries, so the name on the action is what tells them apart.
    action->setProperty(client::kModuleProperty, module->name());
    connect(action, SIGNAL(triggered()), window, chooseSlot);
}

// Compares titles exactly, the fixed menus included, so a group titled like one of them lands
// there. Other groups get a new menu in front of Help, which stays last.
QMenu* ModuleMenus::groupMenu(const QString& group)
{
    const QList<QMenu*> menus = ui->menuBar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    for (QMenu* menu : menus) {
        if (menu->title() == group)
            return menu;
    }
    auto* menu = new QMenu(group, ui->menuBar);
    ui->menuBar->insertMenu(ui->menu_Help->menuAction(), menu);
    return menu;
}

void ModuleMenus::removeAll()
{
    const QList<QMenu*> menus = ui->menuBar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    const QList<QMenu*> fixedMenus{ui->menu_File, ui->menu_Edit, ui->menu_Operations, ui->menu_Help};
    for (QMenu* menu : menus) {
        menu->clear();
        if (fixedMenus.contains(menu))
            continue;
        // A group menu is made anew for the modules the next listing holds.
        ui->menuBar->removeAction(menu->menuAction());
        // Deletion waits for the event loop. Without detaching the menu first, groupMenu could
        // still find it by title and put new entries into a menu about to vanish.
        menu->setParent(nullptr);
        menu->deleteLater();
    }
    const QList<QAction*> barActions = ui->mainToolBar->actions();
    for (QAction* action : barActions) {
        ui->mainToolBar->removeAction(action);
        // An action owned elsewhere is only taken off the bar; deleting it would pull it from
        // under its owner.
        if (action->parent() == ui->mainToolBar)
            delete action;
    }
}

// Sets visibility both ways, so a menu hidden for one user returns once it has entries for the
// next.
void ModuleMenus::hideEmpty()
{
    for (QMenu* menu : ui->menuBar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        menu->menuAction()->setVisible(!menu->actions().isEmpty());
}
