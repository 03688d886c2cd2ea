/*
 * Fills the about box once, in the constructor, from the application's name and version and from
 * what the caller passes in. The title is a picture from the resources when there is one and a
 * styled text banner otherwise. The label for refused plug-ins is created only when there are
 * some.
 */
#include "DialogAbout.h"

#include "ui_DialogAbout.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPixmap>

namespace {

const char kTitlePicture[] = ":/png/other/title.png";
const int kBannerHeight = 90;
const char kBannerStyle[] =
    "color: #ffffff; font-size: 28px;background-color: qlineargradient(spread:reflect, x1:0, y1:0, "
    "x2:0, y2:1, stop:0 rgba(73, 73, 73, 95%), stop:0.488636 rgba(59, 59, 59, 96%), stop:1 "
    "rgba(40, 40, 40, 97%));";

} // namespace

DialogAbout::DialogAbout(QWidget* parent, const QString& releaseDate, const QVector<PluginRecord>& refused)
    : QDialog(parent)
    , ui(new Ui::DialogAbout)
{
    ui->setupUi(this);
    setTitle();
    ui->label_Ver->setText(QCoreApplication::applicationVersion());
    ui->label_Date->setText(releaseDate);
    showRefused(refused);
}

DialogAbout::~DialogAbout()
{
    delete ui;
}

void DialogAbout::setTitle()
{
    if (QFile::exists(QLatin1String(kTitlePicture))) {
        const QPixmap picture{QLatin1String(kTitlePicture)};
        ui->label_AboutTitle->setPixmap(picture);
        // The label's height and the dialog's width are both fixed to the picture, so it is
        // neither cropped nor given empty space beside it.
        ui->label_AboutTitle->setMinimumHeight(picture.height());
        ui->label_AboutTitle->setMaximumHeight(picture.height());
        setMinimumWidth(picture.width());
        setMaximumWidth(picture.width());
        return;
    }
    ui->label_AboutTitle->setMinimumHeight(kBannerHeight);
    ui->label_AboutTitle->setStyleSheet(QLatin1String(kBannerStyle));
    ui->label_AboutTitle->setText(QCoreApplication::applicationName());
}

void DialogAbout::showRefused(const QVector<PluginRecord>& refused)
{
    if (refused.isEmpty())
        return;
    QString text = tr("Modules not loaded:");
    // Each record becomes a line of its own, such as "a.dll: wrong version".
    for (const PluginRecord& record : refused)
        text += QLatin1Char('\n') + record.fileName + QLatin1String(": ") + record.reason;
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("label_RefusedModules"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The place is found from the rows' layout rather than from a fixed number, so the label stays
    // right below the rows when other items are added to the form.
    ui->verticalLayout->insertWidget(ui->verticalLayout->indexOf(ui->gridLayout_Rows) + 1, label);
}

void DialogAbout::on_pushButton_clicked()
{
    close();
}
