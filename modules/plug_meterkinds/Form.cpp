/*
 * Lists the meter models in a table that two combo boxes can narrow, and builds the editor and the
 * delete request for a row. The base class drives the work through the overrides here. fillRow()
 * keeps the record's manufacturer id, resource code and data object in the row, and newEditor()
 * reads them back, so the editor receives its values from the table itself. The filter choices
 * live in the session under keys built from stateKey().
 */
#include "Form.h"

#include "ui_Form.h"

#include "DialogModel.h"

#include "frame/Fillers.h"
#include "metering/Dictionaries.h"

#include <QComboBox>
#include <QJsonObject>
#include <QTableWidget>

namespace plug_meterkinds {

namespace {

// Column 0 keeps the row's data object next to the id.
constexpr int kDataRole = Qt::UserRole + 1;
// The order has to match the list passed to setColumns(), because the enumerators serve as column
// indexes; insert or move a column in both places.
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

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : DialogListForm(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    using talvix::ListColumn;
    setListCommand(QStringLiteral("Get_ModelTable"));
    // ManufId and ResCode are shown to nobody but must stay: newEditor() reads both cells and
    // mayEditRow() reads the first.
    setColumns({
        {QStringLiteral("Id"), false, ListColumn::Everyone},
        {QStringLiteral("ManufId"), false, ListColumn::Nobody},
        {QStringLiteral("ResCode"), false, ListColumn::Nobody},
        {tr("Название"), true, ListColumn::Everyone, "modelName"},
        {tr("Производитель"), true, ListColumn::Everyone, "manufName"},
        {tr("Ресурс"), true, ListColumn::Everyone},
        {tr("Межповерочный\nинтервал, мес."), false, ListColumn::Everyone},
        {tr("Формат\nданных"), true, ListColumn::Everyone},
    });
    setRefreshBusyText(tr("Запрос таблицы моделей приборов..."));
    setEditorBusyText(tr("Редактор модели прибора"));
}

Form::~Form()
{
    delete ui;
}

bool Form::addListParameters()
{
    // An item that carries no data gives a null QVariant; the parameter is then left out rather
    // than sent as 0.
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
    // The Id item must already exist, since it is dereferenced unchecked.
    resultTable()->item(row, IdColumn)->setData(kDataRole, data);
    const int resCode = record.value(QLatin1String("resCode")).toInt();
    const int interval = record.value(QLatin1String("povInterval")).toInt();
    setCell(row, ManufColumn, QString::number(record.value(QLatin1String("manufId")).toVariant().toLongLong()));
    setCell(row, ResourceColumn, QString::number(resCode));
    setCell(row, ResourceNameColumn, resCode ? talvix::resourceName(quint16(resCode)) : QString());
    setCell(row, IntervalColumn, interval > 0 ? QString::number(interval) : QString());
    QString format;
    // Without a data object the cell stays empty, while an object lacking loraDataFormat reads as
    // code 0 and shows "0:" followed by that code's name.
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
    return true;
}

void Form::bindFilterIndex(QComboBox* filter)
{
    const QString key = stateKey() + filter->objectName();
    const int saved = session()->value(key, 0).toInt();
    // A saved index outside the present items falls back to the first: with 5 items, 4 is kept but
    // 5 or -1 becomes 0. The signal is connected only afterwards, so restoring does not run the
    // handler.
    filter->setCurrentIndex(saved >= 0 && saved < filter->count() ? saved : 0);
    connect(filter, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, key](int index) {
        if (isInitialising())
            return;
        session()->setValue(key, index);
        showUpdateHint();
    });
}

bool Form::mayEditRow(int row)
{
    // An empty cell converts to 0 and so counts as having no manufacturer.
    return resultTable()->item(row, ManufColumn)->text().toLongLong() != 0;
}

// A negative row stands for a new model and touches no table item here. When init() fails, its
// error is reported and null is returned, the dialog being destroyed on the way out.
std::unique_ptr<QDialog> Form::newEditor(qint64 id, int row)
{
    // A new model's empty cells read as 0.
    const QJsonObject data =
        row < 0 ? QJsonObject() : resultTable()->item(row, IdColumn)->data(kDataRole).toJsonObject();
    auto dialog = std::make_unique<DialogModel>(messageParent());
    if (!dialog->init(session(), transport(), id, cellText(row, ManufColumn).toLongLong(), cellText(row, NameColumn),
                      quint16(cellText(row, ResourceColumn).toInt()), cellText(row, IntervalColumn).toInt(), data)) {
        fail(dialog->lastError());
        return nullptr;
    }
    return dialog;
}

talvix::ListDelete Form::deleteRequest() const
{
    return sharedRecordDelete(QStringLiteral("Del_Model"),
                              tr("Удалить модель <") + currentText(NameColumn) + QStringLiteral(">?"),
                              tr("Удаление модели прибора"));
}

} // namespace plug_meterkinds
