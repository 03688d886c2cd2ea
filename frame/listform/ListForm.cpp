#include "frame/listform/ListForm.h"

#include "gui/GuiHelpers.h"
#include "iface/BaseSessionInterface.h"
#include "iface/BaseTransportInterface.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

namespace talvix {

namespace {

const char kScript[] = "client.cgi";
const quint16 kLastSystemRole = 128;
// Account types from this one on only read: no add, edit or delete.
const quint16 kFirstReadOnlyRole = 131;
// Shared by every cell, so a large table holds two brushes, not one per cell.
const QBrush kEvenRowBrush(Qt::white);
const QBrush kOddRowBrush(QColor(240, 240, 240));
const Qt::ItemFlags kCellFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;

const char kTable[] = "tableWidget_Result";
const char kCountLabel[] = "label_ActCount";
const char kCompanyFilter[] = "comboBox_FilterCompany";
const char kSearchEdit[] = "lineEdit_ActSearch";
const char kSearchButton[] = "toolButton_ActSearch";
const char kExportButton[] = "toolButton_ActExcel";
const char kShowButton[] = "toolButton_NavShow";
const char kAddButton[] = "toolButton_NavAdd";
const char kEditButton[] = "toolButton_NavEdit";
const char kDeleteButton[] = "toolButton_NavDel";
const char kCompanyKey[] = "CompanyId";

} // namespace

ListForm::ListForm(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
{
}

void ListForm::bindListWidgets()
{
    table = findChild<QTableWidget*>(QLatin1String(kTable));
    countLabel = findChild<QLabel*>(QLatin1String(kCountLabel));
    companyFilter = findChild<QComboBox*>(QLatin1String(kCompanyFilter));
    exportButton = findChild<QToolButton*>(QLatin1String(kExportButton));
    navShowButton = findChild<QToolButton*>(QLatin1String(kShowButton));
    addButton = findChild<QToolButton*>(QLatin1String(kAddButton));
    editButton = findChild<QToolButton*>(QLatin1String(kEditButton));
    deleteButton = findChild<QToolButton*>(QLatin1String(kDeleteButton));
    connectButton(navShowButton, &ListForm::onShowClicked);
    connectButton(addButton, &ListForm::onAddClicked);
    connectButton(editButton, &ListForm::onEditClicked);
    connectButton(deleteButton, &ListForm::onDeleteClicked);
    connect(table, &QTableWidget::currentCellChanged, this, &ListForm::updateRowButtons);
    auto* searchEdit = findChild<QLineEdit*>(QLatin1String(kSearchEdit));
    auto* searchButton = findChild<QToolButton*>(QLatin1String(kSearchButton));
    if (searchEdit && searchButton)
        connect(searchEdit, &QLineEdit::returnPressed, searchButton, &QToolButton::click);
}

void ListForm::connectButton(QToolButton* button, void (ListForm::*action)())
{
    if (button)
        connect(button, &QToolButton::clicked, this, action);
}

bool ListForm::initInterface(const QJsonObject& parameters)
{
    bindListWidgets();
    setTableHeader();
    showButton(exportButton, tableExport != nullptr);
    for (QToolButton* button : {exportButton, navShowButton, addButton, editButton, deleteButton})
        enableButton(button, false);
    enableLoadedButtons(false);
    const bool mayChange = user.userType < kFirstReadOnlyRole;
    for (QToolButton* button : {addButton, editButton, deleteButton})
        showButton(button, mayChange);
    return initFilters(parameters);
}

void ListForm::setTableHeader()
{
    vexa::clearTable(table);
    const QList<ListColumn> list = columns();
    table->setColumnCount(list.size());
    leftAligned.clear();
    for (int column = 0; column < list.size(); ++column) {
        leftAligned << list.at(column).leftAligned;
        auto* header = new QTableWidgetItem(list.at(column).header);
        header->setTextAlignment(Qt::AlignCenter);
        table->setHorizontalHeaderItem(column, header);
        const ListColumn::Shown shown = list.at(column).shown;
        table->setColumnHidden(column, shown == ListColumn::Nobody
                                           || (shown == ListColumn::SystemRoles && !isSystemUser()));
    }
    vexa::resizeTableToContents(table);
}

bool ListForm::updateTable()
{
    setTableHeader();
    for (QToolButton* button : {exportButton, navShowButton, addButton, editButton, deleteButton})
        enableButton(button, false);
    transport->setCommand(listCommand(), false);
    if (!addListParameters())
        return false;
    if (!transport->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript))) {
        lastError = transport->errorString();
        return false;
    }
    replyRows = transport->replyData();
    if (!fillTable(replyRows))
        return false;
    countLabel->setText(tr("Всего записей: ") + QString::number(table->rowCount()));
    enableButton(exportButton, true);
    enableButton(addButton, true);
    enableLoadedButtons(true);
    return true;
}

