/*
 * Sends the editor's text to the server as an SQL statement and shows either a result table or a
 * message. Initialisation fills the lists of tables and fields from one structure request, so
 * browsing them needs no further traffic. A run clears the old result first, then leaves its
 * outcome in the table or in runMessage, which the update slot shows after the base class has
 * finished. Saved queries live in a combo box whose index changes reload the editor, so code that
 * refills the box has to do so while the form is marked as initialising.
 */
#include "Form.h"
#include "ui_Form.h"

#include "frame/BusyGuard.h"
#include "frame/TableFill.h"
#include "frame/TextFileSave.h"
#include "gui/ExcelXml.h"
#include "gui/GuiHelpers.h"
#include "gui/WorkbookOpener.h"
#include "util/FileUtils.h"
#include "widgets/CellColours.h"
#include "widgets/Dialogs.h"
#include "widgets/Highlighter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalBlocker>
#include <QTextStream>

namespace plug_sqlconsole {

namespace {

const char kScript[] = "admin.cgi";
const char kSqlCommandField[] = "CMD=Sql";
const char kStructureCommand[] = "Get_StructureDB";
const char kQueryFilter[] = "*.sql";
const char kFontFamily[] = "Courier New";
const int kFontSize = 12;
const int kTransportTimeOut = 0;

const QLatin1String kCountKey("count");
const QLatin1String kFieldsKey("fields");
const QLatin1String kTableKey("table");

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    setUpdateBusyText(tr("Выполняется запрос..."));
    enableCopyKeys();
}

Form::~Form()
{
    // The highlighter goes while the editor's document still exists: the widgets are children of
    // the form and die later, in the base destructor. The pointer is null if initInterface never
    // ran, which delete accepts.
    delete highlighter;
    delete ui;
}

bool Form::initInterface(const QJsonObject&)
{
    QFont font(QLatin1String(kFontFamily), kFontSize);
    font.setFixedPitch(true);
    ui->textEdit->setFont(font);
    highlighter = new vexa::Highlighter(ui->textEdit->document(), vexa::Highlighter::Sql,
                                        vexa::CellColours(ui->textEdit).isDark());
    return loadDbStructure();
}

// Puts the form in its "not run yet" state; export stays off until fillResult has put at least one
// row in the table.
void Form::showUpdateHint()
{
    ui->label_ActCount->setText(tr("<--  Выполнить запрос"));
    ui->toolButton_ActExcel->setEnabled(false);
}

// Everything is emptied before the request, so a failure leaves blank lists rather than outdated
// ones, and its false makes initInterface fail as well.
bool Form::loadDbStructure()
{
    fillSavedQueries(QString());
    vexa::clearTable(ui->tableWidget_Result);
    ui->toolButton_ActExcel->setEnabled(false);
    ui->listWidget_Tables->clear();
    ui->listWidget_Fields->clear();
    transport()->setCommand(QLatin1String(kStructureCommand), false);
    if (!transport()->sendRequest(base_transport::Interface::ResultTable, kTransportTimeOut, QLatin1String(kScript)))
        return fail(transport()->errorString());
    for (const QJsonValue& element : transport()->replyData()) {
        const QJsonObject table = element.toObject();
        auto* item = new QListWidgetItem(table.value(kTableKey).toString());
        // The field array travels with the list item; a click on the table reads it from there
        // instead of asking the server.
        item->setData(Qt::UserRole, table.value(kFieldsKey).toArray());
        ui->listWidget_Tables->addItem(item);
    }
    showUpdateHint();
    return true;
}

void Form::on_toolButton_ActUpdate_clicked()
{
    FormFrame::on_toolButton_ActUpdate_clicked();
    if (!runMessage.isEmpty())
        vexa::showInformation(runMessage, nullptr);
}

bool Form::updateTable()
{
    // Cleared before the request, so a failed run can't show the message of an earlier one.
    runMessage.clear();
    vexa::clearTable(ui->tableWidget_Result);
    showUpdateHint();
    transport()->setResultType(base_transport::Interface::ResultTable);
    if (!transport()->sendData(QLatin1String(kScript), {QLatin1String(kSqlCommandField)},
                               ui->textEdit->toPlainText().toUtf8(), kTransportTimeOut))
        return fail(transport()->errorString() + QLatin1Char('\n') + transport()->replyText());
    const QJsonArray rows = transport()->replyData();
    // The first element describes the result and carries the count and the column names; data
    // starts at the second. Going through QVariant accepts the count as a number or as numeric
    // text, and a missing count reads as 0, which means no result set.
    if (rows.isEmpty() || rows.first().toObject().value(kCountKey).toVariant().toLongLong() == 0)
        runMessage = doneText();
    else
        fillResult(rows);
    return true;
}

QString Form::doneText() const
{
    const QString text = transport()->replyText();
    return text.isEmpty() ? tr("Выполнено.") : text;
}

// Needs at least one element, which updateTable has checked. The number of rows comes from the
// array and not from the count: 4 elements give a header and 3 rows.
void Form::fillResult(const QJsonArray& rows)
{
    QTableWidget* table = ui->tableWidget_Result;
    const QJsonArray names = rows.first().toObject().value(kFieldsKey).toArray();
    table->setColumnCount(names.size());
    for (int column = 0; column < names.size(); ++column) {
        auto* header = new QTableWidgetItem(names.at(column).toString());
        header->setTextAlignment(Qt::AlignCenter);
        table->setHorizontalHeaderItem(column, header);
    }
    // Painting is off while the cells are set, so a large result is not redrawn item by item; it
    // must be turned on again after the loop.
    table->setUpdatesEnabled(false);
    table->setRowCount(rows.size() - 1);
    for (int row = 0; row + 1 < rows.size(); ++row) {
        const QJsonArray values = rows.at(row + 1).toObject().value(kFieldsKey).toArray();
        // The first data row is grey; a short row ends with one empty cell.
        for (int column = 0; column < names.size(); ++column) {
            // With 4 names and 2 values, columns 0 and 1 get their texts, column 2 an empty item
            // and column 3 no item at all, so code reading this table must expect null from
            // item().
            const bool missing = column >= values.size();
            table->setItem(
                row, column,
                talvix::newListCell(missing ? QString() : values.at(column).toString(), row + 1, Qt::AlignCenter));
            if (missing)
                break;
        }
    }
    table->setUpdatesEnabled(true);
    ui->label_ActCount->setText(tr("Всего строк: %1").arg(table->rowCount()));
    vexa::fitListToContents(table);
    ui->toolButton_ActExcel->setEnabled(table->rowCount() > 0);
}

void Form::on_toolButton_ActExcel_clicked()
{
    const QString folder = session()->tempDir();
    talvix::BusyGuard busy(session(), tr("Экспорт данных в файл..."));
    const QString workbook = vexa::writeTableWorkbook(ui->tableWidget_Result, folder);
    // Both the failure and the box of a workbook that nothing opens come after the busy text.
    busy.hide();
    if (workbook.isEmpty())
        vexa::showError(tr("Ошибка при сохранении файла."), messageParent());
    else
        vexa::openWorkbook(workbook, folder, messageParent());
}

void Form::on_listWidget_Tables_itemClicked(QListWidgetItem* item)
{
    ui->listWidget_Fields->clear();
    for (const QJsonValue& field : item->data(Qt::UserRole).toJsonArray())
        ui->listWidget_Fields->addItem(field.toString());
}

void Form::on_listWidget_Tables_itemDoubleClicked(QListWidgetItem* item)
{
    insertQuoted(item);
}

void Form::on_listWidget_Fields_itemDoubleClicked(QListWidgetItem* item)
{
    insertQuoted(item);
}

// Inserts at the cursor, replacing a selection if there is one: orders becomes "orders". The
// document counts as modified afterwards, so the next replacement of the text asks first.
void Form::insertQuoted(const QListWidgetItem* item)
{
    ui->textEdit->insertPlainText(quoted(item->text()));
}

// Clearing and refilling the box emits index changes, which the slot ignores only while the form
// is initialising. A non-empty path names the entry to select afterwards.
void Form::fillSavedQueries(const QString& path)
{
    QComboBox* box = ui->comboBox_SavedSQL;
    box->clear();
    box->addItem(QIcon(), tr("-Не выбран-"));
    const QString folder = session()->dataDir();
    const QStringList names =
        QDir(folder).entryList({QLatin1String(kQueryFilter)}, QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
    for (const QString& name : names)
        box->addItem(vexa::fileNameFromPath(name), QString(folder + name));
    if (!path.isEmpty()) {
        const int found = box->findData(path);
        // findData gives -1 for a path that is not listed, such as a file saved in another folder,
        // and entry 0 is the "not selected" one; in both cases the box stays on entry 0.
        if (found > 0)
            box->setCurrentIndex(found);
    }
    shownQueryIndex = box->currentIndex();
}

void Form::on_comboBox_SavedSQL_currentIndexChanged(int index)
{
    if (isInitialising())
        return;
    // The box has already moved when this slot runs, so a refusal has to put it back: from entry 2
    // to 5 and refused, it returns to 2. The blocker keeps that step from calling the slot again
    // and repeating the question.
    if (!mayReplaceQuery()) {
        const QSignalBlocker blocker(ui->comboBox_SavedSQL);
        ui->comboBox_SavedSQL->setCurrentIndex(shownQueryIndex);
        return;
    }
    shownQueryIndex = index;
    // Emptied before loading, so entry 0, which has no path, gives a blank editor, and so does a
    // file that can't be opened.
    ui->textEdit->clear();
    ui->textEdit->document()->setModified(false);
    const QString path = ui->comboBox_SavedSQL->itemData(index).toString();
    if (!path.isEmpty())
        loadQueryFile(path);
}

bool Form::mayReplaceQuery()
{
    if (ui->textEdit->toPlainText().isEmpty() || !ui->textEdit->document()->isModified())
        return true;
    return vexa::showConfirmation(tr("Заменить текст запроса? Несохраненные изменения будут потеряны."),
                                  messageParent());
}

// Leaves the saved-query box alone, so a file taken from the open dialog doesn't change the
// selected entry. If the file can't be opened, the editor keeps what it held.
void Form::loadQueryFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        vexa::showError(tr("Не удалось открыть файл\n%1").arg(path), messageParent());
        return;
    }
    talvix::BusyGuard busy(session(), tr("Чтение файла..."));
    QTextStream in(&file);
    // Text mode has turned CR LF into a single LF, so one character is enough to drop. Only one
    // break goes: a text ending in two keeps the first.
    QString text = in.readAll();
    // The line break a save puts after the text.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    ui->textEdit->setPlainText(text);
    ui->textEdit->document()->setModified(false);
}

