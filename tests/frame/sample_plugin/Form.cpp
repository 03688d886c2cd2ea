/*
 * Shows the devices of the chosen company in a table and opens a command menu for the current one.
 * initInterface creates devCmd and fills the filters, company before address, because the address
 * request carries the company id. updateTable then turns the reply into cells and stores each
 * device's id and resource in the name cell, where the menu slot finds them again.
 */
#include "Form.h"
#include "ui_Form.h"

#include "frame/DevCmd.h"
#include "frame/Fillers.h"
#include "frame/TableFill.h"

#include <QCursor>

namespace plug_sample {

namespace {

const char kScript[] = "client.cgi";
// Both roles sit on the same item, so their numbers must differ.
const int kDeviceIdRole = Qt::UserRole;
const int kResourceRole = Qt::UserRole + 1;
const qint64 kMaxResource = 255;

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
    , ui(new Ui::Form)
{
    // Besides building the widgets, setupUi connects slots by name: renaming toolButton_NavCmd or
    // its slot alone would leave the button dead.
    ui->setupUi(this);
    setUpdateBusyText(tr("Запрос таблицы устройств..."));
    enableCopyKeys();
}

Form::~Form()
{
    // The Ui object is no QObject, so no parent deletes it.
    delete ui;
}

bool Form::initInterface(const QJsonObject&)
{
    devCmd = new talvix::DevCmd(this, session(), transport(), messageParent());
    QString error;
    talvix::fillResourceCombo(ui->comboBox_FilterRes, &error, true);
    bindFilter(ui->comboBox_FilterRes);
    if (!talvix::fillCompanyCombo(user(), company(), transport(), ui->comboBox_FilterCompany, &error))
        return fail(error);
    // Another company makes the address list stale, so this filter alone is bound with a callback
    // that refills it.
    bindFilter(
        ui->comboBox_FilterCompany, [this] { return fillAddresses(); }, tr("Обновление списка адресов..."));
    if (!fillAddresses())
        return false;
    bindFilter(ui->comboBox_FilterAddress);
    return true;
}

bool Form::fillAddresses()
{
    QString error;
    if (!talvix::fillAddressCombo(user(), transport(), companyId(), ui->comboBox_FilterAddress, &error, true))
        return fail(error);
    return true;
}

// With no current item the data is an invalid QVariant, and the result is 0.
qint64 Form::companyId() const
{
    return ui->comboBox_FilterCompany->currentData().toLongLong();
}

bool Form::updateTable()
{
    talvix::setColumns(ui->tableWidget_Result, {tr("Прибор"), tr("Ресурс")});
    transport()->setCommand(QStringLiteral("Get_DeviceTable"), false);
    transport()->addParamInt64(QStringLiteral("CompanyId"), companyId());
    if (!transport()->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
        return fail(transport()->errorString());
    const talvix::ReplyRows rows(transport()->replyData());
    QString error;
    const bool filled = talvix::fillTableFromRows(
        ui->tableWidget_Result, rows,
        [this](const talvix::ReplyRow& device, int row) {
            // Read once for both the stored role and the visible cell, so the two cannot differ.
            const qint64 resource = device.optionalInteger(QLatin1String("resCode"), 0, kMaxResource, 0);
            ui->tableWidget_Result->setItem(
                row, 0,
                talvix::newTableItem(device.text(QLatin1String("name")),
                                     {{kDeviceIdRole, device.id(QLatin1String("id"))}, {kResourceRole, resource}}));
            ui->tableWidget_Result->setItem(row, 1, talvix::newTableItem(QString::number(resource)));
        },
        &error);
    // Counts the table, not the reply, and also after a failed fill: if two rows stayed, it shows
    // 2.
    ui->label_ActCount->setText(tr("Всего: ") + QString::number(ui->tableWidget_Result->rowCount()));
    // fail() runs only when the fill failed, and its result becomes the method's.
    return filled || fail(error);
}

QString Form::exportHeader() const
{
    return tr("Организация: ") + ui->comboBox_FilterCompany->currentText() + QLatin1Char('\n') + tr("Адрес: ")
           + ui->comboBox_FilterAddress->currentText();
}

void Form::on_toolButton_NavCmd_clicked()
{
    // Without a current row currentRow() is -1 and item() returns null. Column 0 is read whichever
    // cell is current, since only it carries the roles.
    const QTableWidgetItem* device = ui->tableWidget_Result->item(ui->tableWidget_Result->currentRow(), 0);
    if (!device)
        return;
    devCmd->showMenu(companyId(), device->data(kDeviceIdRole).toLongLong(), device->data(kResourceRole).toInt(),
                     QCursor::pos());
}

} // namespace plug_sample
