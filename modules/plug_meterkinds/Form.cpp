#include "Form.h"

#include "ui_Form.h"

#include "DialogModel.h"

#include "frame/Fillers.h"
#include "metering/Dictionaries.h"
#include "gui/GuiHelpers.h"
#include "widgets/Dialogs.h"

#include <QComboBox>
#include <QJsonObject>
#include <QTableWidget>

namespace plug_meterkinds {

namespace {

// Column 0 keeps the row's data object next to the id.
constexpr int kDataRole = Qt::UserRole + 1;
enum Column {
    IdColumn,
    ManufColumn,
    ResourceColumn,
    NameColumn,
    ManufNameColumn,
    ResourceNameColumn,
    IntervalColumn,
    FormatColumn
};

int cellNumber(const QTableWidget* table, int row, int column)
{
    return table->item(row, column)->text().toInt();
}

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : ListForm(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    setRefreshBusyText(tr("Запрос таблицы моделей приборов..."));
    setMalformedRecordText(tr("Неверный формат данных"));
    // A row whose id is 0 is no stored model: editing it would add one, deleting it
    // would name none.
    requireStoredIds();
    enableCopyKeys();
}

Form::~Form()
{
    delete ui;
}

QList<talvix::ListColumn> Form::columns() const
{
    using talvix::ListColumn;
    return {
        {QStringLiteral("Id"), false, ListColumn::Everyone},
        {QStringLiteral("ManufId"), false, ListColumn::Nobody},
        {QStringLiteral("ResCode"), false, ListColumn::Nobody},
        {tr("Название"), true, ListColumn::Everyone},
        {tr("Производитель"), true, ListColumn::Everyone},
        {tr("Ресурс"), true, ListColumn::Everyone},
        {tr("Межповерочный\nинтервал, мес."), false, ListColumn::Everyone},
        {tr("Формат\nданных"), true, ListColumn::Everyone},
    };
}

QString Form::listCommand() const
{
    return QStringLiteral("Get_ModelTable");
}

bool Form::addListParameters()
{
    const QVariant manufacturer = ui->comboBox_FilterManuf->currentData();
    if (!manufacturer.isNull())
        transport()->addParamInt64(QStringLiteral("ManufId"), manufacturer.toLongLong());
    const QVariant resource = ui->comboBox_FilterRes->currentData();
    if (!resource.isNull())
        transport()->addParamInt(QStringLiteral("ResCode"), resource.toInt());
    return true;
}

bool Form::fillRow(int row, const QJsonObject& record)
{
    const QJsonObject data = record.value(QLatin1String("data")).toObject();
    resultTable()->item(row, IdColumn)->setData(kDataRole, data);
    const int resCode = record.value(QLatin1String("resCode")).toInt();
    const int interval = record.value(QLatin1String("povInterval")).toInt();
    setCell(row, ManufColumn, QString::number(record.value(QLatin1String("manufId")).toVariant().toLongLong()));
    setCell(row, ResourceColumn, QString::number(resCode));
    setCell(row, NameColumn, recordText(record, "modelName"));
    setCell(row, ManufNameColumn, recordText(record, "manufName"));
    setCell(row, ResourceNameColumn, resCode ? talvix::resourceName(quint16(resCode)) : QString());
    setCell(row, IntervalColumn, interval > 0 ? QString::number(interval) : QString());
    QString format;
    if (!data.isEmpty()) {
        const int code = data.value(QLatin1String("loraDataFormat")).toInt();
        format = QString::number(code) + QLatin1Char(':') + talvix::dataFormatName(unsigned(code));
    }
    setCell(row, FormatColumn, format);
    return true;
}

bool Form::initFilters(const QJsonObject&)
{
    QString error;
    if (!talvix::fillManufacturerCombo(transport(), ui->comboBox_FilterManuf, &error, true))
        return fail(error);
    bindFilterIndex(ui->comboBox_FilterManuf);
    if (!talvix::fillResourceCombo(ui->comboBox_FilterRes, &error, true))
        return fail(error);
    bindFilterIndex(ui->comboBox_FilterRes);
    ui->toolButton_NavAdd->setEnabled(true);
    return true;
}

void Form::bindFilterIndex(QComboBox* filter)
{
    const QString key = stateKey() + filter->objectName();
    const int saved = session()->value(key, 0).toInt();
    filter->setCurrentIndex(saved >= 0 && saved < filter->count() ? saved : 0);
    connect(filter, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, key](int index) {
        if (isInitialising())
            return;
        session()->setValue(key, index);
        showUpdateHint();
    });
}

void Form::addRecord()
{
    runEditor(0, 0, QString(), 0, 0, QJsonObject());
}

void Form::editRecord(qint64 id)
{
    const QTableWidget* table = resultTable();
    const int row = table->currentRow();
    // A model without a manufacturer cannot be edited.
    const qint64 manufId = table->item(row, ManufColumn)->text().toLongLong();
    if (manufId == 0)
        return;
    runEditor(id, manufId, table->item(row, NameColumn)->text(), quint16(cellNumber(table, row, ResourceColumn)),
              cellNumber(table, row, IntervalColumn), table->item(row, IdColumn)->data(kDataRole).toJsonObject());
}

void Form::runEditor(qint64 modelId, qint64 manufId, const QString& name, quint16 resCode, int interval,
                     const QJsonObject& data)
{
    session()->showBusy(tr("Редактор модели прибора"));
    DialogModel dialog(messageParent());
    // A successful init hides the busy text itself.
    if (!dialog.init(session(), transport(), modelId, manufId, name, resCode, interval, data)) {
        session()->hideBusy();
        vexa::showError(dialog.lastError(), messageParent());
        return;
    }
    if (vexa::execDialog(&dialog) == QDialog::Accepted)
        on_toolButton_ActUpdate_clicked();
}

talvix::ListDelete Form::deleteRequest() const
{
    const QString name = resultTable()->item(resultTable()->currentRow(), NameColumn)->text();
    talvix::ListDelete request;
    request.command = QStringLiteral("Del_Model");
    request.idKey = QStringLiteral("Id");
    request.question = tr("Удалить модель <") + name + QStringLiteral(">?");
    request.busyText = tr("Удаление модели прибора");
    request.doneText = tr("Данные удалены.");
    request.idAsNumber = true;
    request.withCompany = false;
    request.reloadAfter = true;
    request.askWithoutParent = true;
    return request;
}

QString Form::exportHeader() const
{
    return QString();
}

} // namespace plug_meterkinds
