#include "MainWindow.h"

#include "BusyWindow.h"
#include "ClientConstants.h"
#include "CoreModules.h"
#include "DialogAbout.h"
#include "LoginPage.h"
#include "ModuleHost.h"
#include "SkinSwitcher.h"
#include "Startup.h"
#include "ui_MainWindow.h"

#include "gui/GuiHelpers.h"
#include "iface/BaseSessionInterface.h"
#include "iface/BaseTransportInterface.h"
#include "iface/BaseUpgradeInterface.h"
#include "iface/ModuleInterface.h"
#include "metering/Dictionaries.h"
#include "reply/AccountTypes.h"
#include "util/Conversions.h"
#include "util/FileUtils.h"
#include "util/SystemInfo.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonValue>
#include <QMenu>
#include <QScreen>
#include <QSplashScreen>
#include <QTabBar>
#include <QToolButton>

namespace {

const char kSplashPicture[] = ":/png/other/splash.png";
const char kUserPicture[] = ":png/other/user.png";
const char kUserManual[] = "user_guide.pdf";
const char kDateRegFormat[] = "dd.MM.yyyy HH:mm:ss";
const int kUserIdDigits = 16;
const int kSplashPauseMs = 1500;
const int kSplashHoldMs = 2000;

// Home-page layout.
const int kHomeMarginWidth = 180;
const int kHomeMarginHeight = 40;
const int kHomeStart = 2;
const int kHomeGap = 22;
const int kHomeMinimumExtent = 100;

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
    loginPage = new LoginPage(ui->lineEdit_EnterLogin, ui->lineEdit_EnterPassword, this);
    connect(loginPage, &LoginPage::showBusy, this, &MainWindow::slotShowBusy);
    connect(loginPage, &LoginPage::hideBusy, this, &MainWindow::slotHideBusy);
    skins = new SkinSwitcher(this);
    initialised = true;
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

    initialised = core->bindSession();
    if (!initialised) {
        vexa::showError(core->lastError(), this);
        return;
    }
    applySkin();
    showSplash();

    busy = new BusyWindow(this, statusBar(), {ui->mainToolBar, ui->menuBar, ui->stackedWidget});
    connect(busy, &BusyWindow::cancel, this, &MainWindow::on_cancelOperation);
    if (!core->bindOthers()) {
        slotHideBusy();
        vexa::showError(core->lastError(), this);
    }
    // Plug-ins that still draw from the classic generator get a different sequence each run.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(static_cast<uint>(QTime(0, 0).secsTo(QTime::currentTime())));
    QT_WARNING_POP

    statusBar()->clearMessage();

    host->loadModules(this);
    core->session()->setUserId(0);
    core->session()->setModuleList(host->loaders());

    // The home page is never closed, so it shows no close button either.
    ui->tabWidget->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    ui->tabWidget->tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);
    ui->label_HomeAccaunt->installEventFilter(this);
    exitWithoutConfirm = false;
    logoutUserNow();
}

MainWindow::~MainWindow()
{
    closeAllTabs();
    discardModuleWidgets();
    // Every widget of a module must be gone before its plug-in is unloaded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    removeModuleEntries();
    unloadModules();
    skins->remove();
    core->unload();
    delete splashScreen;
    delete busy;
    delete ui;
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
    QString result;
    QString line;
    const auto appendLine = [&result, &line]() {
        if (!result.isEmpty())
            result += QLatin1Char('\n');
        result += line.trimmed();
        line.clear();
    };
    for (const QString& word : text.split(QLatin1Char(' '))) {
        line += QLatin1Char(' ') + word;
        if (line.length() >= width)
            appendLine();
    }
    if (!line.isEmpty())
        appendLine();
    return result;
}

void MainWindow::showSplash()
{
    QPixmap picture;
    if (QFile::exists(QLatin1String(kSplashPicture)))
        picture.load(QLatin1String(kSplashPicture));
    splashScreen = new QSplashScreen(picture);
    splashScreen->show();
    QCoreApplication::processEvents();
    vexa::pause(kSplashPauseMs);
}

void MainWindow::on_windowShow()
{
    if (!splashScreen)
        return;
    QCoreApplication::processEvents();
    vexa::pause(kSplashHoldMs);
    delete splashScreen;
    splashScreen = nullptr;
}

