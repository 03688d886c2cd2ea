/*
 * Shows one offered version with its description and passes the user's choice on. The owner fills
 * it through setVersionInfo() before showing it; one button closes it, the other emits
 * installNow() and then closes it.
 */
#include "DialogUpdVersion.h"

#include "ui_DialogUpdVersion.h"

#include <QDesktopServices>
#include <QTextDocument>
#include <QUrl>

namespace {

const char kDocumentTitle[] = "Описание";

} // namespace

DialogUpdVersion::DialogUpdVersion(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::DialogUpdVersion)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // The description comes from the download site: only web links leave the dialog, for
    // the system's browser; the browser itself never follows one.
    connect(ui->textBrowser, &QTextBrowser::anchorClicked, this, &DialogUpdVersion::openLink);
}

DialogUpdVersion::~DialogUpdVersion()
{
    delete ui;
}

void DialogUpdVersion::setVersionInfo(const QString& version, const QString& description)
{
    ui->label_Version->setText(version);
    // Text without markup goes in as plain text, so its line breaks stay.
    if (Qt::mightBeRichText(description))
        ui->textBrowser->setHtml(description);
    else
        ui->textBrowser->setPlainText(description);
    // Set after the text, because loading new text clears the document together with its title.
    ui->textBrowser->document()->setMetaInformation(QTextDocument::DocumentTitle, QString::fromUtf8(kDocumentTitle));
    ui->textBrowser->moveCursor(QTextCursor::Start);
    ui->textBrowser->ensureCursorVisible();
}

void DialogUpdVersion::on_pushButton_clicked()
{
    close();
}

void DialogUpdVersion::on_pushButton_2_clicked()
{
    emit installNow();
    close();
}

void DialogUpdVersion::openLink(const QUrl& url)
{
    // A relative link has an empty scheme and is dropped here.
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        QDesktopServices::openUrl(url);
}
