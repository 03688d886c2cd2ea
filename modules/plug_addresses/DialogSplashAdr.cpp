/*
 * Shows and hides a busy window whose button only emits cancel(): stopping the work and calling
 * hideStatus() are left to the receiver.
 */
#include "DialogSplashAdr.h"

#include "ui_DialogSplashAdr.h"

namespace plug_addresses {

DialogSplashAdr::DialogSplashAdr(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::DialogSplashAdr)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Tool);
    ui->progressBar->setEnabled(false);
    connect(ui->toolButton_Cancel, &QToolButton::clicked, this, &DialogSplashAdr::cancel);
}

DialogSplashAdr::~DialogSplashAdr()
{
    delete ui;
}

// A further call while the window is up just changes its text.
void DialogSplashAdr::showStatus(const QString& text)
{
    ui->labelText->setText(text);
    ui->progressBar->setEnabled(true);
    show();
}

void DialogSplashAdr::hideStatus()
{
    hide();
    ui->progressBar->setEnabled(false);
}

} // namespace plug_addresses