void Form::on_toolButton_Open_clicked()
{
    if (!mayReplaceQuery())
        return;
    const QString path = vexa::getOpenFileName(messageParent(), tr("Открыть файл запроса"), session()->dataDir(),
                                               tr("Файлы Sql (*.sql);;Все файлы (*)"));
    if (!path.isEmpty())
        loadQueryFile(path);
}

void Form::on_toolButton_Save_clicked()
{
    // The selected query's own path is suggested, so saving it again needs no typing; entry 0 has
    // no path and offers the data folder.
    const QString current = ui->comboBox_SavedSQL->currentData().toString();
    const QString path =
        vexa::getSaveFileName(messageParent(), tr("Сохранить файл"), current.isEmpty() ? session()->dataDir() : current,
                              tr("Файл запроса Sql (*.sql);;Все файлы (*)"));
    if (path.isEmpty())
        return;
    if (!talvix::saveTextFile(session(), path, ui->textEdit->toPlainText(), messageParent()))
        return;
    ui->textEdit->document()->setModified(false);
    // The list is rebuilt because the file may be new. Without the flag the index changes would
    // reach the slot, which would empty the editor and reload it from disk.
    setInitialising(true);
    fillSavedQueries(path);
    setInitialising(false);
    vexa::showInformation(tr("Файл сохранен."), messageParent());
}

} // namespace plug_sqlconsole
