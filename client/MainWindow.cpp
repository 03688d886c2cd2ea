/*
 * Ties the program together: it creates the pages and bars, binds the core modules, loads the
 * plug-ins and turns their requests into actions. Login and logout both end in rebuildInterface,
 * which lists the modules for the current user afresh and gives them their menu entries and home
 * buttons. A click on one, a request from a module and the account line all lead through
 * openListedModule to a tab. Teardown runs the other way: tabs and entries go first, the plug-ins
 * after them and the core modules last.
 */
#include "MainWindow.h"

#include "BusyWindow.h"
#include "ClientConstants.h"
#include "CoreModules.h"
#include "DialogAbout.h"
#include "HomePage.h"
#include "LoginPage.h"
#include "ModuleHost.h"
#include "ModuleMenus.h"
#include "ModuleTabs.h"
#include "SkinSwitcher.h"
#include "Startup.h"
#include "ui_MainWindow.h"

#include "gui/GuiHelpers.h"
#include "iface/BaseSessionInterface.h"
#include "iface/BaseTransportInterface.h"
#include "iface/BaseUpgradeInterface.h"
#include "iface/ModuleInterface.h"
#include "util/FileUtils.h"
#include "util/SystemInfo.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSplashScreen>

namespace {

const char kSplashPicture[] = ":/png/other/splash.png";
const char kUserManual[] = "user_guide.pdf";
const int kSplashPauseMs = 1500;
const int kSplashHoldMs = 2000;

// Initial window geometry.
const int kWindowSpareWidth = 340;
const int kWindowSpareHeight = 140;
const int kWindowExtraWidth = 10;
const int kWindowExtraHeight = 20;

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    // The parts must exist before the window can be resized or switch pages, since those handlers
    // call arrange on the home page.
    createParts();
    setWindowTitle(QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.topLeft());
        setGeometry(initialGeometry(available, minimumSize()));
    }
    const QString appDir = vexa::applicationDir(true, true);
    host = new ModuleHost(appDir, this);
    connect(host, &ModuleHost::loadFailed, this, [this](const QString& text) { vexa::showError(text, this); });
    core = new CoreModules(host, this, appDir);
    connectCoreModules();

    // Without the session nothing below can work: the skin, the user id and the module list all go
    // through it. The constructor then ends with initialised false.
    initialised = core->bindSession();
    if (!initialised) {
        vexa::showError(core->lastError(), this);
        return;
    }
    applySkin();
    showSplash();

    busy = new BusyWindow(this, statusBar(), {ui->mainToolBar, ui->menuBar, ui->stackedWidget});
    connect(busy, &BusyWindow::cancel, this, &MainWindow::on_cancelOperation);
    connect(busy, &BusyWindow::tick, this, &MainWindow::updateTimerBusy);
    // A failure here does not stop the program. It goes on with the modules that were bound, and
    // the code that uses the transport or the updater checks for null.
    if (!core->bindOthers())
        showErrorNotBusy(core->lastError());
    // Plug-ins that still draw from the classic generator get a different sequence each run.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(static_cast<uint>(QTime(0, 0).secsTo(QTime::currentTime())));
    QT_WARNING_POP

    statusBar()->clearMessage();
    host->loadModules(this);
    core->session()->setUserId(0);
    // The session gets the loaders only now, once the plug-ins have been loaded.
    core->session()->setModuleList(host->loaders());
    ui->label_HomeAccaunt->installEventFilter(this);
    exitWithoutConfirm = false;
    // Logging out with nobody logged in brings the window to its starting state: the login page,
    // the saved login and the menus for no user.
    logoutUserNow();
}

MainWindow::~MainWindow()
{
    tabs->closeAll();
    tabs->discardAll();
    // Every widget of a module must be gone before its plug-in is unloaded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    removeModuleEntries();
    unloadModules();
    skins->remove();
    core->unload();
    delete splashScreen;
    delete busy;
    // The form goes last, because the parts used in the steps above work on its widgets.
    delete ui;
}

