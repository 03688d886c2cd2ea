#include "DialogAbout.h"

#include "ui_DialogAbout.h"

#include <QCoreApplication>
#include <QFile>
#include <QPixmap>

namespace {

const char kTitlePicture[] = ":/png/other/title.png";
const int kBannerHeight = 90;
const char kBannerStyle[] =
    "color: #ffffff; font-size: 28px;background-color: qlineargradient(spread:reflect, x1:0, y1:0, "
    "x2:0, y2:1, stop:0 rgba(73, 73, 73, 95%), stop:0.488636 rgba(59, 59, 59, 96%), stop:1 "
    "rgba(40, 40, 40, 97%));";

} // namespace

DialogAbout::DialogAbout(QWidget* parent, const QString& releaseDate)
    : QDialog(parent)
    , ui(new Ui::DialogAbout)
{
    ui->setupUi(this);
    setTitle();
    ui->label_Ver->setText(QCoreApplication::applicationVersion());
    ui->label_Date->setText(releaseDate);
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

void DialogAbout::on_pushButton_clicked()
{
    close();
}
