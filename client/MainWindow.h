#pragma once

#include "iface/CompanyInfo.h"
#include "iface/UserInfo.h"

#include <QJsonObject>
#include <QMainWindow>

class BusyWindow;
class CoreModules;
class HomePage;
class LoginPage;
class ModuleHost;
class ModuleMenus;
class ModuleTabs;
class QSplashScreen;
class SkinSwitcher;

namespace Ui {
class MainWindow;
}

namespace module {
class Interface;
}

// The client's main window: the login page, then the main page with the home tab and the
// opened modules, the menus and tool bar built for the logged-in user from what the module
// host lists, and the busy window shown around requests. Each of these parts, the skins
// and the core modules are classes of their own; the window ties them together.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // True when the session profile core module was bound; only then is the window shown.
    bool isInitialised() const { return initialised; }
    bool isLoggedIn() const;
    const UserInfo& currentUser() const;
    const CompanyInfo& currentCompany() const;

    // A caption split into lines at blanks, a line closed once it reaches width.
    static QString wrapText(const QString& text, int width);
    // The profile named by the first argument after the program's that is "--profile="
    // followed by a name; "default" without one.
    static QString profileNameFromArguments(const QStringList& arguments);
    // The window's first geometry inside the desktop's available area.
    static QRect initialGeometry(const QRect& available, const QSize& minimum);
    // Called once the window is shown (not a slot: the designer form has no "windowShow").
    void on_windowShow();

public slots:
    void logoutUserNow();
    void slotShowBusy(const QString& text);
    void slotHideBusy();
    void slotExitNow();
    void slotCallModule(const QString& name, const QJsonObject& parameters);
    void slotCallModule(const QString& name);
    void slotSessionUpdError(const QString& error);
    void slotModuleAction();
    void slotHomeAction();
    void slotLogOutAction();
    void slotExitAction();
    void slotExitWithoutConfirmAction();
    void slotHelpAction();
    void slotAboutAction();
    void slotSettingsAction();
    void slotCheckUpdateAction();

private slots:
    void on_pushButton_EnterOK_clicked();
    void on_tabWidget_tabCloseRequested(int index);
    // The busy window's second: the status bar shows the operation's time.
    void updateTimerBusy();
    void on_tabWidget_currentChanged(int index);
    void on_stackedWidget_currentChanged(int index);
    void on_lineEdit_EnterLogin_returnPressed();
    void on_lineEdit_EnterPassword_returnPressed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A press on the home page's account line opens the profile and goes no further.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The busy window's cancel, connected by hand (no slot: the form has no such widget).
    void on_cancelOperation();

    void createParts();
    // The menus, tool bar and home page, rebuilt for each user.
    void rebuildInterface();
    void removeModuleEntries();
    void applySkin();
    void showSplash();

    // The plug-ins, through the module host.
    void connectCoreModules();
    void addModuleEntries();
    void openModule(module::Interface* module, const QJsonObject& parameters);
    void openProfile();
    // The module of that name when it is listed for the user, else the text as an error.
    void openListedModule(const QString& name, const QJsonObject& parameters, const QString& notFoundText);
    void unloadModules();
    void showErrorNotBusy(const QString& text);

    Ui::MainWindow* ui;
    bool exitWithoutConfirm = false;
    bool initialised = false;
    ModuleHost* host = nullptr;
    CoreModules* core = nullptr;
    LoginPage* loginPage = nullptr;
    HomePage* home = nullptr;
    ModuleMenus* menus = nullptr;
    ModuleTabs* tabs = nullptr;
    SkinSwitcher* skins = nullptr;
    BusyWindow* busy = nullptr;
    QSplashScreen* splashScreen = nullptr;
};