// The pages and bars of the form, each driven by a part of its own.
void MainWindow::createParts()
{
    loginPage = new LoginPage(ui->lineEdit_EnterLogin, ui->lineEdit_EnterPassword, this);
    connect(loginPage, &LoginPage::showBusy, this, &MainWindow::slotShowBusy);
    connect(loginPage, &LoginPage::hideBusy, this, &MainWindow::slotHideBusy);
    // All module buttons and menu entries share this one slot, which tells them apart by a
    // property of the sender.
    home = new HomePage(ui, this, SLOT(slotModuleAction()));
    menus = new ModuleMenus(ui, this, SLOT(slotModuleAction()));
    connect(menus, &ModuleMenus::settingsRequested, this, &MainWindow::slotSettingsAction);
    connect(menus, &ModuleMenus::logoutRequested, this, &MainWindow::slotLogOutAction);
    connect(menus, &ModuleMenus::homeRequested, this, &MainWindow::slotHomeAction);
    connect(menus, &ModuleMenus::helpRequested, this, &MainWindow::slotHelpAction);
    connect(menus, &ModuleMenus::aboutRequested, this, &MainWindow::slotAboutAction);
    connect(menus, &ModuleMenus::updateCheckRequested, this, &MainWindow::slotCheckUpdateAction);
    connect(menus, &ModuleMenus::exitRequested, this, &MainWindow::slotExitAction);
    tabs = new ModuleTabs(ui, this);
    connect(tabs, &ModuleTabs::hideBusy, this, &MainWindow::slotHideBusy);
    skins = new SkinSwitcher(this);
}

bool MainWindow::isLoggedIn() const
{
    return loginPage->isLoggedIn();
}

const UserInfo& MainWindow::currentUser() const
{
    return loginPage->user();
}

const CompanyInfo& MainWindow::currentCompany() const
{
    return loginPage->company();
}

QRect MainWindow::initialGeometry(const QRect& available, const QSize& minimum)
{
    // An available area of 1920 by 1040 gives a window of 1580 by 900. On a small screen the
    // minimum wins, with a little added: a width of 1024 leaves 684, so a minimum of 800 gives
    // 810. The result is centred in the available area, not on the whole screen.
    int width = available.width() - kWindowSpareWidth;
    int height = available.height() - kWindowSpareHeight;
    if (width < minimum.width())
        width = minimum.width() + kWindowExtraWidth;
    if (height < minimum.height())
        height = minimum.height() + kWindowExtraHeight;
    QRect rect(0, 0, width, height);
    rect.moveCenter(available.center());
    return rect;
}

QString MainWindow::wrapText(const QString& text, int width)
{
    return HomePage::wrapText(text, width);
}

void MainWindow::showSplash()
{
    QPixmap picture;
    if (QFile::exists(QLatin1String(kSplashPicture)))
        picture.load(QLatin1String(kSplashPicture));
    splashScreen = new QSplashScreen(picture);
    splashScreen->show();
    // The constructor is still running and no event loop serves the window yet, so the splash is
    // painted only if events are handled here.
    QCoreApplication::processEvents();
    vexa::pause(kSplashPauseMs);
}

void MainWindow::on_windowShow()
{
    // Only the first call closes the splash; the pointer is cleared afterwards, so later calls
    // return at once and the destructor has nothing left to delete.
    if (!splashScreen)
        return;
    QCoreApplication::processEvents();
    vexa::pause(kSplashHoldMs);
    delete splashScreen;
    splashScreen = nullptr;
}

void MainWindow::showErrorNotBusy(const QString& text)
{
    // The busy window goes first, or the message would appear while it is still up and the
    // window's parts are disabled.
    slotHideBusy();
    vexa::showError(text, this);
}

// ---- The fixed interface ----

void MainWindow::rebuildInterface()
{
    // The order of the calls matters. Old entries go before new ones are added, the modules come
    // between the leading and trailing commands, empty menus can be told only when everything is
    // in, and arrange needs the finished set of buttons.
    removeModuleEntries();
    home->showUser(currentUser(), currentCompany());
    menus->addLeadingCommands(isLoggedIn(), core->upgrade() != nullptr);
    addModuleEntries();
    menus->addTrailingCommands(isLoggedIn());
    menus->hideEmpty();
    home->arrange();
}

void MainWindow::removeModuleEntries()
{
    menus->removeAll();
    home->removeModules();
    // The host's listing is cleared after the entries that lead to its modules are gone.
    host->clearListing();
}

void MainWindow::on_tabWidget_tabCloseRequested(int index)
{
    // Tab 0 is never closed: the test stops there before closeTab is called. For other tabs, a
    // false from closeTab leads to the message.
    if (index == 0 || tabs->closeTab(index))
        return;
    showErrorNotBusy(tr("Failed to close the page correctly"));
}

void MainWindow::slotHomeAction()
{
    tabs->showHome();
}

void MainWindow::on_tabWidget_currentChanged(int)
{
    // arrange works from the page's current size, so the buttons are laid out again on each
    // switch.
    home->arrange();
}

