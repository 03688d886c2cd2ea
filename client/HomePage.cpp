/*
 * Fills the home tab's user panel and manages its module buttons, working directly on the main
 * window's form. addModule creates a button at the container's corner, and arrange then places the
 * buttons and sizes the container, so it has to run after the buttons or the page's size change.
 * No list of buttons is kept: the container's direct children are the list.
 */
#include "HomePage.h"

#include "ClientConstants.h"
#include "ui_MainWindow.h"

#include "iface/CompanyInfo.h"
#include "iface/ModuleInterface.h"
#include "iface/UserInfo.h"
#include "metering/Dictionaries.h"
#include "reply/AccountTypes.h"
#include "util/Conversions.h"

#include <QEvent>
#include <QToolButton>

namespace {

const char kUserPicture[] = ":png/other/user.png";
const char kDateRegFormat[] = "dd.MM.yyyy HH:mm:ss";
const int kUserIdDigits = 16;

// The buttons and how they are laid out.
const QSize kButtonSize(140, 130);
const QSize kButtonIconSize(80, 80);
const int kCaptionWidth = 10;
const int kMarginWidth = 180;
const int kMarginHeight = 40;
const int kStart = 2;
const int kGap = 22;
const int kMinimumExtent = 100;

} // namespace

HomePage::HomePage(Ui::MainWindow* form, QWidget* mainWindow, const char* moduleSlot)
    : QObject(mainWindow)
    , ui(form)
    , window(mainWindow)
    , chooseSlot(moduleSlot)
{
}

QString HomePage::wrapText(const QString& text, int width)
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
        // The leading blank counts towards the width and words are never split, so a line can come
        // out longer than the width. With a width of 10, "Session map console" gives " Session"
        // (8), then " Session map" (12), which closes the first line; "console" is left for the
        // second.
        line += QLatin1Char(' ') + word;
        if (line.length() >= width)
            appendLine();
    }
    if (!line.isEmpty())
        appendLine();
    return result;
}

void HomePage::showUser(const UserInfo& user, const CompanyInfo& company)
{
    // Everything is cleared before the id is checked, so the hidden panel keeps nothing of the
    // previous user.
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
        ui->label_HomeCompany->setText(company.companyName);
    }
}

void HomePage::addModule(module::Interface* module, int index)
{
    if (!module->showOnHomePage())
        return;
    auto* button = new QToolButton(ui->widget_HomeContainer);
    button->setObjectName(QStringLiteral("modBtn_") + QString::number(index));
    // The button carries the module's name rather than a pointer, so the module is looked up again
    // at the time of the click.
    button->setProperty(client::kModuleProperty, module->name());
    button->setGeometry(QRect(QPoint(0, 0), kButtonSize));
    button->setMinimumSize(kButtonSize);
    button->setIconSize(kButtonIconSize);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setText(wrapText(module->title(), kCaptionWidth));
    button->setIcon(QIcon(QStringLiteral(":/png/96/") + module->icon() + QLatin1String(".png")));
    button->setCursor(Qt::PointingHandCursor);
    connect(button, SIGNAL(clicked()), window, chooseSlot);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    button->show();
}

void HomePage::removeModules()
{
    const QList<QToolButton*> buttons =
        ui->widget_HomeContainer->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
    for (int i = buttons.size() - 1; i >= 0; --i) {
        // The button may be the one whose click led here: it goes once its signal returns.
        QToolButton* button = buttons.at(i);
        button->hide();
        // Deletion is delayed, so the button is taken out of the container at once; otherwise the
        // arrange of the same rebuild would still find it and leave a gap for it.
        button->setParent(nullptr);
        button->deleteLater();
    }
}

void HomePage::arrange()
{
    const int usableWidth = ui->widget_HomeOperations->width() - kMarginWidth;
    const int usableHeight = ui->widget_HomeOperations->height() - kMarginHeight;
    int x = kStart;
    int y = kStart;
    int extentWidth = kMinimumExtent;
    int extentHeight = kMinimumExtent;
    const QList<QToolButton*> buttons =
        ui->widget_HomeContainer->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
    for (QToolButton* button : buttons) {
        button->move(x, y);
        const int w = button->width();
        const int h = button->height();
        // The extent ends two pixels past the furthest button: one at x 2 with a width of 140
        // gives 144, the next at x 164 gives 306.
        if (x + w + 1 >= extentWidth)
            extentWidth = x + w + 2;
        if (y + h + 1 >= extentHeight)
            extentHeight = y + h + 2;
        x += w + kGap;
        // The test is on the next button's left edge, so the last one in a row may reach past
        // usableWidth. The margin of 180 is wider than a button's 140, which keeps it within the
        // page. With a usable width of 500, buttons start at 2, 164, 326 and 488, and the fifth
        // begins a new row.
        if (x > usableWidth) {
            x = kStart;
            y += h + kGap;
        }
    }
    ui->widget_HomeContainer->setMinimumWidth(extentWidth);
    ui->widget_HomeContainer->setMaximumWidth(extentWidth);
    // Only the height needs a cap here, since the row break above already limits the width.
    const int height = qMin(extentHeight, usableHeight);
    ui->widget_HomeContainer->setMinimumHeight(height);
    ui->widget_HomeContainer->setMaximumHeight(height);
}

bool HomePage::isAccountPress(const QObject* watched, const QEvent* event) const
{
    return watched == ui->label_HomeAccaunt && event->type() == QEvent::MouseButtonPress;
}