// ---- The fixed interface ----

void MainWindow::rebuildInterface()
{
    removeModuleEntries();
    fillUserPanel();

    addFixedAction(ui->menu_Edit, tr("Settings") + QLatin1String("..."), QStringLiteral(":png/32/settings.png"),
                   SLOT(slotSettingsAction()), QStringLiteral("menuAction_Settings"));
    if (isLoggedIn()) {
        addFixedAction(ui->menu_File, tr("Logout"), QStringLiteral(":png/32/exit.png"), SLOT(slotLogOutAction()),
                       QStringLiteral("menuAction_LogOut"));
        addFixedAction(ui->menu_Operations, tr("Home page"), QStringLiteral(":png/32/home.png"), SLOT(slotHomeAction()),
                       QStringLiteral("menuAction_Home"));
        addFixedAction(ui->mainToolBar, tr("Home page"), QStringLiteral(":png/32/home.png"), SLOT(slotHomeAction()),
                       QStringLiteral("toolBarAction_Home"));
    }
    addFixedAction(ui->menu_Help, tr("User manual"), QStringLiteral(":png/32/manual.png"), SLOT(slotHelpAction()),
                   QStringLiteral("menuAction_Help"));
    addFixedAction(ui->menu_Help, tr("About..."), QStringLiteral(":png/32/info.png"), SLOT(slotAboutAction()),
                   QStringLiteral("menuAction_About"));
    if (core->upgrade())
        addFixedAction(ui->menu_Help, tr("Check for updates..."), QStringLiteral(":png/32/check-update.png"),
                       SLOT(slotCheckUpdateAction()), QStringLiteral("menuAction_CheckUpd"));

    addModuleEntries();

    if (isLoggedIn())
        addFixedAction(ui->mainToolBar, tr("Logout"), QStringLiteral(":png/32/exit.png"), SLOT(slotLogOutAction()),
                       QStringLiteral("toolBarAction_LogOut"));
    addFixedAction(ui->menu_File, tr("Exit"), QStringLiteral(":png/32/close.png"), SLOT(slotExitAction()),
                   QStringLiteral("menuAction_Exit"));
    hideEmptyMenus();
    arrangeHomeButtons();
}

