/*
 * Drives a log viewer in two requests: one lists a day's files, and a click on a name then fetches
 * that file's lines. The lines are joined into logText, which showLog renders as HTML, so a change
 * of background needs no new request. The slots that send requests hold the frame's initialising
 * flag while they work, and most other slots do nothing while it is set. Search and save work on
 * the text pane rather than on logText. Filter hooks let a derived viewer check, keep and send its
 * own parameters.
 */
#include "frame/logviewer/LogViewerForm.h"
#include "ui_LogViewerForm.h"

#include "frame/BusyGuard.h"
#include "frame/Clock.h"
#include "frame/TextFileSave.h"

#include "gui/GuiHelpers.h"
#include "log/LogFunctions.h"
#include "util/FileUtils.h"
#include "widgets/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>

namespace talvix {

namespace {

const char kScript[] = "admin.cgi";
const char kFileCommand[] = "Get_LogFile";
const char kDateFormat[] = "yyyy-MM-dd";
const char kDirKey[] = "dir";
const int kTransportTimeOut = 0;

const QLatin1String kFileKey("file");
const QLatin1String kOpenKey("open");
const QLatin1String kDateParameter("Date");
const QLatin1String kNameParameter("Name");

const char kLightText[] = "#000000";
const char kLightBackground[] = "#ffffff";
const char kDarkText[] = "#ffffff";
const char kDarkBackground[] = "#000000";
// The pre element keeps line feeds and runs of spaces that HTML would otherwise fold.
const char kHtmlStart[] =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head><body><pre>";
const char kHtmlEnd[] = "</pre></body></html>";

} // namespace

LogViewerForm::LogViewerForm(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
    , ui(new Ui::LogViewerForm)
{
    // setupUi also connects the on_<object>_<signal> slots by name, so renaming a widget in the
    // designer form silently disconnects its slot.
    ui->setupUi(this);
}

LogViewerForm::~LogViewerForm()
{
    delete ui;
}

QWidget* LogViewerForm::filterPanel() const
{
    return ui->widget_Filters;
}

bool LogViewerForm::initInterface(const QJsonObject&)
{
    initFilters();
    ui->dateEdit->setDate(Clock::today());
    saveDir = savedValue(QLatin1String(kDirKey), QString()).toString();
    // Restored before showLog, which reads the box to choose the colours.
    restoreWidget(ui->checkBox_Dark);
    logText.clear();
    showLog();
    return true;
}

void LogViewerForm::initFilters()
{
}

bool LogViewerForm::checkFilters()
{
    return true;
}

void LogViewerForm::saveFilters()
{
}

void LogViewerForm::on_pushButton_clicked()
{
    if (isInitialising())
        return;
    // Blocks a second list request, a file click and a re-sort until this request has ended.
    setInitialising(true);
    {
        BusyGuard busy(session(), tr("Чтение списка файлов..."));
        if (!loadFileList()) {
            // The busy text goes before the error dialog opens, not when the guard leaves its
            // scope.
            busy.hide();
            vexa::showError(lastErrorText(), messageParent());
        }
    }
    setInitialising(false);
}

bool LogViewerForm::loadFileList()
{
    // The check comes before anything is cleared, so a refusal leaves the old list and text in
    // place. A request that fails later leaves them empty.
    if (!checkFilters())
        return false;
    saveFilters();
    logText.clear();
    ui->textEdit->clear();
    ui->listWidget_Files->clear();
    ui->label->clear();
    transport()->setCommand(listCommand(), false);
    transport()->addParamString(kDateParameter, dateText());
    addListParameters();
    if (!sendRequest())
        return fail(transport()->errorString());
    listFiles(transport()->replyData());
    return true;
}

void LogViewerForm::listFiles(const QJsonArray& elements)
{
    int unopened = 0;
    for (const QJsonValue& element : elements) {
        const QJsonObject file = element.toObject();
        // A missing or non-boolean "open" reads as false, so such a file is counted as unopened.
        // With five elements, two of them not open, the caption reports 3 found and 2 unopened.
        if (openedOnly && !file.value(kOpenKey).toBool()) {
            ++unopened;
            continue;
        }
        ui->listWidget_Files->addItem(file.value(kFileKey).toString());
    }
    QString caption = tr("Найдено файлов: %1").arg(ui->listWidget_Files->count());
    if (unopened != 0)
        caption += tr("; Не удалось открыть: %1").arg(unopened);
    ui->label->setText(caption);
    sortFiles();
}

void LogViewerForm::on_listWidget_Files_itemClicked(QListWidgetItem* item)
{
    if (isInitialising())
        return;
    setInitialising(true);
    logText.clear();
    BusyGuard busy(session(), tr("Чтение log файла..."));
    ui->textEdit->clear();
    ui->label->setText(tr("Текст лог файла:"));
    transport()->setCommand(QLatin1String(kFileCommand), false);
    transport()->addParamString(kDateParameter, dateText());
    transport()->addParamString(kNameParameter, item->text());
    // The result is kept so that the busy text can be hidden before an error is shown. After a
    // failure logText stays empty.
    const bool sent = sendRequest();
    if (sent) {
        // A text sent with the reply replaces the default caption.
        if (!transport()->replyText().isEmpty())
            ui->label->setText(transport()->replyText());
        for (const QJsonValue& line : transport()->replyData())
            logText += line.toString() + QLatin1Char('\n');
        showLog();
    }
    busy.hide();
    if (!sent) {
        setLastError(transport()->errorString());
        vexa::showError(lastErrorText(), messageParent());
    }
    setInitialising(false);
}

bool LogViewerForm::sendRequest()
{
    return transport()->sendRequest(base_transport::Interface::ResultTable, kTransportTimeOut, QLatin1String(kScript));
}

void LogViewerForm::showLog()
{
    const bool dark = ui->checkBox_Dark->isChecked();
    ui->textEdit->setStyleSheet(
        QStringLiteral("QTextEdit { font: 12pt \"Courier New\"; color: %1; background-color: %2; }")
            .arg(QLatin1String(dark ? kDarkText : kLightText),
                 QLatin1String(dark ? kDarkBackground : kLightBackground)));
    ui->textEdit->setHtml(QLatin1String(kHtmlStart) + vexa::logLineToHtml(vexa::LogHtmlSpan, logText, dark)
                          + QLatin1String(kHtmlEnd));
    ui->textEdit->verticalScrollBar()->setValue(0);
    // The search runs forward from the cursor, so a newly shown log is searched from its first
    // character.
    ui->textEdit->moveCursor(QTextCursor::Start);
}

void LogViewerForm::on_toolButton_Search_clicked()
{
    // An empty log still shows one blank.
    if (ui->textEdit->toPlainText().trimmed().isEmpty())
        return;
    // A match becomes the selection and moves the cursor, so the next click finds the following
    // one.
    if (ui->textEdit->find(ui->lineEdit_Search->text()))
        return;
    if (!vexa::showConfirmation(tr("Строка не найдена. Продолжить поиск с начала файла?"), messageParent()))
        return;
    ui->textEdit->verticalScrollBar()->setValue(0);
    QTextCursor cursor = ui->textEdit->textCursor();
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::Start);
    cursor.endEditBlock();
    ui->textEdit->setTextCursor(cursor);
    // Clicking again repeats the search from the start. If the text occurs nowhere, the question
    // returns until it is declined.
    ui->toolButton_Search->click();
}

void LogViewerForm::on_checkBox_Sort_toggled(bool)
{
    if (!isInitialising())
        sortFiles();
}

void LogViewerForm::sortFiles()
{
    // Sorts once and does not keep the list sorted, so listFiles calls it after each fill. Names
    // compare as text: 10.log comes before 9.log in ascending order.
    ui->listWidget_Files->sortItems(ui->checkBox_Sort->isChecked() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void LogViewerForm::on_checkBox_Dark_toggled(bool)
{
    if (isInitialising())
        return;
    saveDarkChoice();
    showLog();
}

void LogViewerForm::saveDarkChoice()
{
    saveWidget(ui->checkBox_Dark);
}

void LogViewerForm::on_toolButton_Save_clicked()
{
    const QListWidgetItem* current = ui->listWidget_Files->currentItem();
    // The folder already ends with a separator, so the name is appended directly. Without a
    // selected file only the folder is proposed.
    const QString path =
        vexa::getSaveFileName(this, tr("Сохранить файл"), saveDir + (current ? current->text() : QString()),
                              tr("Файл лог файла (*.log);;Все файлы (*)"));
    if (path.isEmpty())
        return;
    if (!saveTextFile(session(), path, ui->textEdit->toPlainText(), messageParent()))
        return;
    // The folder is remembered only after the file was written; a cancelled or failed save keeps
    // the previous one.
    saveDir = vexa::filePathFromFileName(path, true);
    saveValue(QLatin1String(kDirKey), saveDir);
    vexa::showInformation(tr("Файл сохранен."), messageParent());
}

QString LogViewerForm::dateText() const
{
    return ui->dateEdit->date().toString(QLatin1String(kDateFormat));
}

QVariant LogViewerForm::savedValue(const QString& suffix, const QVariant& defaultValue) const
{
    // The suffix follows the state key without a separator. Widget names and "dir" share these
    // keys, so a saved widget must not be named "dir".
    return session()->value(stateKey() + suffix, defaultValue);
}

void LogViewerForm::saveValue(const QString& suffix, const QVariant& value)
{
    session()->setValue(stateKey() + suffix, value);
}

// The object name is part of the key, so renaming a widget loses its stored value. Other widget
// types are ignored.
void LogViewerForm::saveWidget(QWidget* widget)
{
    const QString name = widget->objectName();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        saveValue(name, edit->text());
    else if (auto* spin = qobject_cast<QSpinBox*>(widget))
        saveValue(name, spin->value());
    else if (auto* check = qobject_cast<QCheckBox*>(widget))
        saveValue(name, check->isChecked());
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        session()->saveComboBox(combo, stateKey());
}

void LogViewerForm::restoreWidget(QWidget* widget)
{
    const QString name = widget->objectName();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(savedValue(name, QString()).toString());
    else if (auto* spin = qobject_cast<QSpinBox*>(widget))
        spin->setValue(savedValue(name, 0).toInt());
    else if (auto* check = qobject_cast<QCheckBox*>(widget))
        check->setChecked(savedValue(name, false).toBool());
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        session()->restoreComboBox(combo, stateKey());
}

} // namespace talvix
