/*
 * Requests an analysis of chosen devices over a period, shows it as a table, and saves results and
 * collected data to files. An update gathers device records from up to five list files and one
 * typed line, sends them in portions, and lets SessionTable add each reply to the table; its
 * selected cells feed the details view and the text report. Other buttons save the watch table, or
 * fetch and delete the binary file on the server. The period and the device sources are kept in
 * the session under the widget names.
 */
#include "Form.h"

#include "Dialog.h"
#include "SessionTable.h"
#include "ui_Form.h"

#include "frame/BusyGuard.h"
#include "frame/Clock.h"
#include "gui/GuiHelpers.h"
#include "http/HttpClient.h"
#include "http/ProfileProxy.h"
#include "metering/DeviceListFile.h"
#include "reply/JsonNumbers.h"
#include "reply/RequestFields.h"
#include "util/FileUtils.h"
#include "widgets/Dialogs.h"
#include "widgets/TableHelpers.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QTextStream>

namespace plug_rawdata {

namespace {

const char kScript[] = "admin.cgi";
const char kBinaryFile[] = "tmp/data.bin";
const char kDayFormat[] = "yyyy-MM-dd";
const int kFileSlots = 5;
// Slot 6 has the same check box and edit as the others but holds one device line instead of a
// path, so only slots 1 to 5 are read as files.
const int kLineSlot = 6;
const int kFirstDayColumn = 2;
const int kWatchPage = 10000;
const int kByteMask = 0xFF;
const int kDownloadLimit = 600000; // ten minutes

// Devices per "DevAnalyse" request: the longer the period, the fewer.
int devicesPerRequest(int days)
{
    // A period of up to 3 days allows 40 devices, 4 to 8 days allow 25, and 9 days or more allow
    // 15.
    if (days > 8)
        return 15;
    if (days >= 4)
        return 25;
    return 40;
}

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
    , ui(new Ui::Form)
    , m_downloadLimit(kDownloadLimit)
{
    ui->setupUi(this);
    setUpdateBusyText(tr("Запрос данных..."));
    enableCopyKeys();
}

Form::~Form()
{
    delete ui;
}

QCheckBox* Form::fileCheck(int slot) const
{
    // findChild gives null for an unknown name and the callers use the pointer untested, so the
    // form must keep the names checkBox_File_1 to checkBox_File_6.
    return findChild<QCheckBox*>(QStringLiteral("checkBox_File_%1").arg(slot));
}

QLineEdit* Form::fileEdit(int slot) const
{
    // The edits follow the same rule: lineEdit_File_1 to lineEdit_File_6 must exist in the form.
    return findChild<QLineEdit*>(QStringLiteral("lineEdit_File_%1").arg(slot));
}

bool Form::initInterface(const QJsonObject&)
{
    vexa::clearTable(ui->tableWidget_Result);
    ui->toolButton_ActExcel->setVisible(tableExport() != nullptr);
    ui->toolButton_ActExcel->setEnabled(false);
    ui->toolButton_ActTextFull->setEnabled(false);
    ui->toolButton_ActTextShort->setEnabled(false);
    ui->toolButton_ActTextShort->hide();
    ui->label_Info->clear();
    restoreInputs();
    // The first list file gives the starting folder of the file dialogs, so the inputs have to be
    // restored before this.
    m_lastDir = vexa::filePathFromFileName(ui->lineEdit_File_1->text(), true);
    ui->textBrowser->clear();
    return true;
}

void Form::restoreInputs()
{
    // Without stored values both ends get this same moment, which makes a period of one day.
    const QDateTime now = talvix::Clock::now().toUTC();
    for (QDateTimeEdit* edit : {ui->dateTimeEdit_Start, ui->dateTimeEdit_End})
        edit->setDateTime(session()->value(stateKey() + edit->objectName(), now).toDateTime());
    // Setting a box can fire its toggled slot; saveChecked returns early during initialisation, so
    // restoring neither saves nor asks for an update.
    for (int slot = 1; slot <= kLineSlot; ++slot) {
        QCheckBox* check = fileCheck(slot);
        check->setChecked(session()->value(stateKey() + check->objectName(), false).toBool());
        QLineEdit* edit = fileEdit(slot);
        edit->setText(session()->value(stateKey() + edit->objectName(), QString()).toString());
    }
}

void Form::saveValue(QWidget* widget, const QVariant& value)
{
    // The key is the one restoreInputs reads, so renaming a widget in the form loses its stored
    // value.
    session()->setValue(stateKey() + widget->objectName(), value);
}

void Form::showUpdateHint()
{
    FormFrame::showUpdateHint();
    // Once an input has changed, the table no longer answers to the inputs, so it cannot be
    // exported until the next update.
    ui->toolButton_ActExcel->setEnabled(false);
}

void Form::on_dateTimeEdit_Start_dateTimeChanged(const QDateTime&)
{
    changePeriod(ui->dateTimeEdit_Start, ui->dateTimeEdit_End, true);
}

void Form::on_dateTimeEdit_End_dateTimeChanged(const QDateTime&)
{
    changePeriod(ui->dateTimeEdit_End, ui->dateTimeEdit_Start, false);
}

// Keeps the start from lying after the end by moving the other edit to the changed one's moment.
// With an end at 10:00, a start set to 12:00 moves the end to 12:00. That move fires the other
// edit's slot, which comes back here, finds no crossing because the two are equal, and saves its
// own value, so both ends are stored.
void Form::changePeriod(QDateTimeEdit* changed, QDateTimeEdit* other, bool changedIsStart)
{
    if (isInitialising())
        return;
    const bool crossed =
        changedIsStart ? other->dateTime() < changed->dateTime() : changed->dateTime() < other->dateTime();
    if (crossed)
        other->setDateTime(changed->dateTime());
    saveValue(changed, changed->dateTime());
    showUpdateHint();
}

// Qt connects these slots by their names, so slot and widget must be renamed together; each one
// only passes its number on.
void Form::on_checkBox_File_1_toggled(bool checked)
{
    saveChecked(1, checked);
}
void Form::on_checkBox_File_2_toggled(bool checked)
{
    saveChecked(2, checked);
}
void Form::on_checkBox_File_3_toggled(bool checked)
{
    saveChecked(3, checked);
}
void Form::on_checkBox_File_4_toggled(bool checked)
{
    saveChecked(4, checked);
}
void Form::on_checkBox_File_5_toggled(bool checked)
{
    saveChecked(5, checked);
}
void Form::on_checkBox_File_6_toggled(bool checked)
{
    saveChecked(6, checked);
}
void Form::on_toolButton_File_1_clicked()
{
    chooseListFile(1);
}
void Form::on_toolButton_File_2_clicked()
{
    chooseListFile(2);
}
void Form::on_toolButton_File_3_clicked()
{
    chooseListFile(3);
}
void Form::on_toolButton_File_4_clicked()
{
    chooseListFile(4);
}
void Form::on_toolButton_File_5_clicked()
{
    chooseListFile(5);
}

void Form::saveChecked(int slot, bool checked)
{
    if (isInitialising())
        return;
    saveValue(fileCheck(slot), checked);
    showUpdateHint();
}

QString Form::askListFile()
{
    return vexa::getOpenFileName(this, tr("Открыть файл со списком устройств"), m_lastDir,
                                 tr("Файлы списков устройств ZRV (*.zrv);;Все файлы (*)"));
}

void Form::chooseListFile(int slot)
{
    QLineEdit* edit = fileEdit(slot);
    // The dialog starts from the path already in this slot, not from the folder used last.
    m_lastDir = vexa::filePathFromFileName(edit->text(), true);
    const QString fileName = askListFile();
    // A cancelled dialog gives an empty name, and the slot keeps its earlier file.
    if (fileName.isEmpty())
        return;
    edit->setText(fileName);
    saveValue(edit, fileName);
    showUpdateHint();
}

void Form::on_toolButton_File_6_clicked()
{
    // Here the file is only a source to choose from: the chosen line goes into the field and is
    // saved, the path is not.
    const QString fileName = askListFile();
    if (fileName.isEmpty())
        return;
    Dialog dialog(messageParent(), fileName);
    if (vexa::execDialog(&dialog) != QDialog::Accepted)
        return;
    const QString line = dialog.selectedLine();
    // A longer line would be cut by the field and name another device.
    if (line.size() > ui->lineEdit_File_6->maxLength()) {
        vexa::showError(tr("Строка слишком длинная для поля прибора:\n") + line, messageParent());
        return;
    }
    ui->lineEdit_File_6->setText(line);
    saveValue(ui->lineEdit_File_6, line);
    showUpdateHint();
}

void Form::on_lineEdit_File_6_editingFinished()
{
    if (isInitialising())
        return;
    saveValue(ui->lineEdit_File_6, ui->lineEdit_File_6->text());
    showUpdateHint();
}

void Form::on_toolButton_ActUpdate_clicked()
{
    // The lists are local files: a box about an unreadable line comes before the busy
    // text, never behind it.
    m_refreshDevices.clear();
    // gatherDevices appends, so the buffer had to be emptied first. updateTable works from these
    // bytes and does not read the files again.
    gatherDevices(&m_refreshDevices);
    FormFrame::on_toolButton_ActUpdate_clicked();
}

bool Form::updateTable()
{
    ui->textBrowser->clear();
    const QDate first = ui->dateTimeEdit_Start->date();
    // Both end days count: the same day twice gives 1, and the 3rd to the 5th gives 3.
    const int days = int(first.daysTo(ui->dateTimeEdit_End->date())) + 1;
    SessionTable(ui->tableWidget_Result).setPeriod(first, days);
    const QStringList fields{
        QStringLiteral("CMD=DevAnalyse"), QStringLiteral("StartDate=") + first.toString(QLatin1String(kDayFormat)),
        QStringLiteral("EndDate=") + ui->dateTimeEdit_End->date().toString(QLatin1String(kDayFormat))};
    ui->label_ActCount->setText(tr("Всего устройств: ") + QLatin1Char('0'));
    vexa::resizeTableToContents(ui->tableWidget_Result);
    // The portion is counted in bytes but is a whole number of records, so no device is split
    // between two requests. With a period of 3 days, 60 devices go out as 40 and then 20; mid()
    // cuts the last portion to what is left.
    const int requestSize = devicesPerRequest(days) * talvix::DeviceListFile::kRecordSize;
    for (int offset = 0; offset < m_refreshDevices.size(); offset += requestSize) {
        // The first failed request ends the update, and rows added by earlier portions stay in the
        // table.
        if (!requestDevices(fields, m_refreshDevices.mid(offset, requestSize)))
            return false;
        // Pending events are handled between requests, so the rows and the count so far can be
        // painted.
        QCoreApplication::processEvents();
    }
    const int total = ui->tableWidget_Result->rowCount();
    ui->label_ActCount->setText(tr("Всего устройств: ") + QString::number(total));
    vexa::resizeTableToContents(ui->tableWidget_Result);
    ui->toolButton_ActExcel->setEnabled(total > 0);
    return true;
}

// Appends the records of the ticked list files in slot order, then the typed device. Only a typed
// line that cannot be parsed makes the result false.
bool Form::gatherDevices(QByteArray* devices)
{
    for (int slot = 1; slot <= kFileSlots; ++slot) {
        const QString path = fileEdit(slot)->text();
        // A ticked slot whose file no longer exists is passed over without a message.
        if (fileCheck(slot)->isChecked() && vexa::fileExists(path))
            readDeviceListFile(path, devices);
    }
    const QString line = ui->lineEdit_File_6->text();
    // An unticked or empty line is no error: the devices from the files stand alone.
    if (!ui->checkBox_File_6->isChecked() || line.isEmpty())
        return true;
    quint8 type = 0;
    quint32 identNum = 0;
    quint8 version = 0;
    quint16 manufacturer = 0;
    if (!talvix::DeviceListFile::parseDeviceLine(line, &type, &identNum, &version, &manufacturer)) {
        vexa::showError(tr("Не удалось прочитать параметры устройства из строки:\n") + line, messageParent());
        return false;
    }
    devices->append(talvix::DeviceListFile::deviceRecord(type, identNum, version, manufacturer));
    return true;
}

void Form::readDeviceListFile(const QString& path, QByteArray* devices)
{
    talvix::DeviceListFile file(path);
    // A failure is shown but not returned, so the remaining slots are still read.
    if (!file.readRecords(devices))
        vexa::showError(file.lastError(), messageParent());
}

// Sends one portion of records and adds the reply to the table; error texts from the transport and
// from SessionTable both end up in fail.
bool Form::requestDevices(const QStringList& fields, const QByteArray& devices)
{
    transport()->setResultType(base_transport::Interface::ResultTable);
    if (!transport()->sendData(QLatin1String(kScript), fields, devices, 0))
        return fail(transport()->errorString());
    QString error;
    const bool added = SessionTable(ui->tableWidget_Result).addDevices(transport()->replyData(), &error);
    // The count and the widths are renewed before the result is judged, so they match the table
    // after a refused reply as well.
    ui->label_ActCount->setText(tr("Всего устройств: ") + QString::number(ui->tableWidget_Result->rowCount()));
    vexa::resizeTableToContents(ui->tableWidget_Result);
    return added || fail(error);
}

void Form::on_toolButton_ActExcel_clicked()
{
    exportTable(ui->tableWidget_Result, QString(), QString());
}

void Form::on_tableWidget_Result_currentCellChanged(int currentRow, int currentColumn, int, int)
{
    if (isInitialising())
        return;
    // Without a current cell Qt passes -1, and the details are emptied.
    if (currentRow < 0 || currentColumn < 0) {
        ui->textBrowser->clear();
        return;
    }
    ui->textBrowser->setHtml(SessionTable::detailsHtml(ui->tableWidget_Result, currentRow, currentColumn));
}

void Form::on_tableWidget_Result_itemSelectionChanged()
{
    bool withRecords = false;
    // One selected day cell with records is enough. The columns before kFirstDayColumn do not
    // count, as textReport skips them too.
    for (const QTableWidgetItem* cell : ui->tableWidget_Result->selectedItems())
        withRecords = withRecords || (cell->column() >= kFirstDayColumn && !SessionTable::records(cell).isEmpty());
    ui->toolButton_ActTextFull->setEnabled(withRecords);
}

QString Form::askSaveFile(const QString& filter)
{
    const QString fileName = vexa::getSaveFileName(this, tr("Сохранить файл"), m_lastDir, filter);
    // Only a chosen file moves the remembered folder; a cancelled dialog leaves it alone.
    if (!fileName.isEmpty())
        m_lastDir = vexa::filePathFromFileName(fileName, true);
    return fileName;
}

// Shows its error at once, so the callers just return; commitSaveFile instead leaves its text for
// showSaveResult.
bool Form::openSaveFile(QSaveFile* file, QIODevice::OpenMode mode)
{
    if (file->open(mode))
        return true;
    vexa::showError(tr("Не удалось открыть файл\n") + file->fileName(), messageParent());
    return false;
}

bool Form::commitSaveFile(QSaveFile* file)
{
    return file->commit() || fail(tr("Не удалось записать файл\n") + file->fileName());
}

void Form::showSaveResult(bool saved)
{
    if (saved)
        vexa::showInformation(tr("Файл сохранен."), messageParent());
    else
        vexa::showError(lastErrorText(), messageParent());
}

void Form::on_toolButton_WatchTable_clicked()
{
    const QString fileName = askSaveFile(tr("Файл данных DAT (*.dat);;Все файлы (*)"));
    if (fileName.isEmpty())
        return;
    // The file takes the place of an earlier one only once every page is written.
    QSaveFile file(fileName);
    if (!openSaveFile(&file, QIODevice::WriteOnly))
        return;
    talvix::BusyGuard busy(session(), tr("Получение данных..."));
    // The commit is reached only after all pages are written. Otherwise the file is destroyed
    // uncommitted, and QSaveFile drops what it had written.
    const bool saved = writeWatchTable(&file) && commitSaveFile(&file);
    // The busy window is taken away before the result box, which would otherwise open while it is
    // still up.
    busy.hide();
    showSaveResult(saved);
}

// Reads the table page by page until a page comes back short. With 25000 values the offsets 0,
// 10000 and 20000 give 10000, 10000 and 5000; with exactly 20000 the third page is empty and ends
// the loop.
bool Form::writeWatchTable(QSaveFile* file)
{
    for (int offset = 0;; offset += kWatchPage) {
        transport()->setCommand(QStringLiteral("WatchAnalyse"), false);
        transport()->addParamInt(QStringLiteral("Offset"), offset);
        if (!transport()->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
            return fail(transport()->errorString());
        const QJsonArray page = transport()->replyData();
        QByteArray bytes;
        bytes.reserve(page.size());
        // Each number gives one byte, its lowest 8 bits: 255 stays 255 and 256 becomes 0.
        for (const QJsonValue& value : page)
            bytes.append(char(talvix::wholeNumber(value, 0) & kByteMask));
        // write() returns the bytes taken, or -1 on an error, so this one comparison catches both
        // a short and a failed write.
        if (file->write(bytes) != bytes.size())
            return fail(tr("Не удалось записать файл\n") + file->fileName());
        if (page.size() < kWatchPage)
            return true;
    }
}

void Form::on_pushButton_BinFile_clicked()
{
    setLastError(QString());
    const QString fileName = askSaveFile(tr("Бинарный файл bin (*.bin);;Все файлы (*)"));
    if (fileName.isEmpty())
        return;
    talvix::BusyGuard busy(session(), tr("Получение данных..."));
    QByteArray data;
    // The whole reply is in memory before the target is opened, so a failed download does not
    // touch an existing file.
    const bool saved = downloadBinaryFile(&data) && writeBinaryFile(fileName, data);
    busy.hide();
    showSaveResult(saved);
}

bool Form::downloadBinaryFile(QByteArray* data)
{
    vexa::HttpClient client;
    // The form's cancel signal ends a running download. The client is local, and Qt drops the
    // connection when it is destroyed.
    connect(this, &Form::cancel, &client, &vexa::HttpClient::abortRequest);
    client.url = session()->serverUrl() + QLatin1String(kBinaryFile);
    client.timeout = m_downloadLimit;
    vexa::applyProfileProxy(&client, *session());
    // The token goes as a header: in the address it would show in error texts and proxy logs.
    const QString token = transport()->authToken();
    // Without a token the request goes out without this header.
    if (!token.isEmpty())
        client.headers.insert(talvix::kAuthField, token.toUtf8());
    if (!client.getOrPost(true))
        return fail(client.errorString);
    *data = client.replyData;
    return true;
}

bool Form::writeBinaryFile(const QString& fileName, const QByteArray& data)
{
    // Errors are left as text here because the busy window is still up; the caller shows them once
    // it is hidden.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(tr("Не удалось открыть файл\n") + fileName);
    if (file.write(data) != data.size())
        return fail(tr("Не удалось записать файл\n") + fileName);
    return commitSaveFile(&file);
}

void Form::on_pushButton_Del_clicked()
{
    if (!vexa::showQuestion(tr("Удалить с сервера файл с накопленными бинарными данными?"), nullptr))
        return;
    talvix::BusyGuard busy(session(), tr("Выполнение запроса..."));
    transport()->setCommand(QStringLiteral("DelFile"), false);
    // This is the path downloadBinaryFile reads, so both buttons concern the same server file and
    // must keep sharing the constant.
    transport()->addParamString(QStringLiteral("FileName"), QLatin1String(kBinaryFile));
    // fail runs only when the request did not succeed; it stores the text for the box below and
    // makes the result false.
    const bool deleted = transport()->sendRequest(base_transport::Interface::ResultOk, 0, QLatin1String(kScript))
                         || fail(transport()->errorString());
    busy.hide();
    if (deleted)
        vexa::showInformation(tr("Данные удалены"), messageParent());
    else
        vexa::showError(lastErrorText(), messageParent());
}

void Form::on_toolButton_ActTextFull_clicked()
{
    if (ui->tableWidget_Result->selectedItems().isEmpty())
        return;
    const QString fileName = askSaveFile(tr("Текстовый файл (*.txt);;Все файлы (*)"));
    if (fileName.isEmpty())
        return;
    QSaveFile file(fileName);
    // Text mode turns each line break of the report into the platform's own.
    if (!openSaveFile(&file, QIODevice::WriteOnly | QIODevice::Text))
        return;
    talvix::BusyGuard busy(session(), tr("Сохранение файла..."));
    QTextStream out(&file);
    out << textReport();
    // The stream buffers its text, so it is flushed before the status is read; otherwise a failed
    // write could go unseen and the commit could miss the end of the report.
    out.flush();
    const bool saved =
        (out.status() == QTextStream::Ok || fail(tr("Не удалось записать файл\n") + fileName)) && commitSaveFile(&file);
    busy.hide();
    showSaveResult(saved);
}

// Builds one block for each selected day cell, headed by the device text from column 1 of its row,
// in the order selectedItems gives.
QString Form::textReport() const
{
    const QTableWidget* table = ui->tableWidget_Result;
    QStringList blocks;
    for (const QTableWidgetItem* cell : table->selectedItems()) {
        const QTableWidgetItem* device = table->item(cell->row(), 1);
        // Cells before the day columns hold no day's data, and a row without an item in column 1
        // has no device text to pass on.
        if (!device || cell->column() < kFirstDayColumn)
            continue;
        const QString block = SessionTable::reportBlock(device->text(), cell);
        // Empty blocks are left out, so join does not add blank lines for them.
        if (!block.isEmpty())
            blocks.append(block);
    }
    return blocks.join(QLatin1Char('\n'));
}

} // namespace plug_rawdata
