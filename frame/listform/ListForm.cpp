/*
 * Runs a list module's form: it lays out the columns, loads the records chosen by the filters, and
 * passes the current record to the show, edit and delete actions. updateTable sends the list
 * command with its parameters, then fillReply, fillTable and fillRecord turn the reply into rows.
 * Column 0 carries each record's id, both as text and under idRole, and the record actions take it
 * from there. Derived classes change single steps by overriding hooks such as initFilters, fillRow
 * and editRecord. The buttons follow the state: off until a load succeeds, and the record buttons
 * only on a usable row.
 */
#include "frame/listform/ListForm.h"

#include "frame/Fillers.h"
#include "frame/StandardActions.h"
#include "frame/TableFill.h"
#include "gui/GuiHelpers.h"
#include "reply/AccountTypes.h"
#include "reply/JsonNumbers.h"
#include "reply/JsonText.h"
#include "reply/ReplyRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

namespace talvix {

namespace {

const char kScript[] = "client.cgi";
// Account types are ordered numbers: those below the first organisation account are the system
// roles.
const quint16 kLastSystemRole = kFirstOrganisationAccount - 1;
// An organisation's plain users only read: no add, edit or delete.
const quint16 kFirstReadOnlyAccount = kLastOrganisationAccount;
const char kCompanyFilter[] = "comboBox_FilterCompany";
const char kAddressFilter[] = "comboBox_FilterAddress";
const char kShowButton[] = "toolButton_NavShow";
const char kAddButton[] = "toolButton_NavAdd";
const char kEditButton[] = "toolButton_NavEdit";
const char kDeleteButton[] = "toolButton_NavDel";
const char kCompanyKey[] = "CompanyId";
const char kAddressKey[] = "AddressId";
const char kNewKey[] = "New";
// These three need a current record, so updateRowButtons switches them with the current cell.
const QList<const char*> kRecordButtons = {kShowButton, kEditButton, kDeleteButton};
const QList<const char*> kChangeButtons = {kAddButton, kEditButton, kDeleteButton};
// Everything that is disabled while no list is loaded. A successful load turns on only export and
// add; the record buttons wait for a current row.
const QList<const char*> kLoadButtons = {controls::kExportButton, kShowButton, kAddButton, kEditButton, kDeleteButton};

} // namespace

ListForm::ListForm(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
    , malformedRecordText(tr("Неверный формат данных."))
{
}

bool ListForm::initInterface(const QJsonObject& parameters)
{
    QTableWidget* table = resultTable();
    connect(table, &QTableWidget::currentCellChanged, this, &ListForm::updateRowButtons);
    // The action is called through a member pointer, so a derived class's override, such as
    // DialogListForm's editRecord, is the one that runs.
    if (QToolButton* show = button(kShowButton))
        connect(show, &QToolButton::clicked, this, [this] { onRecordButton(kShowButton, &ListForm::showRecord); });
    if (QToolButton* edit = button(kEditButton))
        connect(edit, &QToolButton::clicked, this, [this] { onRecordButton(kEditButton, &ListForm::editRecord); });
    if (QToolButton* remove = button(kDeleteButton))
        connect(remove, &QToolButton::clicked, this,
                [this] { onRecordButton(kDeleteButton, &ListForm::deleteRecord); });
    if (QToolButton* add = button(kAddButton))
        connect(add, &QToolButton::clicked, this, &ListForm::addRecord);
    setTableHeader();
    showButtons({controls::kExportButton}, tableExport() != nullptr);
    enableButtons(kLoadButtons, false);
    enableLoadedButtons(false);
    // Hidden rather than disabled, so later enabling by updateTable or updateRowButtons does not
    // bring them back for a read-only user.
    showButtons(kChangeButtons, user().userType < kFirstReadOnlyAccount);
    // Comes last, when the table is laid out and the buttons are set; its result decides whether
    // the form opens.
    return initFilters(parameters);
}

void ListForm::setRefreshBusyText(const QString& text)
{
    setUpdateBusyText(text);
}

void ListForm::setTableHeader()
{
    QTableWidget* table = resultTable();
    // fillRecord and setCell place their cells through this pointer, so the header has to be set
    // before any fill.
    listTable = table;
    vexa::clearTable(table);
    const QList<ListColumn>& list = listColumns;
    table->setColumnCount(list.size());
    leftAligned.clear();
    for (int column = 0; column < list.size(); ++column) {
        leftAligned << list.at(column).leftAligned;
        auto* header = new QTableWidgetItem(list.at(column).header);
        header->setTextAlignment(Qt::AlignCenter);
        table->setHorizontalHeaderItem(column, header);
        const ListColumn::Shown shown = list.at(column).shown;
        // A column the user may not see is hidden, not left out, so column numbers are the same
        // for every account.
        table->setColumnHidden(column,
                               shown == ListColumn::Nobody || (shown == ListColumn::SystemRoles && !isSystemUser()));
    }
    vexa::resizeTableToContents(table);
}

void ListForm::clearResult()
{
    setTableHeader();
    enableButtons(kLoadButtons, false);
}

// Goes further than clearResult: the derived class's own buttons go off too, and the user is told
// that the list needs an update.
void ListForm::discardResult()
{
    clearResult();
    enableLoadedButtons(false);
    showUpdateHint();
}

bool ListForm::updateTable()
{
    // Emptied before the request, so a failed load does not leave the old records under the new
    // filters.
    clearResult();
    transport()->setCommand(listCommand, false);
    // A false from either one ends the update before anything is sent.
    if (!addListParameters() || !addTextFilters())
        return false;
    if (!transport()->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
        return fail(transport()->errorString());
    replyRows = transport()->replyData();
    if (!fillReply(replyRows))
        return false;
    // Counts the table's rows, not the reply's records, so the number also fits a fillReply that
    // places rows differently.
    findChild<QLabel*>(QLatin1String(controls::kCountLabel))
        ->setText(tr("Всего записей: ") + QString::number(resultTable()->rowCount()));
    enableButtons({controls::kExportButton, kAddButton}, true);
    enableLoadedButtons(true);
    return true;
}

bool ListForm::fillTable(const QJsonArray& rows)
{
    QTableWidget* table = resultTable();
    const bool sorting = table->isSortingEnabled();
    // Cells are placed by row index, which sorting during the fill would shift.
    table->setSortingEnabled(false);
    table->setUpdatesEnabled(false);
    table->setRowCount(rows.size());
    int row = 0;
    // Stops at the first record that fails, so row ends as the number of good ones. With 10
    // records and a bad one at index 4, rows 0 to 3 stay and false is returned.
    while (row < rows.size() && fillRecord(row, rows.at(row)))
        ++row;
    const bool filled = row == rows.size();
    // A malformed record ends the load; the records before it stay.
    table->setRowCount(row);
    // Repaints are switched on outright, while sorting returns to the state it had before.
    table->setUpdatesEnabled(true);
    table->setSortingEnabled(sorting);
    // Measuring every row of a large list would take seconds.
    if (filled)
        vexa::resizeTableToSample(table);
    return filled;
}

bool ListForm::fillRecord(int row, const QJsonValue& value)
{
    if (!value.isObject())
        return fail(malformedRecordText);
    const QJsonObject record = value.toObject();
    qint64 id = 0;
    const QLatin1String idKey("id");
    // Every record needs a readable id, since the record buttons depend on it; the error names the
    // row and the field.
    if (!readIdentifier(record.value(idKey), &id))
        return fail(ReplyRow::fieldErrorText(row, idKey));
    // The id goes in before the cell is placed, so the table is told of the cell once.
    QTableWidgetItem* idCell = newCell(row, 0, QString::number(id));
    idCell->setData(idRole, id);
    listTable->setItem(row, 0, idCell);
    // Starts at 1 because column 0 is the id whatever its field says. A column with a null field
    // is left for fillRow.
    for (int column = 1; column < listColumns.size(); ++column)
        if (const char* field = listColumns.at(column).field)
            setCell(row, column, recordText(record, field));
    // Runs once the mapped cells are in place, so an override can change them. If it fails,
    // fillTable cuts off this partly filled row.
    return fillRow(row, record);
}

QTableWidgetItem* ListForm::newCell(int row, int column, const QString& text) const
{
    // The row number serves as the stripe, making each row a stripe of its own. A column without a
    // stored flag reads as false and is centred.
    return newListCell(text, row, leftAligned.value(column) ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
}

QTableWidgetItem* ListForm::setCell(int row, int column, const QString& text)
{
    QTableWidgetItem* item = newCell(row, column, text);
    // The table takes ownership and deletes the item that was in this place; the returned pointer
    // is for adding data to the new cell.
    listTable->setItem(row, column, item);
    return item;
}

bool ListForm::fillCompanyFilter()
{
    QString error;
    if (!fillCompanyCombo(user(), company(), transport(), filter(kCompanyFilter), &error))
        return fail(error);
    return true;
}

bool ListForm::requireCompany()
{
    const QComboBox* box = filter(kCompanyFilter);
    // Null data also covers an empty box and one with no current entry.
    if (!box || box->currentData().isNull())
        return fail(tr("Не удалось определить организацию."));
    return true;
}

bool ListForm::fillAddressFilter(bool addAll)
{
    QString error;
    // The addresses are asked for by the chosen company, so the company filter has to be filled
    // first.
    if (!fillAddressCombo(user(), transport(), companyId(), filter(kAddressFilter), &error, addAll))
        return fail(error);
    return true;
}

qint64 ListForm::companyId() const
{
    const QComboBox* box = filter(kCompanyFilter);
    // 0 stands both for a form without this filter and for a box with nothing chosen.
    return box ? box->currentData().toLongLong() : 0;
}

qint64 ListForm::addressId() const
{
    const QComboBox* box = filter(kAddressFilter);
    return box ? box->currentData().toLongLong() : 0;
}

void ListForm::bindTextFilter(QCheckBox* check, QLineEdit* edit, const char* key, const QString& emptyError)
{
    textFilters << TextFilter{check, edit, QLatin1String(key), emptyError};
    const QString checkKey = stateKey() + check->objectName();
    const QString editKey = stateKey() + edit->objectName();
    // The saved state is restored before the signals are connected, so restoring does not write it
    // back or show the hint. The edit field's enabled state therefore has to be set here by hand.
    check->setChecked(session()->value(checkKey, false).toBool());
    edit->setEnabled(check->isChecked());
    edit->setText(session()->value(editKey, QString()).toString());
    // A change is stored in the session and only hints at an update; the list is not reloaded.
    // Changes made while the form initialises are ignored.
    connect(check, &QCheckBox::toggled, this, [this, checkKey, edit](bool checked) {
        if (isInitialising())
            return;
        session()->setValue(checkKey, checked);
        edit->setEnabled(checked);
        showUpdateHint();
    });
    connect(edit, &QLineEdit::editingFinished, this, [this, editKey, edit] {
        if (isInitialising())
            return;
        session()->setValue(editKey, edit->text());
        showUpdateHint();
    });
}

bool ListForm::addTextFilters()
{
    for (const TextFilter& filter : qAsConst(textFilters)) {
        if (!filter.check->isChecked())
            continue;
        const QString text = filter.edit->text();
        // A ticked filter with an empty field stops the load if it has an error text; without one
        // it is left out of the request, as if it were not ticked.
        if (text.isEmpty() && !filter.emptyError.isEmpty())
            return fail(filter.emptyError);
        if (!text.isEmpty())
            transport()->addParamString(filter.key, text);
    }
    return true;
}

QString ListForm::recordText(const QJsonObject& record, const char* key)
{
    return replyText(record.value(QLatin1String(key)));
}

QString ListForm::exportHeader() const
{
    QString header;
    if (const QComboBox* companies = filter(kCompanyFilter))
        header = tr("Организация: ") + companies->currentText();
    if (const QComboBox* addresses = filter(kAddressFilter))
        header += QLatin1Char('\n') + tr("Адрес: ") + addresses->currentText();
    return header;
}

QComboBox* ListForm::filter(const char* name) const
{
    return findChild<QComboBox*>(QLatin1String(name));
}

bool ListForm::isSystemUser() const
{
    // Compares by order, so every type up to the last system role counts.
    return user().userType <= kLastSystemRole;
}

void ListForm::openModule(const QString& name, QJsonObject parameters)
{
    // Overwrites a company already among the parameters; the caller's object is untouched, being
    // passed by value. The id goes as a double, exact for whole numbers up to 2^53.
    parameters.insert(QLatin1String(kCompanyKey), double(companyId()));
    session()->callModule(name, parameters);
}

void ListForm::openRecordModule(const ListModule& target, const QString& key, const QJsonValue& value)
{
    // An empty name means the list has no such module, and the click does nothing.
    if (target.name.isEmpty())
        return;
    QJsonObject parameters{{key, value}};
    if (target.withAddress)
        parameters.insert(QLatin1String(kAddressKey), double(addressId()));
    openModule(target.name, parameters);
}

QToolButton* ListForm::button(const char* name) const
{
    return findChild<QToolButton*>(QLatin1String(name));
}

void ListForm::enableButtons(const QList<const char*>& names, bool enabled)
{
    for (const char* name : names)
        if (QToolButton* found = button(name))
            found->setEnabled(enabled);
}

void ListForm::showButtons(const QList<const char*>& names, bool visible)
{
    for (const char* name : names)
        if (QToolButton* found = button(name))
            found->setVisible(visible);
}

bool ListForm::currentRecordId(qint64* id) const
{
    const QTableWidget* table = resultTable();
    // Without a current row the index is -1 and item() gives null, which ends as no record.
    const QTableWidgetItem* item = table->item(table->currentRow(), 0);
    const QVariant data = item ? item->data(idRole) : QVariant();
    if (data.isNull())
        return false;
    *id = data.toLongLong();
    // When only stored ids count, an id of 0 gives false although *id has been written, so callers
    // must go by the result.
    return !storedIdsOnly || *id >= 1;
}

void ListForm::updateRowButtons()
{
    const QTableWidget* table = resultTable();
    qint64 id = 0;
    const bool onRecord =
        table->rowCount() > 0 && table->currentRow() >= 0 && table->currentColumn() >= 0 && currentRecordId(&id);
    enableButtons(kRecordButtons, onRecord);
}

void ListForm::onRecordButton(const char* name, void (ListForm::*action)(qint64))
{
    qint64 id = 0;
    // Checked again at the click, as the button may still be enabled when the current row no
    // longer holds a usable record. Only the clicked button goes off then.
    if (!currentRecordId(&id)) {
        enableButtons({name}, false);
        return;
    }
    (this->*action)(id);
}

void ListForm::deleteRecord(qint64 id)
{
    const ListDelete request = deleteRequest();
    // The id goes as the table shows it, and only when that reads as a whole number.
    const QString idText = resultTable()->item(resultTable()->currentRow(), 0)->text();
    bool whole = false;
    idText.toLongLong(&whole);
    // Applies only when the id is sent as text: "12" passes, "12a" or an empty cell is refused. A
    // numeric id comes from idRole instead.
    if (!request.idAsNumber && !whole) {
        vexa::showError(tr("Неверный формат Id."), messageParent());
        return;
    }
    const bool deleted = deleteOnServer(
        request.question, request.busyText, request.command,
        [this, &request, id, &idText] {
            if (request.withCompany)
                transport()->addParamInt64(QLatin1String(kCompanyKey), companyId());
            if (request.idAsNumber)
                transport()->addParamInt64(request.idKey, id);
            else
                transport()->addParamString(request.idKey, idText);
        },
        request.doneText, request.askWithoutParent);
    // Reloads through the update button's slot, and only after a delete that succeeded.
    if (deleted && request.reloadAfter)
        on_toolButton_ActUpdate_clicked();
}

// By default the command takes no parameters beyond the text filters. An override that returns
// false cancels the load.
bool ListForm::addListParameters()
{
    return true;
}

bool ListForm::initFilters(const QJsonObject&)
{
    return true;
}

// Returning false from an override ends the load at this record; the rows before it stay.
bool ListForm::fillRow(int, const QJsonObject&)
{
    return true;
}

// The default places one row per record. An override can arrange the reply in another way before
// the count is shown.
bool ListForm::fillReply(const QJsonArray& rows)
{
    return fillTable(rows);
}

void ListForm::showRecord(qint64 id)
{
    openRecordModule(showModule, showModule.idKey, double(id));
}

void ListForm::addRecord()
{
    // The same module serves new and stored records: "New" set to true takes the place of the id
    // that editRecord sends.
    openRecordModule(editorModule, QLatin1String(kNewKey), true);
}

void ListForm::editRecord(qint64 id)
{
    openRecordModule(editorModule, editorModule.idKey, double(id));
}

ListDelete ListForm::deleteRequest() const
{
    return recordDelete;
}

// Nothing to switch by default. Overrides get true after a successful load, and false at the start
// and when the result is discarded.
void ListForm::enableLoadedButtons(bool)
{
}

} // namespace talvix
