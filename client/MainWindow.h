#pragma once

#include "iface/CompanyInfo.h"
#include "iface/UserInfo.h"

#include <QJsonObject>
#include <QMainWindow>
#include <QPointer>

class BusyWindow;
class CoreModules;
class LoginPage;
class ModuleHost;
class QSplashScreen;
class SkinSwitcher;

namespace Ui {
class MainWindow;
}

namespace module {
class Interface;
}

// The client's main window: the login page, the main page with the home tab and the
// opened modules, the menus and tool bar built for the logged-in user from what the
// module host lists, and the busy window shown around requests.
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
    void on_tabWidget_currentChanged(int index);
    void on_stackedWidget_currentChanged(int index);
    void on_lineEdit_EnterLogin_returnPressed();
    void on_lineEdit_EnterPassword_returnPressed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The busy window's cancel, connected by hand (no slot: the form has no such widget).
    void on_cancelOperation();

    // Start-up and the fixed interface.
    void rebuildInterface();
    void removeModuleEntries();
    void hideEmptyMenus();
    void fillUserPanel();
    QAction* addFixedAction(QWidget* target, const QString& text, const QString& icon, const char* slot,
                            const QString& objectName);
    void arrangeHomeButtons();
    int findModuleTab(const QString& name) const;
    bool closeTab(int index);
    bool closeAllTabs();
    void discardModuleWidgets();
    void applySkin();
    void showSplash();

    // The plug-ins, through the module host.
    void connectCoreModules();
    void addModuleEntries();
    void addModuleEntry(module::Interface* module, int index);
    void openModule(module::Interface* module, const QJsonObject& parameters);
    void openModuleTab(module::Interface* module, const QJsonObject& parameters);
    void openModuleWindow(module::Interface* module, const QJsonObject& parameters);
    void showModuleInformation(module::Interface* module);
    void openProfile();
    void unloadModules();

    Ui::MainWindow* ui;
    bool exitWithoutConfirm = false;
    LoginPage* loginPage = nullptr;
    bool initialised = false;
    ModuleHost* host = nullptr;
    CoreModules* core = nullptr;
    BusyWindow* busy = nullptr;
    SkinSwitcher* skins = nullptr;
    QSplashScreen* splashScreen = nullptr;
    // The separate windows opened for modules.
    QList<QPointer<QWidget>> moduleWindows;
};