void MainWindow::hideEmptyMenus()
{
    // A menu with nothing the user may open is not shown (after logout, or for an
    // account that may open none of a group's modules).
    for (QMenu* menu : ui->menuBar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        menu->menuAction()->setVisible(!menu->actions().isEmpty());
}

void MainWindow::removeModuleEntries()
{
    const QList<QMenu*> menus = ui->menuBar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    const QList<QMenu*> fixedMenus{ui->menu_File, ui->menu_Edit, ui->menu_Operations, ui->menu_Help};
    for (QMenu* menu : menus) {
        menu->clear();
        if (fixedMenus.contains(menu))
            continue;
        // A group menu is made anew for the modules the next listing holds.
        ui->menuBar->removeAction(menu->menuAction());
        menu->setParent(nullptr);
        menu->deleteLater();
    }
    const QList<QAction*> barActions = ui->mainToolBar->actions();
    for (QAction* action : barActions) {
        ui->mainToolBar->removeAction(action);
        if (action->parent() == ui->mainToolBar)
            delete action;
    }
    const QList<QToolButton*> buttons =
        ui->widget_HomeContainer->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
    for (int i = buttons.size() - 1; i >= 0; --i) {
        // The button may be the one whose click led here: it goes once its signal returns.
        QToolButton* button = buttons.at(i);
        button->hide();
        button->setParent(nullptr);
        button->deleteLater();
    }
    host->clearListing();
}

void MainWindow::fillUserPanel()
{
    const UserInfo& user = currentUser();
    ui->label_HomeUserId->clear();
    ui->label_HomeUserLogin->clear();
    ui->label_HomeUserDateReg->clear();
    ui->label_HomeUserType->clear();
    ui->label_HomeCompany->clear();
    ui->label_HomeTitleCompany->hide();
    ui->label_HomeAvatar->setPixmap(QPixmap(QLatin1String(kUserPicture)));
    ui->widget_HomeUser->setVisible(user.id > 0);
    if (user.id <= 0)
        return;
    ui->label_HomeUserId->setText(vexa::intToHex(user.id, kUserIdDigits, true));
    ui->label_HomeUserLogin->setText(user.login);
    ui->label_HomeUserDateReg->setText(user.dateReg.toString(QLatin1String(kDateRegFormat)));
    ui->label_HomeUserType->setText(talvix::userRoleName(user.userType));
    if (talvix::isOrganisationAccount(user.userType)) {
        ui->label_HomeTitleCompany->show();
        ui->label_HomeCompany->setText(currentCompany().companyName);
    }
}

QAction* MainWindow::addFixedAction(QWidget* target, const QString& text, const QString& icon, const char* slot,
                                    const QString& objectName)
{
    auto* action = new QAction(QIcon(icon), text, target);
    action->setObjectName(objectName);
    connect(action, SIGNAL(triggered()), this, slot);
    target->addAction(action);
    return action;
}

void MainWindow::arrangeHomeButtons()
{
    const int usableWidth = ui->widget_HomeOperations->width() - kHomeMarginWidth;
    const int usableHeight = ui->widget_HomeOperations->height() - kHomeMarginHeight;
    int x = kHomeStart;
    int y = kHomeStart;
    int extentWidth = kHomeMinimumExtent;
    int extentHeight = kHomeMinimumExtent;
    const QList<QToolButton*> buttons =
        ui->widget_HomeContainer->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
    for (QToolButton* button : buttons) {
        button->move(x, y);
        const int w = button->width();
        const int h = button->height();
        if (x + w + 1 >= extentWidth)
            extentWidth = x + w + 2;
        if (y + h + 1 >= extentHeight)
            extentHeight = y + h + 2;
        x += w + kHomeGap;
        if (x > usableWidth) {
            x = kHomeStart;
            y += h + kHomeGap;
        }
    }
    ui->widget_HomeContainer->setMinimumWidth(extentWidth);
    ui->widget_HomeContainer->setMaximumWidth(extentWidth);
    const int height = qMin(extentHeight, usableHeight);
    ui->widget_HomeContainer->setMinimumHeight(height);
    ui->widget_HomeContainer->setMaximumHeight(height);
}

int MainWindow::findModuleTab(const QString& name) const
{
    for (int i = 1; i < ui->tabWidget->count(); ++i) {
        const QVariant module = ui->tabWidget->widget(i)->property(client::kModuleProperty);
        if (module.isValid() && module.toString() == name)
            return i;
    }
    return -1;
}

bool MainWindow::closeTab(int index)
{
    QWidget* widget = ui->tabWidget->widget(index);
    if (!widget || !widget->close())
        return false;
    ui->tabWidget->removeTab(ui->tabWidget->indexOf(widget));
    return true;
}

bool MainWindow::closeAllTabs()
{
    while (ui->tabWidget->count() > 1) {
        if (!closeTab(ui->tabWidget->count() - 1))
            return false;
    }
    return true;
}

void MainWindow::discardModuleWidgets()
{
    // What refused to close goes all the same: nothing of one user stays for the next.
    while (ui->tabWidget->count() > 1) {
        QWidget* widget = ui->tabWidget->widget(ui->tabWidget->count() - 1);
        ui->tabWidget->removeTab(ui->tabWidget->count() - 1);
        widget->hide();
        widget->deleteLater();
    }
    for (const QPointer<QWidget>& window : qAsConst(moduleWindows)) {
        if (window && !window->close())
            window->hide();
        if (window)
            window->deleteLater();
    }
    moduleWindows.clear();
}

void MainWindow::on_tabWidget_tabCloseRequested(int index)
{
    if (index == 0 || closeTab(index))
        return;
    slotHideBusy();
    vexa::showError(tr("Failed to close the page correctly"), this);
}

void MainWindow::slotHomeAction()
{
    ui->tabWidget->setCurrentWidget(ui->tab_Home);
    ui->stackedWidget->setCurrentWidget(ui->page_Main);
}

void MainWindow::on_tabWidget_currentChanged(int)
{
    arrangeHomeButtons();
}

void MainWindow::on_stackedWidget_currentChanged(int)
{
    arrangeHomeButtons();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    arrangeHomeButtons();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->label_HomeAccaunt && event->type() == QEvent::MouseButtonPress) {
        openProfile();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (isLoggedIn() && !exitWithoutConfirm && !vexa::showConfirmation(tr("Quit the program?"), this)) {
        event->ignore();
        return;
    }
    exitWithoutConfirm = true;
    host->stopModules();
    QCoreApplication::processEvents();
    if (base_transport::Interface* transport = core->transport())
        transport->setAuthToken(QString());
    QCoreApplication::processEvents();
    event->accept();
}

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
    if (isLoggedIn() && relogin)
        text += QLatin1String(".\n") + tr("You need to re-login");
    text += QLatin1Char('.');
    slotHideBusy();
    vexa::showInformation(text, this);
    if (!isLoggedIn() || relogin)
        logoutUserNow();
}

