/*
 * Edits personal accounts as table rows whose cells are widgets: an object box, a resource box and
 * a number field. readParameters takes the ids, loadData fills the address box, the objects and
 * the rows, and rowObject turns a row back into JSON for saving. A new batch can have several rows
 * and be read from a list file, while an existing account uses one row. The edited values live
 * only in the cells, so a row must be built by appendRow before it is filled or read.
 */
#include "Form.h"

#include "ui_Form.h"

#include "frame/AccountListLine.h"
#include "frame/Fillers.h"
#include "frame/OpeningParameters.h"
#include "gui/GuiHelpers.h"
#include "metering/Dictionaries.h"
#include "reply/JsonNumbers.h"
#include "widgets/Dialogs.h"
#include "widgets/TableHelpers.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

namespace plug_billacctedit {

namespace {

const QLatin1String kCompanyKey("CompanyId");

// The values are table column numbers, in the order of the titles loadData passes to setHeaders.
enum Column { ObjectColumn, ResourceColumn, NumberColumn, ColumnCount };

const int kMaxNumberLength = 20;

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : BatchForm(parent, module)
    , ui(new Ui::Form)
{
    // Comes first: the calls below take widgets it creates, and it connects the on_ slots by
    // object name.
    ui->setupUi(this);
    setEditorTitles(tr("Новые лицевые счета"), tr("Редактирование лицевого счета"));
    setUpBatch(ui->tableWidget_Result, ui->comboBox_Address, ui->spinBox_DevCount,
               {ui->action_All, ui->action_AllNext, ui->action_AllNextInc, ui->action_AllPrev, ui->action_AllPrevDec},
               ObjectColumn);
    batch()->setIncrementColumns({ObjectColumn});
}

Form::~Form()
{
    delete ui;
}

bool Form::readParameters(talvix::OpeningParameters* reader)
{
    return reader->readId(kCompanyKey, &companyId) && reader->readId(QStringLiteral("LicAccountId"), &licAccountId)
           && reader->readId(QStringLiteral("AddressId"), &addressId);
}

bool Form::loadData()
{
    // Save stays off until everything has loaded, so a failed load leaves nothing to save.
    ui->pushButton_Save->setEnabled(false);
    ui->spinBox_DevCount->setEnabled(false);
    ui->toolButton_OpenFile->setVisible(false);
    ui->label_Info->clear();
    QString error;
    if (!talvix::fillAddressCombo(user(), transport(), companyId, ui->comboBox_Address, &error, false))
        return fail(error);
    if (addressId > 0)
        selectData(ui->comboBox_Address, addressId);
    ui->spinBox_DevCount->setValue(1);
    QJsonObject record;
    if (isNew()) {
        ui->spinBox_DevCount->setEnabled(true);
        ui->toolButton_OpenFile->setVisible(true);
        addressId = 0;
    } else if (!loadRecord(&record)) {
        return false;
    }
    setHeaders({tr("Объект"), tr("Ресурс"), tr("Лицевой счет")});
    if (!loadObjects())
        return false;
    // The rows have to exist before the record is shown, because fillRecordRow uses the cells of
    // row 0 without a null test.
    updateRows();
    if (!isNew())
        fillRecordRow(record);
    ui->pushButton_Save->setEnabled(true);
    vexa::resizeTableToContents(ui->tableWidget_Result);
    return true;
}

bool Form::loadRecord(QJsonObject* record)
{
    ui->label_Info->setText(tr("Идентификатор Лицевого счета в БД: ") + QString::number(licAccountId));
    transport()->setCommand(QStringLiteral("Get_LicAccountTable"), false);
    transport()->addParamInt64(kCompanyKey, companyId);
    transport()->addParamInt64(QStringLiteral("Id"), licAccountId);
    transport()->addParamInt64(QStringLiteral("AddressId"), addressId);
    if (!readFirstRecord(record))
        return false;
    // The address stored in the record wins over the one the form was opened with: opened with 5,
    // a record holding 7 selects 7, and a record without the field leaves 5.
    const QLatin1String addressKey("addressId");
    if (record->contains(addressKey))
        addressId = talvix::wholeNumber(record->value(addressKey), 0);
    selectStoredData(ui->comboBox_Address, addressId);
    return true;
}

bool Form::loadObjects()
{
    return loadObjectsOf(ui->comboBox_Address, &catalogue, companyId, &addressId, tr("-не определено-"));
}

void Form::fillRecordRow(const QJsonObject& record)
{
    selectData(cell<QComboBox>(0, ObjectColumn), talvix::wholeNumber(record.value(QLatin1String("objectId")), 0));
    selectData(cell<QComboBox>(0, ResourceColumn), talvix::wholeNumber(record.value(QLatin1String("resCode")), 0));
    cell<QLineEdit>(0, NumberColumn)->setText(recordText(record, QLatin1String("name")));
}

// Builds the widgets of one row. Their types must stay in step with the cell calls elsewhere,
// which expect combo boxes in the first two columns and a line edit in the third.
void Form::appendRow(int row)
{
    placeCell(row, ObjectColumn, newObjectBox());

    auto* resource = new QComboBox;
    QString error;
    talvix::fillResourceCombo(resource, &error, false);
    placeCell(row, ResourceColumn, resource);

    auto* number = new QLineEdit;
    number->setMaxLength(kMaxNumberLength);
    placeCell(row, NumberColumn, number);
}

void Form::on_toolButton_OpenFile_clicked()
{
    QString path;
    QStringList lines;
    if (!readListFile(tr("Открыть файл со списком Лицевых счетов"),
                      tr("Файлы списков лицевых счетов (*.ls);;Все файлы (*)"), &path, &lines))
        return;
    // One row is made per line, row 0 taking the first. The lambda holds lines by reference, so it
    // must not outlive this call.
    if (!replaceRows(path, tr("Загрузка списка ЛС"), lines.size(),
                     [this, &lines](int row) { fillFileRow(row, talvix::parseAccountListLine(lines.at(row))); }))
        return;
    ui->label_Info->setText(path);
    vexa::showInformation(tr("Список ЛС загружен из файла."), messageParent());
}

// Takes over what the line names and leaves a box as it was when nothing matches. Both searches
// skip entry 0 and stop at the first hit.
void Form::fillFileRow(int row, const talvix::AccountListLine& line)
{
    cell<QLineEdit>(row, NumberColumn)->setText(line.number);
    if (!line.object.isEmpty()) {
        auto* object = cell<QComboBox>(row, ObjectColumn);
        for (int index = 1; index < object->count(); ++index) {
            if (talvix::objectNameMatches(object->itemText(index), line.object)) {
                object->setCurrentIndex(index);
                break;
            }
        }
    }
    // A code of 0 is taken as no known resource, and the loop below then does not run.
    const int code = talvix::resourceCodeFromText(line.resource);
    auto* resource = cell<QComboBox>(row, ResourceColumn);
    for (int index = 1; code != 0 && index < resource->count(); ++index) {
        if (resource->itemData(index).toInt() == code) {
            resource->setCurrentIndex(index);
            break;
        }
    }
}

// The number is trimmed before the test, so one made of blanks is refused like an empty one. The
// message counts rows from 1: a failure in row 0 is reported as row 1.
bool Form::rowObject(int row, QJsonObject* account)
{
    const QString number = cell<QLineEdit>(row, NumberColumn)->text().trimmed();
    if (number.isEmpty())
        return fail(tr("Лицевой счет указан неверно в строке ") + QString::number(row + 1));
    const auto* object = cell<QComboBox>(row, ObjectColumn);
    *account = QJsonObject{
        {QStringLiteral("objectId"), object->count() > 0 ? object->currentData().toLongLong() : 0},
        {QStringLiteral("resCode"), cell<QComboBox>(row, ResourceColumn)->currentData().toInt()},
        {QStringLiteral("name"), number},
    };
    return true;
}

void Form::on_pushButton_Save_clicked()
{
    BatchSave save;
    save.question =
        isNew() ? tr("Добавить новые Лицевые счета в базу данных?") : tr("Сохранить изменения для Лицевого счета?");
    save.busyText = isNew() ? tr("Добавление новых ЛС в БД...") : tr("Сохранение данных ЛС в БД...");
    // A new batch has no record id, so it passes an empty key and 0; an update sends licAccountId
    // as Id.
    save.fields = isNew() ? saveFields(QStringLiteral("Add_LicAccount"), QString(), 0, companyId)
                          : saveFields(QStringLiteral("Upd_LicAccount"), QStringLiteral("Id"), licAccountId, companyId);
    save.exportQuestion = tr("Сохранить список лицевых счетов в файл?");
    save.exportTitle = tr("Приборы учета");
    saveBatch(save);
}

} // namespace plug_billacctedit