bool ListForm::fillTable(const QJsonArray& rows)
{
    // Rows fill before the sizing, with sorting off and updates held back.
    const bool sorting = table->isSortingEnabled();
    table->setSortingEnabled(false);
    table->setUpdatesEnabled(false);
    table->setRowCount(rows.size());
    int row = 0;
    for (; row < rows.size(); ++row)
        if (!fillRecord(row, rows.at(row)))
            break;
    const bool filled = row == rows.size();
    // A malformed record ends the load; the records before it stay.
    table->setRowCount(row);
    table->setUpdatesEnabled(true);
    table->setSortingEnabled(sorting);
    if (filled)
        vexa::resizeTableToContents(table);
    return filled;
}

bool ListForm::fillRecord(int row, const QJsonValue& value)
{
    if (!value.isObject()) {
        lastError = tr("Неверный формат данных.");
        return false;
    }
    const QJsonObject record = value.toObject();
    // TODO id
    const qint64 id = record.value(QLatin1String("id")).toVariant().toLongLong();
    setCell(row, 0, QString::number(id))->setData(idRole, id);
    return fillRow(row, record);
}

QTableWidgetItem* ListForm::setCell(int row, int column, const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(kCellFlags);
    item->setBackground(row % 2 ? kOddRowBrush : kEvenRowBrush);
    item->setTextAlignment(leftAligned.value(column) ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    table->setItem(row, column, item);
    return item;
}

qint64 ListForm::companyId() const
{
    return companyFilter ? companyFilter->currentData().toLongLong() : 0;
}

bool ListForm::isSystemUser() const
{
    return user.userType <= kLastSystemRole;
}

void ListForm::openModule(const QString& name, QJsonObject parameters)
{
    parameters.insert(QLatin1String(kCompanyKey), double(companyId()));
    session->callModule(name, parameters);
}

bool ListForm::currentRecordId(qint64* id) const
{
    const QTableWidgetItem* item = table->item(table->currentRow(), 0);
    const QVariant data = item ? item->data(idRole) : QVariant();
    if (data.isNull())
        return false;
    *id = data.toLongLong();
    return true;
}

void ListForm::updateRowButtons()
{
    qint64 id = 0;
    const bool onRecord = table->rowCount() > 0 && table->currentRow() >= 0 && table->currentColumn() >= 0
        && currentRecordId(&id);
    for (QToolButton* button : {navShowButton, editButton, deleteButton})
        enableButton(button, onRecord);
}

void ListForm::onShowClicked()
{
    qint64 id = 0;
    if (!currentRecordId(&id)) {
        enableButton(navShowButton, false);
        return;
    }
    showRecord(id);
}

void ListForm::onAddClicked()
{
    addRecord();
}

void ListForm::onEditClicked()
{
    qint64 id = 0;
    if (!currentRecordId(&id)) {
        enableButton(editButton, false);
        return;
    }
    editRecord(id);
}

void ListForm::onDeleteClicked()
{
    qint64 id = 0;
    if (!currentRecordId(&id)) {
        enableButton(deleteButton, false);
        return;
    }
    deleteRecord(id);
}

void ListForm::deleteRecord(qint64 id)
{
    const ListDelete request = deleteRequest();
    // The id goes as the table shows it, and only when it is a whole number.
    const QString idText = table->item(table->currentRow(), 0)->text();
    bool whole = false;
    idText.toLongLong(&whole);
    if (!request.idAsNumber && !whole) {
        vexa::showError(tr("Неверный формат Id."), parentWidget);
        return;
    }
    if (!vexa::showConfirmation(request.question, parentWidget))
        return;
    session->showBusy(request.busyText);
    transport->setCommand(request.command, false);
    transport->addParamInt64(QLatin1String(kCompanyKey), companyId());
    if (request.idAsNumber)
        transport->addParamInt64(request.idKey, id);
    else
        transport->addParamString(request.idKey, idText);
    const bool deleted = transport->sendRequest(base_transport::Interface::ResultOk, 0, QLatin1String(kScript));
    session->hideBusy();
    if (!deleted) {
        vexa::showError(transport->errorString(), parentWidget);
        return;
    }
    vexa::showInformation(request.doneText, parentWidget);
    showUpdateHint();
}

void ListForm::showRecord(qint64)
{
}

void ListForm::addRecord()
{
}

void ListForm::editRecord(qint64)
{
}

ListDelete ListForm::deleteRequest() const
{
    return ListDelete();
}

void ListForm::enableLoadedButtons(bool)
{
}

void ListForm::enableButton(QToolButton* button, bool enabled)
{
    if (button)
        button->setEnabled(enabled);
}

void ListForm::showButton(QToolButton* button, bool visible)
{
    if (button)
        button->setVisible(visible);
}

} // namespace talvix