// ---- Busy window, about box, help and updates ----

void MainWindow::slotShowBusy(const QString& text)
{
    if (busy)
        busy->show(text);
}

void MainWindow::slotHideBusy()
{
    if (busy)
        busy->hide();
}

void MainWindow::slotAboutAction()
{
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
    const QString path = session ? QString(session->appDir() + QLatin1String(kUserManual)) : QLatin1String(kUserManual);
    if (!vexa::fileExists(path)) {
        slotHideBusy();
        vexa::showError(tr("File %1 not found").arg(QLatin1String(kUserManual)), this);
        return;
    }
    if (!vexa::openLocalFile(path)) {
        slotHideBusy();
        // The full path, so the user can open the guide by hand.
        vexa::showError(tr("Could not open file %1").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())),
                        this);
    }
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
    for (int index : host->listModules(listing))
        addModuleEntry(host->moduleAt(index), index);
}

void MainWindow::addModuleEntry(module::Interface* module, int index)
{
    const QString name = module->name();
    const QIcon smallIcon(QStringLiteral(":/png/32/") + module->icon() + QLatin1String(".png"));
    const QIcon largeIcon(QStringLiteral(":/png/96/") + module->icon() + QLatin1String(".png"));
    const QString number = QString::number(index);
    if (module->showInMenu()) {
        QMenu* menu = nullptr;
        const QList<QMenu*> menus = ui->menuBar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
        for (QMenu* candidate : menus) {
            if (candidate->title() == module->group()) {
                menu = candidate;
                break;
            }
        }
        if (!menu) {
            menu = new QMenu(module->group(), ui->menuBar);
            ui->menuBar->insertMenu(ui->menu_Help->menuAction(), menu);
        }
        auto* action = new QAction(smallIcon, module->title(), menu);
        action->setObjectName(QStringLiteral("modAct_") + number);
        action->setProperty(client::kModuleProperty, name);
        connect(action, &QAction::triggered, this, &MainWindow::slotModuleAction);
        menu->addAction(action);
    }
    if (module->showOnToolBar()) {
        auto* action = new QAction(smallIcon, module->title(), ui->mainToolBar);
        action->setObjectName(QStringLiteral("modBarBtn_") + number);
        action->setProperty(client::kModuleProperty, name);
        connect(action, &QAction::triggered, this, &MainWindow::slotModuleAction);
        ui->mainToolBar->addAction(action);
    }
    if (module->showOnHomePage()) {
        auto* button = new QToolButton(ui->widget_HomeContainer);
        button->setObjectName(QStringLiteral("modBtn_") + number);
        button->setProperty(client::kModuleProperty, name);
        button->setGeometry(0, 0, 140, 130);
        button->setMinimumSize(140, 130);
        button->setIconSize(QSize(80, 80));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setText(wrapText(module->title(), 10));
        button->setIcon(largeIcon);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QToolButton::clicked, this, &MainWindow::slotModuleAction);
        button->show();
    }
}

void MainWindow::openModule(module::Interface* module, const QJsonObject& parameters)
{
    if (!isLoggedIn() || !module)
        return;
    module->setModuleNames(host->moduleNames());
    switch (module->type()) {
    case 1:
        openModuleTab(module, parameters);
        break;
    case 2:
        openModuleWindow(module, parameters);
        break;
    case 0:
        showModuleInformation(module);
        break;
    default:
        slotHideBusy();
        vexa::showError(tr("Unknown module type"), this);
        break;
    }
}

