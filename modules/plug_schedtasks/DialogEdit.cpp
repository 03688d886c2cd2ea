/*
 * Fills the editing form from one group of a task file and writes the group back on OK; an empty
 * group name means a new task. The constructor loads everything while ready is false, so that the
 * slots which test it ignore the filling. Export columns live in columns, and the list widget is
 * rebuilt from it after each change. The flags active, currentMonth and onlyIntVal are held beside
 * the widgets, and activeOld keeps the mark to return to. Saving removes the old group first and
 * then writes either the import or the export keys.
 */
#include "DialogEdit.h"
#include "ui_DialogEdit.h"

#include "ColumEdit.h"

#include "frame/Fillers.h"
#include "gui/GuiHelpers.h"
#include "metering/Identifiers.h"
#include "metering/Dictionaries.h"
#include "tasks/TaskAliases.h"
#include "tasks/TaskChoices.h"
#include "tasks/TaskColumns.h"
#include "tasks/TaskFile.h"
#include "util/Conversions.h"
#include "widgets/Dialogs.h"

#include <QDateTime>
#include <QSerialPortInfo>
#include <QSettings>
#include <QSignalBlocker>

#include <memory>

using namespace talvix;

namespace plug_schedtasks {

namespace {

// comboBox_Type: the item data is the index.
enum TypeIndex { TxtExport, CsvExport, ZorvanImport, XlsxExport };
const int kDefaultDeviceType = 0x31;
const char kDefaultManufacturer[] = "QVR";
const int kManufacturerLength = 3;
const int kEntryTokens = 4;
const int kHexDigits = 2;
const char kTxt[] = "txt";
const char kCsv[] = "csv";
const char kXlsx[] = "xlsx";

// findData gives -1 for data no item has, which leaves the box without a current item.
void selectData(QComboBox* box, const QVariant& data)
{
    box->setCurrentIndex(box->findData(data));
}

// Selects the item of a stored number; a number no item has becomes one more item, so the
// task is saved back as it was. A stored text that is no number leaves no item current.
void selectKept(QComboBox* box, const QVariant& stored, const QString& text)
{
    bool ok = false;
    const int value = stored.toString().toInt(&ok);
    if (!ok) {
        box->setCurrentIndex(-1);
        return;
    }
    // A stored 12345 missing from the list is appended with 12345 as its data, so currentData
    // returns the same number on saving.
    if (box->findData(value) < 0)
        box->addItem(text.isEmpty() ? QString::number(value) : text, value);
    selectData(box, value);
}

} // namespace

DialogEdit::DialogEdit(QWidget* parent, const QString& file, const QString& groupName)
    : QDialog(parent)
    , ui(new Ui::DialogEdit)
    , taskFile(file)
    , group(groupName)
    , parentWidget(parent)
{
    ui->setupUi(this);
    const bool loaded = load();
    // The message gets the caller's window as its parent, since this dialog is not shown yet while
    // its constructor runs.
    if (!loaded)
        vexa::showError(loadError, parentWidget);
    // From here on the guarded slots react to the user. This is set after a failed load as well.
    ready = true;
}

DialogEdit::~DialogEdit()
{
    delete ui;
}

// Brings the form to its starting state, then fills it for a new task or from the group. Returns
// false with the message in loadError; when the resource list fails, it stops early and the empty
// page stays in view.
bool DialogEdit::load()
{
    ui->stackedWidget->setCurrentWidget(ui->page_Empty);
    ui->lineEdit_Title->clear();
    fillTypes();
    ui->checkBox_Active->setChecked(active);
    ui->dateEdit->setDate(editorDate(QDate::currentDate()));
    ui->checkBoxCurrentMonth->setChecked(currentMonth);
    applyCurrentMonth();
    prepareImportPage();
    if (!fillExportLists())
        return false;
    bool loaded = true;
    if (group.isEmpty())
        prepareNewTask();
    else
        loaded = loadTask();
    // The type slot did nothing while ready was false, so the page is chosen here, after the value
    // format and the whole-number flag are known.
    showTypePage(ui->comboBox_Type->currentIndex());
    return loaded;
}

// The items must be added in the order of TypeIndex, because the rest of the code compares
// currentIndex with its values. CSV is the starting type of a new task.
void DialogEdit::fillTypes()
{
    ui->comboBox_Type->clear();
    ui->comboBox_Type->addItem(tr("Экспорт данных в файлы *.txt"), TxtExport);
    ui->comboBox_Type->addItem(tr("Экспорт данных в файлы *.csv"), CsvExport);
    ui->comboBox_Type->addItem(tr("Импорт журнала данных из Зорвана"), ZorvanImport);
    ui->comboBox_Type->addItem(tr("Экспорт данных в файлы *.xlsx"), XlsxExport);
    ui->comboBox_Type->setCurrentIndex(CsvExport);
}

void DialogEdit::prepareImportPage()
{
    ui->comboBox_ImportPort->clear();
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        ui->comboBox_ImportPort->addItem(port.portName().trimmed());
    ui->comboBox_ImportBaudRate->clear();
    // The rate is stored as a number in the item data, so the default and a task's own rate are
    // found by value and not by text.
    for (int rate : baudRateChoices())
        ui->comboBox_ImportBaudRate->addItem(QString::number(rate), rate);
    selectData(ui->comboBox_ImportBaudRate, TaskKeys::baudrate.editorDefault);
    ui->listWidget_Zorvan->clear();
    QString error;
    fillDeviceTypeCombo(ui->comboBox_ZorvanDevType, &error, false);
    selectData(ui->comboBox_ZorvanDevType, kDefaultDeviceType);
    ui->lineEdit_ZorvanManId->setText(QLatin1String(kDefaultManufacturer));
    // No entry is selected yet; the row slot enables the button again for a valid row.
    ui->toolButton_ZorvanDel->setEnabled(false);
}

// These lists must be filled before loadExport selects items in them. A failure of the resource
// list ends the loading, with its message in loadError.
bool DialogEdit::fillExportLists()
{
    if (!fillResourceCombo(ui->comboBox_ResCode, &loadError, false))
        return false;
    ui->comboBox_ResCode->setItemText(0, tr("Все типы ресурсов"));
    ui->comboBox_FileCodePage->addItems(codepageChoices());
    for (const TaskChoice& choice : columnDelimiterChoices())
        ui->comboBox_ColumnDelimiter->addItem(choice.text, choice.value);
    ui->comboBox_ColumnDelimiter->setCurrentIndex(ui->comboBox_ColumnDelimiter->findData(QStringLiteral(";")));
    // The order of valueFormatChoices has to be kept, since wholeValueFormat and loadFormats use
    // the combo index as an index into that list.
    for (const TaskChoice& choice : valueFormatChoices())
        ui->comboBox_ValueFormat->addItem(choice.text, choice.value);
    fillVolumeUnitCombo(ui->comboBox_EdWater);
    fillVolumeUnitCombo(ui->comboBox_EdGas);
    fillHeatUnitCombo(ui->comboBox_EdElectro);
    fillHeatUnitCombo(ui->comboBox_EdTeplo);
    // These are starting units; loadUnits replaces them for a stored export task.
    selectData(ui->comboBox_EdWater, TaskKeys::edvoda.editorDefault);
    selectData(ui->comboBox_EdGas, TaskKeys::edgas.editorDefault);
    selectData(ui->comboBox_EdElectro, TaskKeys::edelectro.editorDefault);
    selectData(ui->comboBox_EdTeplo, TaskKeys::edteplo.editorDefault);
    return true;
}

void DialogEdit::prepareNewTask()
{
    ui->prefixNameFile_XLSX->setText(TaskKeys::prefixfilename.editorDefault.toString());
    ui->checkBox_Headers->setChecked(true);
    columns = taskColumnsFromCodes(TaskKeys::fields.editorDefault.toString());
    // The first column is selected, or none (-1) when the default codes give no columns.
    rebuildColumns(columns.isEmpty() ? -1 : 0);
}

// Reads the part common to all tasks, then branches by the pair of type and format. A pair that is
// neither the import nor the file export still counts as loaded and leaves the CSV type set by
// fillTypes.
bool DialogEdit::loadTask()
{
    const auto file = openTaskFile(taskFile);
    active = readEditorValue(*file, group, TaskKeys::active).toBool();
    {
        const QSignalBlocker blocker(ui->checkBox_Active);
        ui->checkBox_Active->setChecked(active);
    }
    // This is the mark that on_checkBoxCurrentMonth_stateChanged brings back when the monthly mode
    // is turned on.
    activeOld = readEditorValue(*file, group, TaskKeys::activeOld).toBool();
    ui->lineEdit_Title->setText(readTaskValue(*file, group, TaskKeys::title, group).toString());
    const QString type = readEditorValue(*file, group, TaskKeys::type).toString();
    const QString format = readEditorValue(*file, group, TaskKeys::format).toString();
    if (type == TaskValues::typeImport && format == TaskValues::formatZorvan) {
        loadImport(*file);
        return true;
    }
    if (type == TaskValues::typeExport && format == TaskValues::formatFile)
        return loadExport(*file);
    return true;
}

void DialogEdit::loadImport(const QSettings& file)
{
    ui->comboBox_Type->setCurrentIndex(ZorvanImport);
    const bool autoport = readEditorValue(file, group, TaskKeys::autoport).toBool();
    ui->checkBox_ImportAutoPort->setChecked(autoport);
    ui->comboBox_ImportPort->setCurrentText(readEditorValue(file, group, TaskKeys::port).toString());
    // The toggled slot skips this step while loading, so the port box is set here to match the
    // tick.
    ui->comboBox_ImportPort->setEnabled(!autoport);
    const QVariant baudrate = readEditorValue(file, group, TaskKeys::baudrate);
    selectKept(ui->comboBox_ImportBaudRate, baudrate, baudrate.toString());
    ui->checkBox_ImportFindAll->setChecked(readEditorValue(file, group, TaskKeys::allfind).toBool());
    // Empty pieces are dropped, so a trailing separator adds no blank row.
    const QStringList entries = readEditorValue(file, group, TaskKeys::numlist)
                                    .toString()
                                    .split(TaskValues::numlistSeparator, Qt::SkipEmptyParts);
    ui->listWidget_Zorvan->addItems(entries);
}

// Fills the export page. A bad column description makes the result false, but the rest of the page
// is filled first, so the stored settings can still be seen.
bool DialogEdit::loadExport(const QSettings& file)
{
    const QString fileformat = readEditorValue(file, group, TaskKeys::fileformat).toString().toLower();
    // The text was put in lower case above, so "XLSX" matches too; a format other than txt and
    // xlsx is treated as csv.
    ui->comboBox_Type->setCurrentIndex(fileformat == QLatin1String(kTxt)    ? TxtExport
                                       : fileformat == QLatin1String(kXlsx) ? XlsxExport
                                                                            : CsvExport);
    ui->lineEdit_Dir->setText(readEditorValue(file, group, TaskKeys::dir).toString());
    ui->prefixNameFile_XLSX->setText(readEditorValue(file, group, TaskKeys::prefixfilename).toString());
    ui->postfixNameFile_XLSX->setText(readEditorValue(file, group, TaskKeys::postfixfilename).toString());
    currentMonth = readEditorValue(file, group, TaskKeys::currentMonth).toBool();
    {
        // Without the blocker, ticking the box would run its slot, which replaces active with
        // activeOld: a monthly task stored with active set and activeOld clear would lose its
        // mark.
        const QSignalBlocker blocker(ui->checkBoxCurrentMonth);
        ui->checkBoxCurrentMonth->setChecked(currentMonth);
    }
    applyCurrentMonth();
    // The box is the inverse of the stored flag; writeExport inverts it again.
    ui->checkBox_RunAllow->setChecked(!readEditorValue(file, group, TaskKeys::onepermonth).toBool());
    // A missing or malformed date is replaced by today's before editorDate is applied.
    QDate date =
        QDate::fromString(readTaskValue(file, group, TaskKeys::date, QVariant()).toString(), TaskValues::dateFormat);
    ui->dateEdit->setDate(editorDate(date.isValid() ? date : QDate::currentDate()));
    // The day is shown as stored (1 to 28); the srez may reach the day itself until the
    // day is changed.
    const int day = clampDay(readEditorValue(file, group, TaskKeys::day).toInt());
    ui->spinBoxStartOfTime->setValue(day);
    // Setting the day above makes its slot cap this box at day - 1, so the maximum is raised again
    // before the value is set. With day 10 and srez 10 stored, the slot allows 9, this line allows
    // 10, and 10 is shown.
    ui->spinBoxSrezTime->setMaximum(day);
    ui->spinBoxSrezTime->setValue(qBound(1, readEditorValue(file, group, TaskKeys::srez).toInt(), day));
    const QVariant rescode = readEditorValue(file, group, TaskKeys::rescode);
    selectKept(ui->comboBox_ResCode, rescode, resourceName(quint16(rescode.toInt())));
    loadFormats(file);
    ui->checkBox_TransKoef->setChecked(readEditorValue(file, group, TaskKeys::transkoef).toBool());
    ui->checkBox_Headers->setChecked(readEditorValue(file, group, TaskKeys::showheaders).toBool());
    loadUnits(file);
    const bool described = loadTaskColumns(readEditorValue(file, group, TaskKeys::fields).toString(),
                                           readEditorValue(file, group, TaskKeys::fieldsXLSX).toString(), &columns);
    // The rows are rebuilt even when the description is bad, so the list agrees with what columns
    // holds.
    rebuildColumns(columns.isEmpty() ? -1 : 0);
    if (!described)
        loadError = tr("Неверный формат описания столбцов задания.");
    return described;
}

// An alias that resolves to an empty text leaves its box as it was, and an end of line other than
// the three known forms leaves the radio buttons alone.
void DialogEdit::loadFormats(const QSettings& file)
{
    const QString codepage = codepageFromAlias(readEditorValue(file, group, TaskKeys::codepage).toString());
    if (!codepage.isEmpty())
        ui->comboBox_FileCodePage->setCurrentText(codepage);
    const QString delimiter =
        columnDelimiterFromAlias(readEditorValue(file, group, TaskKeys::columndelimiter).toString());
    if (!delimiter.isEmpty())
        selectData(ui->comboBox_ColumnDelimiter, delimiter);
    const QString endLine = readEditorValue(file, group, TaskKeys::endlineformat).toString();
    if (endLine == EndLineForms::cr)
        ui->radioButton_EndLineCR->setChecked(true);
    else if (endLine == EndLineForms::lf)
        ui->radioButton_EndLineLF->setChecked(true);
    else if (endLine == EndLineForms::crlf)
        ui->radioButton_EndLineCRLF->setChecked(true);
    ui->lineEdit_DateFormat->setText(readEditorValue(file, group, TaskKeys::dateformat).toString());
    ui->lineEdit_EndLine->setText(readEditorValue(file, group, TaskKeys::endstring).toString());
    ui->lineEdit_EmptyStr->setText(readEditorValue(file, group, TaskKeys::emptystr).toString());
    onlyIntVal = readEditorValue(file, group, TaskKeys::onlyintval).toBool();
    const QString precise = readEditorValue(file, group, TaskKeys::precisedelimiter).toString();
    // The whole-number flag wins over the stored delimiter, which is then not looked at.
    if (onlyIntVal) {
        ui->comboBox_ValueFormat->setCurrentIndex(wholeValueFormat);
        return;
    }
    // The search stays below wholeValueFormat, so a delimiter cannot select the whole-number item;
    // an unmatched one keeps the present selection.
    for (int index = 0; index < wholeValueFormat; ++index) {
        if (valueFormatChoices().at(index).value == precise)
            ui->comboBox_ValueFormat->setCurrentIndex(index);
    }
}

// Pairs each unit box with its key so that all are read the same way. Another unit box needs a
// pair here, its items in fillExportLists and a line in writeExport.
void DialogEdit::loadUnits(const QSettings& file)
{
    const QVector<QPair<QComboBox*, const TaskKey*>> units = {{ui->comboBox_EdElectro, &TaskKeys::edelectro},
                                                              {ui->comboBox_EdTeplo, &TaskKeys::edteplo},
                                                              {ui->comboBox_EdWater, &TaskKeys::edvoda},
                                                              {ui->comboBox_EdGas, &TaskKeys::edgas}};
    for (const auto& unit : units) {
        const QVariant code = readEditorValue(file, group, *unit.second);
        selectKept(unit.first, code, unitName(code.toInt()));
    }
}

// Shows either the day of the month or the fixed date, following currentMonth. The active mark can
// be changed in the monthly mode; otherwise the box is unticked, and if it was ticked its slot
// clears active too, while activeOld keeps its value.
void DialogEdit::applyCurrentMonth()
{
    ui->labelDayMonth->setVisible(currentMonth);
    ui->spinBoxStartOfTime->setVisible(currentMonth);
    ui->labelDate->setVisible(!currentMonth);
    ui->dateEdit->setVisible(!currentMonth);
    ui->checkBox_Active->setEnabled(currentMonth);
    ui->checkBox_Active->setChecked(currentMonth && active);
}

bool DialogEdit::isXlsx() const
{
    return ui->comboBox_Type->currentIndex() == XlsxExport;
}

// Shows the page of the type and carries the whole-number choice between its two controls. The
// import branch returns early and leaves the export settings alone.
void DialogEdit::showTypePage(int index)
{
    if (index == ZorvanImport) {
        ui->stackedWidget->setCurrentWidget(ui->page_ImportZorvan);
        return;
    }
    ui->stackedWidget->setCurrentWidget(ui->page_ExportToCSV);
    const bool xlsx = index == XlsxExport;
    // Despite its name, widget_XLSX belongs to the text formats and is hidden for xlsx.
    ui->widget_XLSX->setVisible(!xlsx);
    ui->label_23->setVisible(xlsx);
    ui->checkBox_onlyintval_XLSX->setVisible(xlsx);
    if (xlsx) {
        // Entering xlsx takes the flag from the value format box, so whole numbers chosen for CSV
        // appear as a ticked box. Going back, a set flag selects the whole-number format, while a
        // clear one leaves the format box as it is.
        onlyIntVal = ui->comboBox_ValueFormat->currentIndex() == wholeValueFormat;
        ui->checkBox_onlyintval_XLSX->setChecked(onlyIntVal);
    } else if (onlyIntVal) {
        ui->comboBox_ValueFormat->setCurrentIndex(wholeValueFormat);
    }
}

void DialogEdit::on_comboBox_Type_currentIndexChanged(int index)
{
    if (ready)
        showTypePage(index);
}

// Turning the mode off clears active; turning it on returns to activeOld. active must be set
// before applyCurrentMonth, which copies it into the box.
void DialogEdit::on_checkBoxCurrentMonth_stateChanged(int state)
{
    currentMonth = state == Qt::Checked;
    active = currentMonth && activeOld;
    applyCurrentMonth();
}

// Runs for the user's clicks and also when applyCurrentMonth changes the box. A partially checked
// state changes nothing.
void DialogEdit::on_checkBox_Active_stateChanged(int state)
{
    if (state == Qt::Checked)
        active = true;
    else if (state == Qt::Unchecked)
        active = false;
}

// Keeps srez below the day, with 1 as the least limit: day 1 or 2 allows 1, day 15 allows up to
// 14. Lowering the maximum also lowers a greater value already in the box.
void DialogEdit::on_spinBoxStartOfTime_valueChanged(int day)
{
    ui->spinBoxSrezTime->setMaximum(day < 2 ? 1 : day - 1);
}

// Remembers the choice for showTypePage, which passes a set flag on to the value format box when
// the type changes.
void DialogEdit::on_checkBox_onlyintval_XLSX_toggled(bool checked)
{
    onlyIntVal = checked;
}

void DialogEdit::on_checkBox_ImportAutoPort_toggled(bool checked)
{
    if (ready)
        ui->comboBox_ImportPort->setEnabled(!checked);
}

void DialogEdit::on_toolButton_clicked()
{
    const QString folder = vexa::getExistingDirectory(this, tr("Выбрать каталог"), QString(),
                                                      QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // An empty result means the choice was cancelled, and the present folder stays.
    if (!folder.isEmpty())
        ui->lineEdit_Dir->setText(folder);
}

void DialogEdit::on_pushButton_Cancel_clicked()
{
    reject();
}

// Saves after a confirmation. The dialog closes when the save succeeded and otherwise stays open
// with its input, so the user can try again.
void DialogEdit::on_pushButton_OK_clicked()
{
    if (!vexa::showConfirmation(tr("Сохранить текущее задание?"), parentWidget))
        return;
    if (!save()) {
        vexa::showError(tr("Не удалось сохранить файл."), parentWidget);
        return;
    }
    vexa::showInformation(tr("Данные сохранены."), parentWidget);
    accept();
}

bool DialogEdit::save()
{
    // The name must exist before remove is called, because QSettings::remove with an empty key
    // clears everything in the current group. It stays in group, so a second try after a failed
    // save writes the same task.
    if (group.isEmpty())
        group = newTaskGroupName(QDateTime::currentDateTime());
    const auto file = openTaskFile(taskFile);
    // Removing the group first drops keys of the other task type, for example the numlist of an
    // import task that is now an export. It comes before beginGroup because QSettings takes keys
    // relative to the open group.
    file->remove(group);
    file->sync();
    file->beginGroup(group);
    file->setValue(TaskKeys::active.name, active);
    // In the monthly mode the present mark becomes the remembered one; otherwise activeOld is
    // written back unchanged, ready for a return to that mode.
    file->setValue(TaskKeys::activeOld.name, currentMonth ? active : activeOld);
    file->setValue(TaskKeys::title.name, ui->lineEdit_Title->text());
    if (ui->comboBox_Type->currentIndex() == ZorvanImport)
        writeImport(*file);
    else
        writeExport(*file);
    // Each save leaves the last date empty, whatever the group held before.
    file->setValue(TaskKeys::lastDate.name, QString());
    file->endGroup();
    return syncTaskFile(*file);
}

// Writes the keys that loadTask and loadImport read, so a change to one side needs the same change
// on the other.
void DialogEdit::writeImport(QSettings& file) const
{
    file.setValue(TaskKeys::type.name, TaskValues::typeImport);
    file.setValue(TaskKeys::format.name, TaskValues::formatZorvan);
    file.setValue(TaskKeys::autoport.name, ui->checkBox_ImportAutoPort->isChecked());
    file.setValue(TaskKeys::port.name, ui->comboBox_ImportPort->currentText());
    file.setValue(TaskKeys::baudrate.name, ui->comboBox_ImportBaudRate->currentData().toInt());
    file.setValue(TaskKeys::allfind.name, ui->checkBox_ImportFindAll->isChecked());
    // The entries are joined with the separator loadImport splits at, so an entry must not contain
    // it.
    QStringList entries;
    for (int row = 0; row < ui->listWidget_Zorvan->count(); ++row) {
        const QString entry = ui->listWidget_Zorvan->item(row)->text();
        if (!entry.isEmpty())
            entries.append(entry);
    }
    file.setValue(TaskKeys::numlist.name, entries.join(TaskValues::numlistSeparator));
}

// Writes the same set of keys for txt, csv and xlsx, so a later change of type finds them. The
// fixed date and the day of the month are both stored too, whichever of them currentMonth selects.
void DialogEdit::writeExport(QSettings& file) const
{
    const int type = ui->comboBox_Type->currentIndex();
    file.setValue(TaskKeys::type.name, TaskValues::typeExport);
    file.setValue(TaskKeys::format.name, TaskValues::formatFile);
    file.setValue(TaskKeys::fileformat.name, QLatin1String(type == TxtExport    ? kTxt
                                                           : type == XlsxExport ? kXlsx
                                                                                : kCsv));
    // With no current item an empty text is stored rather than 0, so a resource that could not be
    // read does not turn into code 0.
    const QVariant rescode = ui->comboBox_ResCode->currentData();
    file.setValue(TaskKeys::rescode.name, rescode.isValid() ? QVariant(rescode.toInt()) : QVariant(QString()));
    file.setValue(TaskKeys::dir.name, ui->lineEdit_Dir->text());
    file.setValue(TaskKeys::prefixfilename.name, ui->prefixNameFile_XLSX->text());
    file.setValue(TaskKeys::postfixfilename.name, ui->postfixNameFile_XLSX->text());
    file.setValue(TaskKeys::date.name, ui->dateEdit->date().toString(TaskValues::dateFormat));
    file.setValue(TaskKeys::currentMonth.name, currentMonth);
    file.setValue(TaskKeys::day.name, ui->spinBoxStartOfTime->value());
    file.setValue(TaskKeys::srez.name, ui->spinBoxSrezTime->value());
    file.setValue(TaskKeys::onepermonth.name, !ui->checkBox_RunAllow->isChecked());
    file.setValue(TaskKeys::codepage.name, ui->comboBox_FileCodePage->currentText());
    file.setValue(TaskKeys::columndelimiter.name, ui->comboBox_ColumnDelimiter->currentData().toString());
    file.setValue(TaskKeys::dateformat.name, ui->lineEdit_DateFormat->text());
    file.setValue(TaskKeys::endstring.name, ui->lineEdit_EndLine->text());
    // For xlsx the tick box decides, because ticking it does not change the value format box until
    // the type is switched. For the text formats the selected value format decides.
    file.setValue(TaskKeys::onlyintval.name, type == XlsxExport
                                                 ? ui->checkBox_onlyintval_XLSX->isChecked()
                                                 : ui->comboBox_ValueFormat->currentIndex() == wholeValueFormat);
    file.setValue(TaskKeys::precisedelimiter.name, ui->comboBox_ValueFormat->currentData().toString());
    file.setValue(TaskKeys::emptystr.name, ui->lineEdit_EmptyStr->text());
    file.setValue(TaskKeys::transkoef.name, ui->checkBox_TransKoef->isChecked());
    // CRLF is written when neither of the other two buttons is checked.
    file.setValue(TaskKeys::endlineformat.name, QString(ui->radioButton_EndLineCR->isChecked()   ? EndLineForms::cr
                                                        : ui->radioButton_EndLineLF->isChecked() ? EndLineForms::lf
                                                                                                 : EndLineForms::crlf));
    file.setValue(TaskKeys::showheaders.name, ui->checkBox_Headers->isChecked());
    file.setValue(TaskKeys::edelectro.name, ui->comboBox_EdElectro->currentData().toInt());
    file.setValue(TaskKeys::edteplo.name, ui->comboBox_EdTeplo->currentData().toInt());
    file.setValue(TaskKeys::edvoda.name, ui->comboBox_EdWater->currentData().toInt());
    file.setValue(TaskKeys::edgas.name, ui->comboBox_EdGas->currentData().toInt());
    // The same columns go out in two forms, and loadTaskColumns takes both when the task is read.
    file.setValue(TaskKeys::fields.name, taskColumnsToFields(columns));
    file.setValue(TaskKeys::fieldsXLSX.name, taskColumnsToFieldsXlsx(columns));
}

void DialogEdit::on_lineEdit_ZorvanManId_textChanged(const QString& text)
{
    // The button follows the length of the text: "QV" disables it, "QVR" enables it.
    ui->toolButton_ZorvanAdd->setEnabled(text.size() == kManufacturerLength);
}

// Builds an entry of four parts separated by spaces: manufacturer, serial number, version and
// device type, the last two through intToHex. The row slot takes entries apart in the same order
// and expects kEntryTokens parts, so the two must change together.
void DialogEdit::on_toolButton_ZorvanAdd_clicked()
{
    const QString entry =
        QStringList{ui->lineEdit_ZorvanManId->text(), serialNumberText(ui->spinBox_ZorvanId->text()),
                    vexa::intToHex(qint32(ui->spinBox_ZorvanVer->value()), kHexDigits, true),
                    vexa::intToHex(qint32(ui->comboBox_ZorvanDevType->currentData().toInt()), kHexDigits, true)}
            .join(QLatin1Char(' '));
    // Comparing the start of each row without regard to case also treats a stored entry with more
    // text behind these four parts as a duplicate.
    for (int row = 0; row < ui->listWidget_Zorvan->count(); ++row) {
        if (ui->listWidget_Zorvan->item(row)->text().startsWith(entry, Qt::CaseInsensitive))
            return;
    }
    ui->listWidget_Zorvan->addItem(entry);
}

void DialogEdit::on_toolButton_ZorvanDel_clicked()
{
    const int row = ui->listWidget_Zorvan->currentRow();
    // takeItem hands the item over to the caller, so it has to be deleted here.
    if (row >= 0 && row < ui->listWidget_Zorvan->count())
        delete ui->listWidget_Zorvan->takeItem(row);
    else
        ui->toolButton_ZorvanDel->setEnabled(false);
}

// Copies the selected entry back into the input fields, where it can be varied and added again. An
// entry that does not have exactly four parts can still be deleted, but leaves the fields
// unchanged.
void DialogEdit::on_listWidget_Zorvan_currentRowChanged(int row)
{
    if (!ready)
        return;
    const bool valid = row >= 0 && row < ui->listWidget_Zorvan->count();
    ui->toolButton_ZorvanDel->setEnabled(valid);
    if (!valid)
        return;
    const QStringList tokens = ui->listWidget_Zorvan->item(row)->text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (tokens.size() != kEntryTokens)
        return;
    ui->lineEdit_ZorvanManId->setText(tokens.at(0));
    ui->spinBox_ZorvanId->setValue(vexa::strToInt(tokens.at(1), 0));
    ui->spinBox_ZorvanVer->setValue(vexa::strToInt(tokens.at(2), 0));
    // The cast to quint8 keeps codes above 0x7F positive: where char is signed, 0x81 would be
    // -127, but the box is searched for 129.
    const int deviceType = quint8(vexa::strToChar(tokens.at(3), char(kDefaultDeviceType)));
    const int index = ui->comboBox_ZorvanDevType->findData(deviceType);
    if (index >= 0)
        ui->comboBox_ZorvanDevType->setCurrentIndex(index);
}

// Turns the selected row into an index into columns, or -1 without a selection. Rows and columns
// have the same order; qMin keeps the index inside columns and gives -1 when there are none.
int DialogEdit::currentColumn() const
{
    const int row = ui->listWidget_Fields_XLSX->currentRow();
    return row < 0 ? -1 : qMin(row, columns.size() - 1);
}

void DialogEdit::on_addFild_XLSX_clicked()
{
    // The limit is checked before the editor opens, so columChanged can add the column without
    // testing it again.
    if (columns.size() >= maxTaskColumns) {
        vexa::showWarning(tr("Достигнуто максимальное количество столбцов, не более ")
                              + QString::number(maxTaskColumns),
                          parentWidget);
        return;
    }
    openColumnEditor(true);
}

void DialogEdit::on_editFild_XLSX_clicked()
{
    // openColumnEditor reads columns.at(current) when editing, so a selection has to exist.
    if (currentColumn() >= 0)
        openColumnEditor(false);
}

void DialogEdit::on_listWidget_Fields_XLSX_doubleClicked(const QModelIndex&)
{
    on_editFild_XLSX_clicked();
}

void DialogEdit::openColumnEditor(bool adding)
{
    // columChanged reads this flag while the editor is open, so it must be set before execDialog.
    addingColumn = adding;
    const bool hideLength =
        ui->comboBox_Type->currentIndex() == TxtExport || ui->comboBox_Type->currentIndex() == CsvExport;
    const int current = currentColumn();
    // A new column is proposed with the kind at the position after the selected row: no selection
    // gives 0, row 2 gives 3. When editing, ColumEdit uses the pointer in its constructor alone,
    // so columChanged may alter columns while the editor is still open.
    const std::unique_ptr<ColumEdit> editor(adding ? new ColumEdit(current + 1, hideLength, this)
                                                   : new ColumEdit(&columns.at(current), hideLength, this));
    connect(editor.get(), &ColumEdit::valueChanged, this, &DialogEdit::columChanged);
    vexa::execDialog(editor.get());
}

// Copies the editor's column during the signal. A new column is appended if nothing or the last
// row is selected; otherwise it goes in at the selected index and pushes the selected column down.
// With five columns, row 4 puts it at index 5, while row 1 puts it at index 1.
void DialogEdit::columChanged(task::TiteColumn* column)
{
    const int current = currentColumn();
    int changed = current;
    if (!addingColumn) {
        columns[current] = *column;
    } else if (current < 0 || current == columns.size() - 1) {
        columns.append(*column);
        changed = columns.size() - 1;
    } else {
        columns.insert(current, *column);
    }
    rebuildColumns(changed);
}

void DialogEdit::on_removeFild_XLSX_clicked()
{
    const int current = currentColumn();
    if (current < 0)
        return;
    columns.removeAt(current);
    // The selection stays at the same index or moves to the new last row: removing index 2 of
    // three selects 1, and removing the only column gives -1, no selection.
    rebuildColumns(qMin(current, columns.size() - 1));
}

void DialogEdit::on_toolButton_FieldUp_XLSX_clicked()
{
    const int current = currentColumn();
    // The first row cannot move up, so current must be at least 1. The selection then follows the
    // moved column.
    if (columns.size() < 2 || current < 1)
        return;
    columns.move(current, current - 1);
    rebuildColumns(current - 1);
}

void DialogEdit::on_toolButton_FieldDown_XLSX_clicked()
{
    const int current = currentColumn();
    // The last row cannot move down: with three columns, current may be 0 or 1.
    if (columns.size() < 2 || current < 0 || current >= columns.size() - 1)
        return;
    columns.move(current, current + 1);
    rebuildColumns(current + 1);
}

void DialogEdit::on_listWidget_Fields_XLSX_currentRowChanged(int)
{
    updateColumnButtons();
}

// Fills the list anew from columns, so that row and index stay equal, and selects current, where
// -1 selects nothing. Callers change columns first and pass an index that fits the changed list.
void DialogEdit::rebuildColumns(int current)
{
    QListWidget* list = ui->listWidget_Fields_XLSX;
    // Clearing and selecting would otherwise send currentRowChanged for passing states; with the
    // signals off, the buttons are updated once, at the end.
    const QSignalBlocker blocker(list);
    list->clear();
    for (const task::TiteColumn& column : qAsConst(columns)) {
        auto* item = new QListWidgetItem(column.name);
        item->setData(Qt::UserRole, column.code);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        list->addItem(item);
    }
    list->setCurrentRow(current);
    updateColumnButtons();
}

// Up needs a row above and down a row below: with three columns, row 0 allows down, row 2 allows
// up and row 1 both. Edit and remove depend on the count alone, so their slots test the selection
// themselves.
void DialogEdit::updateColumnButtons()
{
    const int row = ui->listWidget_Fields_XLSX->currentRow();
    const int count = columns.size();
    ui->toolButton_FieldUp_XLSX->setEnabled(row > 0 && row < count);
    ui->toolButton_FieldDown_XLSX->setEnabled(row >= 0 && row < count - 1);
    ui->editFild_XLSX->setEnabled(count > 0);
    ui->removeFild_XLSX->setEnabled(count > 0);
}

} // namespace plug_schedtasks
