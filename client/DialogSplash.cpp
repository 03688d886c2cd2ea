/*
 * Wraps the form's label, progress bar and cancel button so that one dialog can be shown and
 * hidden repeatedly, with the bar enabled only while it is up.
 */
#include "DialogSplash.h"

#include "ui_DialogSplash.h"

DialogSplash::DialogSplash(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::DialogSplash)
{
    ui->setupUi(this);
    // Without a frame there is no title bar to close the dialog by.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Tool);
    ui->progressBar->setEnabled(false);
    connect(ui->toolButton_Cancel, &QToolButton::clicked, this, &DialogSplash::cancel);
}

DialogSplash::~DialogSplash()
{
    delete ui;
}

void DialogSplash::showStatus(const QString& text)
{
    ui->labelText->setText(text);
    ui->progressBar->setEnabled(true);
    show();
}

void DialogSplash::setStatusText(const QString& text)
{
    ui->labelText->setText(text);
}

void DialogSplash::hideStatus()
{
    hide();
    ui->progressBar->setEnabled(false);
}

QString DialogSplash::statusText() const
{
    return ui->labelText->text();
}