void MainWindow::openModuleTab(module::Interface* module, const QJsonObject& parameters)
{
    const QString name = module->name();
    base_session::Interface* session = core->session();
    if (session && (module->singleInstance() || (module->showInMenu() && session->oneTab()))) {
        const int open = findModuleTab(name);
        if (open > 0) {
            ui->tabWidget->setCurrentIndex(open);
            slotHideBusy();
            return;
        }
    }
    if (session) {
        if (QWidget* widget = module->createWidget(this, parameters)) {
            widget->setAttribute(Qt::WA_DeleteOnClose);
            widget->setProperty(client::kModuleProperty, name);
            const int index = ui->tabWidget->addTab(widget, widget->windowIcon(), widget->windowTitle());
            ui->stackedWidget->setCurrentWidget(ui->page_Main);
            ui->tabWidget->setCurrentIndex(index);
        }
    }
    slotHideBusy();
}

void MainWindow::openModuleWindow(module::Interface* module, const QJsonObject& parameters)
{
    if (QWidget* widget = module->createWidget(this, parameters)) {
        if (module->isModal())
            widget->setWindowModality(Qt::WindowModal);
        widget->setAttribute(Qt::WA_DeleteOnClose);
        widget->setProperty(client::kModuleProperty, module->name());
        moduleWindows.append(widget);
        slotHideBusy();
        widget->show();
    }
    slotHideBusy();
}

void MainWindow::showModuleInformation(module::Interface* module)
{
    const QString text = tr("Module %1 information").arg(module->name()) + QLatin1Char('\n') + tr("Author")
                         + QLatin1String(": ") + module->author() + QLatin1Char('\n') + tr("Version")
                         + QLatin1String(": ") + module->version() + QLatin1Char('\n') + tr("Description")
                         + QLatin1String(": ") + module->description();
    vexa::showInformation(text, this);
}

void MainWindow::slotModuleAction()
{
    const QVariant name = sender() ? sender()->property(client::kModuleProperty) : QVariant();
    if (!name.isValid())
        return;
    if (module::Interface* module = host->findListedModule(name.toString())) {
        openModule(module, QJsonObject());
        return;
    }
    slotHideBusy();
    vexa::showError(tr("The required module was not found"), this);
}

void MainWindow::slotCallModule(const QString& name, const QJsonObject& parameters)
{
    if (!isLoggedIn())
        return;
    // A module may open only what the user may use: one not listed counts as not found.
    if (module::Interface* module = host->findListedModule(name)) {
        openModule(module, parameters);
        return;
    }
    slotHideBusy();
    vexa::showError(tr("Module not found: %1.").arg(name), this);
}

void MainWindow::slotCallModule(const QString& name)
{
    slotCallModule(name, QJsonObject());
}

void MainWindow::openProfile()
{
    const QString name = QLatin1String(client::kProfileModule);
    if (module::Interface* module = host->findListedModule(name)) {
        openModule(module, QJsonObject{{QStringLiteral("UserId"), double(currentUser().id)}});
        return;
    }
    slotHideBusy();
    vexa::showError(tr("Module not found: %1").arg(name), this);
}

void MainWindow::on_cancelOperation()
{
    core->cancel();
    host->cancelModules();
}

void MainWindow::unloadModules()
{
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
    ui->pushButton_EnterOK->click();
}

void MainWindow::on_pushButton_EnterOK_clicked()
{
    if (!loginPage->logIn(core->session(), core->transport()))
        return;
    rebuildInterface();
    ui->tabWidget->setCurrentWidget(ui->tab_Home);
    ui->stackedWidget->setCurrentWidget(ui->page_Main);
    loginPage->clearPassword();
    slotHideBusy();
}

void MainWindow::logoutUserNow()
{
    host->stopModules();
    ui->stackedWidget->setCurrentWidget(ui->page_Enter);
    QCoreApplication::processEvents();
    loginPage->forget();
    closeAllTabs();
    discardModuleWidgets();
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
    slotHideBusy();
    vexa::showError(error, this);
    logoutUserNow();
}
