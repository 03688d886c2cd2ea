/*
 * Carries the poller's settings between the caller and the widgets: setters fill them, getters
 * read them back, and OK or Cancel only sets the dialog's result, so applying the values is left
 * to the caller.
 */
#include "DialogConfig.h"

#include "ui_DialogConfig.h"

namespace plug_alerts {

DialogConfig::DialogConfig(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::DialogConfig)
{
    ui->setupUi(this);
    connect(ui->pushButton_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->pushButton_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

DialogConfig::~DialogConfig()
{
    delete ui;
}

void DialogConfig::setEnabledCheck(bool enabled)
{
    ui->checkBox_Enable->setChecked(enabled);
}

bool DialogConfig::enabledCheck() const
{
    return ui->checkBox_Enable->isChecked();
}

// QSpinBox clamps a value outside its range, so period() may return another number than the one
// set.
void DialogConfig::setPeriod(int minutes)
{
    ui->spinBox_Period->setValue(minutes);
}

int DialogConfig::period() const
{
    return ui->spinBox_Period->value();
}

void DialogConfig::setShowTime(int seconds)
{
    ui->spinBox_ShowTime->setValue(seconds);
}

int DialogConfig::showTime() const
{
    return ui->spinBox_ShowTime->value();
}

void DialogConfig::setDevCount(int count)
{
    ui->spinBox_DevCount->setValue(count);
}

int DialogConfig::devCount() const
{
    return ui->spinBox_DevCount->value();
}

} // namespace plug_alerts