void MainWindow::on_stackedWidget_currentChanged(int)
{
    home->arrange();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    home->arrange();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (home->isAccountPress(watched, event)) {
        openProfile();
        // The press is consumed; other events go on to the base class.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The question is put only to a logged-in user, and not when the exit was requested without
    // confirmation. Refusing it leaves the modules and the token untouched.
    if (isLoggedIn() && !exitWithoutConfirm && !vexa::showConfirmation(tr("Quit the program?"), this)) {
        event->ignore();
        return;
    }
    // Set before events are processed below, so a second close arriving in between does not ask
    // again.
    exitWithoutConfirm = true;
    // The modules are stopped while the transport still holds the token; only then is it cleared.
    host->stopModules();
    QCoreApplication::processEvents();
    if (base_transport::Interface* transport = core->transport())
        transport->setAuthToken(QString());
    QCoreApplication::processEvents();
    event->accept();
}

// An exit requested through this slot still asks for confirmation; slotExitWithoutConfirmAction is
// the one that skips it.
void MainWindow::slotExitNow()
{
    close();
}

void MainWindow::slotExitAction()
{
    close();
}

void MainWindow::slotExitWithoutConfirmAction()
{
    exitWithoutConfirm = true;
    close();
}

void MainWindow::applySkin()
{
    skins->apply(core->session()->appDir(), core->session()->skin());
}

void MainWindow::slotSettingsAction()
{
    base_session::Interface* session = core->session();
    if (!session)
        return;
    bool relogin = false;
    if (!session->showSettingsDialog(this, &relogin))
        return;
    applySkin();
    QString text = tr("Settings have been saved");
    // The text comes out as "Settings have been saved." or, for a logged-in user who has to log in
    // again, with "You need to re-login." on a second line.
    if (isLoggedIn() && relogin)
        text += QLatin1String(".\n") + tr("You need to re-login");
    text += QLatin1Char('.');
    slotHideBusy();
    vexa::showInformation(text, this);
    // With nobody logged in, the logout just refreshes the login page, so a changed choice about
    // keeping the login shows at once. A logged-in user stays in unless the dialog asked for a new
    // login.
    if (!isLoggedIn() || relogin)
        logoutUserNow();
}

// ---- Busy window, about box, help and updates ----

void MainWindow::slotShowBusy(const QString& text)
{
    // The busy window is created only after the session is bound, so these slots have to cope with
    // its absence.
    if (busy)
        busy->show(text);
}

void MainWindow::slotHideBusy()
{
    if (busy)
        busy->hide();
}

void MainWindow::updateTimerBusy()
{
    if (busy)
        busy->showElapsed();
}

void MainWindow::slotAboutAction()
{
    // An about box that is already open is brought forward instead of a second one being made. A
    // closed one deletes itself, so the next is built afresh with the current list of refused
    // plug-ins.
    if (auto* about = findChild<DialogAbout*>()) {
        about->show();
        about->raise();
        return;
    }
    auto* about = new DialogAbout(this, Startup::releaseDate(), host->refusedPlugins());
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
}

void MainWindow::slotHelpAction()
{
    base_session::Interface* session = core->session();
    // The folder is joined to the name without a separator, so it has to end with one. With no
    // session the bare name is used, which is looked for in the working directory.
    const QString path = session ? QString(session->appDir() + QLatin1String(kUserManual)) : QLatin1String(kUserManual);
    if (!vexa::fileExists(path)) {
        showErrorNotBusy(tr("File %1 not found").arg(QLatin1String(kUserManual)));
        return;
    }
    // The full path, so the user can open the guide by hand.
    if (!vexa::openLocalFile(path))
        showErrorNotBusy(
            tr("Could not open file %1").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
}

void MainWindow::slotCheckUpdateAction()
{
    if (base_upgrade::Interface* upgrade = core->upgrade())
        upgrade->checkForUpdates(true);
}

// ---- The module host ----

QString MainWindow::profileNameFromArguments(const QStringList& arguments)
{
    return CoreModules::profileNameFromArguments(arguments);
}

void MainWindow::connectCoreModules()
{
    connect(core, &CoreModules::showBusy, this, &MainWindow::slotShowBusy);
    connect(core, &CoreModules::hideBusy, this, &MainWindow::slotHideBusy);
    // slotCallModule is overloaded, so the version with parameters has to be picked explicitly.
    connect(core, &CoreModules::callModule, this,
            qOverload<const QString&, const QJsonObject&>(&MainWindow::slotCallModule));
    connect(core, &CoreModules::logoutNow, this, &MainWindow::logoutUserNow);
    connect(core, &CoreModules::exitNow, this, &MainWindow::slotExitNow);
    connect(core, &CoreModules::exitWithoutConfirm, this, &MainWindow::slotExitWithoutConfirmAction);
    connect(core, &CoreModules::sessionUpdError, this, &MainWindow::slotSessionUpdError);
}

void MainWindow::addModuleEntries()
{
    ModuleHost::Listing listing;
    listing.loggedIn = isLoggedIn();
    listing.hasSession = core->session() != nullptr;
    listing.serverUrl = core->session() ? core->session()->serverUrl() : QString();
    listing.user = currentUser();
    listing.company = currentCompany();
    // The host decides which modules are listed for this user; the menus and the home page get the
    // same modules in the same order.
    for (int index : host->listModules(listing)) {
        module::Interface* module = host->moduleAt(index);
        menus->addModule(module, index);
        home->addModule(module, index);
    }
}

void MainWindow::openModule(module::Interface* module, const QJsonObject& parameters)
{
    // The login is checked here again, whichever way led to this point.
    if (!isLoggedIn() || !module)
        return;
    // The module receives the current names each time it is opened, before its tab is.
    module->setModuleNames(host->moduleNames());
    tabs->open(module, parameters, core->session());
}

void MainWindow::slotModuleAction()
{
    // sender() is null when the slot is called directly, and an object without the property gives
    // an invalid value; both are ignored without a message.
    const QVariant name = sender() ? sender()->property(client::kModuleProperty) : QVariant();
    if (name.isValid())
        openListedModule(name.toString(), QJsonObject(), tr("The required module was not found"));
}

void MainWindow::slotCallModule(const QString& name, const QJsonObject& parameters)
{
    // A module may open only what the user may use: one not listed counts as not found.
    if (isLoggedIn())
        openListedModule(name, parameters, tr("Module not found: %1.").arg(name));
}

void MainWindow::slotCallModule(const QString& name)
{
    slotCallModule(name, QJsonObject());
}

void MainWindow::openProfile()
{
    const QString name = QLatin1String(client::kProfileModule);
    // The id travels as a JSON number, which is a double and holds whole numbers exactly up to 2
    // to the power of 53.
    openListedModule(name, QJsonObject{{QStringLiteral("UserId"), double(currentUser().id)}},
                     tr("Module not found: %1").arg(name));
}

void MainWindow::openListedModule(const QString& name, const QJsonObject& parameters, const QString& notFoundText)
{
    // The search covers only listed modules, so clicks, requests from modules and the account line
    // all meet the same limit.
    if (module::Interface* module = host->findListedModule(name))
        openModule(module, parameters);
    else
        showErrorNotBusy(notFoundText);
}

void MainWindow::on_cancelOperation()
{
    // The operation under way may belong to a core module or to a plug-in, so both are asked to
    // stop. The busy window is not hidden here; that is left to whoever showed it.
    core->cancel();
    host->cancelModules();
}

void MainWindow::unloadModules()
{
    // The session lets go of the loaders before the plug-ins behind them are unloaded.
    if (core->session())
        core->session()->setModuleList({});
    host->unloadModules();
}

// ---- Login and logout ----

void MainWindow::on_lineEdit_EnterLogin_returnPressed()
{
    loginPage->loginEntered();
}

void MainWindow::on_lineEdit_EnterPassword_returnPressed()
{
    // Return acts through the button, so a disabled button blocks it just as it blocks a mouse
    // click.
    ui->pushButton_EnterOK->click();
}

void MainWindow::on_pushButton_EnterOK_clicked()
{
    // On failure the error has already been shown and the busy window taken down. On success it is
    // still up and covers the rebuild until the last line hides it.
    if (!loginPage->logIn(core->session(), core->transport()))
        return;
    rebuildInterface();
    tabs->showHome();
    loginPage->clearPassword();
    slotHideBusy();
}

void MainWindow::logoutUserNow()
{
    // This also runs at start-up and after a settings change, so each step has to work with nobody
    // logged in and without a transport.
    host->stopModules();
    ui->stackedWidget->setCurrentWidget(ui->page_Enter);
    QCoreApplication::processEvents();
    // From here on isLoggedIn is false, so a module's request arriving while the tabs close opens
    // nothing, and the rebuild at the end lists what is there for no user.
    loginPage->forget();
    tabs->closeAll();
    tabs->discardAll();
    removeModuleEntries();
    if (base_session::Interface* session = core->session()) {
        session->setUserId(0);
        loginPage->showSavedLogin(session);
    }
    if (base_transport::Interface* transport = core->transport())
        transport->setAuthToken(QString());
    loginPage->focus();
    rebuildInterface();
}

void MainWindow::slotLogOutAction()
{
    // Only the menu's logout asks; a logout requested by the session goes straight to
    // logoutUserNow.
    if (!vexa::showConfirmation(tr("Logout now?"), this))
        return;
    slotShowBusy(tr("Logout..."));
    logoutUserNow();
    slotHideBusy();
    // The login page was disabled while busy, so it could not take the focus before.
    loginPage->focus();
}

void MainWindow::slotSessionUpdError(const QString& error)
{
    // The reason is shown first, while the user's work is still on the screen, and the logout
    // follows.
    showErrorNotBusy(error);
    logoutUserNow();
}
