/*
 * Opens modules on the main window and gets rid of them again. open branches on the module's type:
 * a tab, a separate window or an information box. Tab and window widgets carry the module's name
 * in a property, and findTab reads it to bring an open tab back instead of creating a second. Tab
 * 0 is the home tab, so the loops that search or close tabs leave it alone. Separate windows are
 * remembered in a list that discardAll empties.
 */
#include "ModuleTabs.h"

#include "ClientConstants.h"
#include "ui_MainWindow.h"

#include "gui/GuiHelpers.h"
#include "iface/BaseSessionInterface.h"
#include "iface/ModuleInterface.h"

#include <QJsonObject>
#include <QTabBar>

ModuleTabs::ModuleTabs(Ui::MainWindow* form, QWidget* mainWindow)
    : QObject(mainWindow)
    , ui(form)
    , window(mainWindow)
{
    // The home tab is never closed, so it shows no close button either.
    ui->tabWidget->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    ui->tabWidget->tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);
}

void ModuleTabs::showHome()
{
    ui->tabWidget->setCurrentWidget(ui->tab_Home);
    ui->stackedWidget->setCurrentWidget(ui->page_Main);
}

void ModuleTabs::open(module::Interface* module, const QJsonObject& parameters, base_session::Interface* session)
{
    switch (module->type()) {
    case 1:
        // Without a session no tab opens. An open tab is reused for a single-instance module, and
        // for a menu module while the session asks for one tab.
        if (session)
            openTab(module, parameters, module->singleInstance() || (module->showInMenu() && session->oneTab()));
        emit hideBusy();
        break;
    case 2:
        openWindow(module, parameters);
        break;
    case 0:
        showInformation(module);
        break;
    default:
        emit hideBusy();
        vexa::showError(tr("Unknown module type"), window);
        break;
    }
}

void ModuleTabs::openTab(module::Interface* module, const QJsonObject& parameters, bool reuse)
{
    const QString name = module->name();
    const int open = reuse ? findTab(name) : -1;
    // findTab starts after the home tab, so a match is at least 1, and -1 means a new tab is
    // needed.
    if (open > 0) {
        ui->tabWidget->setCurrentIndex(open);
        return;
    }
    QWidget* widget = module->createWidget(window, parameters);
    if (!widget)
        return;
    widget->setAttribute(Qt::WA_DeleteOnClose);
    widget->setProperty(client::kModuleProperty, name);
    const int index = ui->tabWidget->addTab(widget, widget->windowIcon(), widget->windowTitle());
    ui->stackedWidget->setCurrentWidget(ui->page_Main);
    ui->tabWidget->setCurrentIndex(index);
}

void ModuleTabs::openWindow(module::Interface* module, const QJsonObject& parameters)
{
    if (QWidget* widget = module->createWidget(window, parameters)) {
        if (module->isModal())
            widget->setWindowModality(Qt::WindowModal);
        widget->setAttribute(Qt::WA_DeleteOnClose);
        widget->setProperty(client::kModuleProperty, module->name());
        // The window is deleted when it closes; its QPointer here then turns null, and the entry
        // stays until discardAll.
        windows.append(widget);
        emit hideBusy();
        widget->show();
    }
    emit hideBusy();
}

void ModuleTabs::showInformation(module::Interface* module)
{
    const QString text = tr("Module %1 information").arg(module->name()) + QLatin1Char('\n') + tr("Author")
                         + QLatin1String(": ") + module->author() + QLatin1Char('\n') + tr("Version")
                         + QLatin1String(": ") + module->version() + QLatin1Char('\n') + tr("Description")
                         + QLatin1String(": ") + module->description();
    vexa::showInformation(text, window);
}

int ModuleTabs::findTab(const QString& name) const
{
    for (int i = 1; i < ui->tabWidget->count(); ++i) {
        const QVariant module = ui->tabWidget->widget(i)->property(client::kModuleProperty);
        if (module.isValid() && module.toString() == name)
            return i;
    }
    return -1;
}

bool ModuleTabs::closeTab(int index)
{
    QWidget* widget = ui->tabWidget->widget(index);
    if (!widget || !widget->close())
        return false;
    // WA_DeleteOnClose deletes the widget later, through the event loop, so the pointer still
    // serves here. The tab is looked up again because code run by the closing may have moved it.
    ui->tabWidget->removeTab(ui->tabWidget->indexOf(widget));
    return true;
}

bool ModuleTabs::closeAll()
{
    // Goes from the last tab down and stops at the first refusal; tabs closed until then stay
    // closed.
    while (ui->tabWidget->count() > 1) {
        if (!closeTab(ui->tabWidget->count() - 1))
            return false;
    }
    return true;
}

void ModuleTabs::discardAll()
{
    // Tabs are taken out without close(), so their widgets are not asked and cannot refuse.
    while (ui->tabWidget->count() > 1) {
        QWidget* widget = ui->tabWidget->widget(ui->tabWidget->count() - 1);
        ui->tabWidget->removeTab(ui->tabWidget->count() - 1);
        widget->hide();
        widget->deleteLater();
    }
    for (const QPointer<QWidget>& moduleWindow : qAsConst(windows)) {
        if (moduleWindow && !moduleWindow->close())
            moduleWindow->hide();
        // Checked again because closing may already have destroyed the widget.
        if (moduleWindow)
            moduleWindow->deleteLater();
    }
    windows.clear();
}
