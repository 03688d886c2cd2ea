#include "Form.h"
#include "ui_Form.h"

#include "frame/DevCmd.h"
#include "frame/Fillers.h"

#include "gui/GuiHelpers.h"

#include <QCursor>
#include <QJsonArray>
#include <QJsonObject>

namespace {

const char kScript[] = "client.cgi";
const int kDeviceIdRole = Qt::UserRole;
const int kResourceRole = Qt::UserRole + 1;

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
}

Form::~Form()
{
    delete ui;
}

bool Form::initInterface(const QJsonObject&)
{
    devCmd = new talvix::DevCmd(this, session, transport, parentWidget);
    talvix::fillResourceCombo(ui->comboBox_FilterRes, &lastError, true);
    session->restoreComboBox(ui->comboBox_FilterRes, stateKey);
    if (!talvix::fillCompanyCombo(user, company, transport, ui->comboBox_FilterCompany, &lastError))
        return false;
    session->restoreComboBox(ui->comboBox_FilterCompany, stateKey);
    if (!fillAddresses())
        return false;
    session->restoreComboBox(ui->comboBox_FilterAddress, stateKey);
    return true;
}

bool Form::fillAddresses()
{
    return talvix::fillAddressCombo(user, transport, ui->comboBox_FilterCompany->currentData().toLongLong(),
                                    ui->comboBox_FilterAddress, &lastError, true);
}

bool Form::updateTable()
{
    vexa::resetTable(ui->tableWidget_Result);
    transport->setCommand(QStringLiteral("Get_DeviceTable"), false);
    transport->addParamInt64(QStringLiteral("CompanyId"), ui->comboBox_FilterCompany->currentData().toLongLong());
    if (!transport->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript))) {
        lastError = transport->errorString();
        return false;
    }
    const QJsonArray rows = transport->replyData();
    QTableWidget* table = ui->tableWidget_Result;
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels({tr("Прибор"), tr("Ресурс")});
    table->setRowCount(rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        const QJsonObject device = rows.at(row).toObject();
        auto* name = new QTableWidgetItem(device.value(QLatin1String("name")).toString());
        name->setData(kDeviceIdRole, qint64(device.value(QLatin1String("id")).toDouble()));
        name->setData(kResourceRole, device.value(QLatin1String("resCode")).toInt());
        table->setItem(row, 0, name);
        table->setItem(row, 1, new QTableWidgetItem(QString::number(device.value(QLatin1String("resCode")).toInt())));
    }
    ui->label_ActCount->setText(tr("Всего: ") + QString::number(rows.size()));
    return true;
}

void Form::keyPressEvent(QKeyEvent* event)
{
    copyTableOnKey(ui->tableWidget_Result, event);
}

void Form::on_toolButton_ActUpdate_clicked()
{
    refreshTable(tr("Запрос таблицы устройств..."));
}

void Form::on_toolButton_ActSearch_clicked()
{
    searchTable(ui->tableWidget_Result, ui->lineEdit_ActSearch->text());
}

void Form::on_lineEdit_ActSearch_returnPressed()
{
    ui->toolButton_ActSearch->click();
}

void Form::on_toolButton_ActExcel_clicked()
{
    exportTable(ui->tableWidget_Result, windowTitle(), exportHeader());
}

QString Form::exportHeader() const
{
    return tr("Организация: ") + ui->comboBox_FilterCompany->currentText() + QLatin1Char('\n') + tr("Адрес: ")
        + ui->comboBox_FilterAddress->currentText();
}

void Form::on_toolButton_Expand_clicked()
{
    vexa::toggleExpand(ui->toolButton_Expand, ui->widget_FilterBody);
}

void Form::on_toolButton_NavCmd_clicked()
{
    const QTableWidgetItem* device = ui->tableWidget_Result->item(ui->tableWidget_Result->currentRow(), 0);
    if (!device)
        return;
    devCmd->showMenu(ui->comboBox_FilterCompany->currentData().toLongLong(), device->data(kDeviceIdRole).toLongLong(),
                     device->data(kResourceRole).toInt(), QCursor::pos());
}

void Form::on_comboBox_FilterCompany_currentIndexChanged(int)
{
    if (initialising)
        return;
    session->saveComboBox(ui->comboBox_FilterCompany, stateKey);
    session->showBusy(tr("Обновление списка адресов..."));
    initialising = true;
    const bool filled = fillAddresses();
    initialising = false;
    session->hideBusy();
    if (!filled)
        vexa::showError(lastError, parentWidget);
    showUpdateHint();
}

void Form::on_comboBox_FilterAddress_currentIndexChanged(int)
{
    if (initialising)
        return;
    session->saveComboBox(ui->comboBox_FilterAddress, stateKey);
    showUpdateHint();
}

void Form::on_comboBox_FilterRes_currentIndexChanged(int)
{
    if (initialising)
        return;
    session->saveComboBox(ui->comboBox_FilterRes, stateKey);
    showUpdateHint();
}
