/*
 * Edits many new records at once, one per table row. A change of the count box adds or drops rows
 * at the end; a change of the address box reloads the hidden object list and copies it into the
 * object box of each row. The loading flag tells the user's changes from the program's own: the
 * handlers of both boxes do nothing while it is set, so code inside whileLoading has to bring the
 * rows up to date itself. saveBatch gathers the rows into one JSON array for a single request.
 * setUpBatch has to run first, since the other methods use the table it stores.
 */
#include "frame/BatchForm.h"

#include "frame/BusyGuard.h"
#include "gui/GuiHelpers.h"
#include "widgets/Dialogs.h"
#include "widgets/TableHelpers.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextStream>

namespace talvix {

namespace {

const char kScript[] = "client.cgi";
// The count box's maximum: the longest batch a list file may bring.
const int kMaxRows = 9999;
// Leaves room for a cell, whose height BatchTable::prepareCell limits to 26.
const int kRowHeight = 32;

} // namespace

BatchForm::BatchForm(QWidget* parent, module::Interface* module)
    : EditorForm(parent, module)
    , m_objectList(new QComboBox)
{
    m_objectList->setVisible(false);
}

BatchForm::~BatchForm()
{
    // The table is null when setUpBatch was never called.
    if (m_table)
        vexa::clearTable(m_table);
    // The list has no parent that would delete it.
    delete m_objectList;
}

void BatchForm::setUpBatch(QTableWidget* table, QComboBox* addressBox, QSpinBox* countBox,
                           const BatchTable::Actions& actions, int objectColumn)
{
    m_table = table;
    m_addressBox = addressBox;
    m_countBox = countBox;
    m_objectColumn = objectColumn;
    m_batch = new BatchTable(table, actions, this);
    const QList<QPair<QAction*, BatchTable::Fill>> fills{{actions.all, BatchTable::Fill::All},
                                                         {actions.allNext, BatchTable::Fill::AllNext},
                                                         {actions.allNextInc, BatchTable::Fill::AllNextInc},
                                                         {actions.allPrev, BatchTable::Fill::AllPrev},
                                                         {actions.allPrevDec, BatchTable::Fill::AllPrevDec}};
    for (const auto& fill : fills) {
        const BatchTable::Fill kind = fill.second;
        // A fill changes many cells in a row; under the loading flag, handlers that check
        // isInitialising() stay quiet meanwhile.
        connect(fill.first, &QAction::triggered, this,
                [this, kind] { whileLoading([this, kind] { m_batch->fill(kind); }); });
    }
    // valueChanged fires for setValue from code as well. replaceRows sets the value under the flag
    // and then calls updateRows itself, so the rows are not built twice.
    connect(countBox, qOverload<int>(&QSpinBox::valueChanged), this, [this] {
        if (!isInitialising())
            updateRows();
    });
    connect(addressBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &BatchForm::changeAddress);
}

void BatchForm::placeCell(int row, int column, QWidget* widget)
{
    BatchTable::prepareCell(widget, row, column, this, SLOT(contextMenuRequest(QPoint)));
    m_table->setCellWidget(row, column, widget);
}

void BatchForm::selectData(QComboBox* box, qint64 value)
{
    for (int index = 0; index < box->count(); ++index) {
        const QVariant data = box->itemData(index);
        // A missing value would convert to 0, so without the null test a search for 0 would stop
        // at an item that has no value.
        if (!data.isNull() && data.toLongLong() == value) {
            box->setCurrentIndex(index);
            return;
        }
    }
}

void BatchForm::selectStoredData(QComboBox* box, qint64 value)
{
    for (int index = 0; index < box->count(); ++index) {
        // No null test here: an item without a value matches a search for 0, which lets such an
        // entry stand for "nothing chosen".
        if (box->itemData(index).toLongLong() == value) {
            box->setCurrentIndex(index);
            return;
        }
    }
}

QStringList BatchForm::saveFields(const QString& command, const QString& idField, qint64 id, qint64 companyId)
{
    QStringList fields{QStringLiteral("CMD=") + command};
    if (!idField.isEmpty())
        fields << idField + QLatin1Char('=') + QString::number(id);
    fields << QStringLiteral("CompanyId=") + QString::number(companyId);
    return fields;
}

void BatchForm::setHeaders(const QStringList& headers)
{
    vexa::clearTable(m_table);
    m_table->setContentsMargins(5, 4, 4, 4);
    m_table->setColumnCount(headers.size());
    for (int column = 0; column < headers.size(); ++column) {
        auto* header = new QTableWidgetItem(headers.at(column));
        header->setTextAlignment(Qt::AlignCenter);
        m_table->setHorizontalHeaderItem(column, header);
    }
    vexa::resizeTableToContents(m_table);
}

// Grows and shrinks only at the end, because each cell carries the row number it was built with;
// taking out a middle row would leave wrong numbers on the cells below it. With 5 rows and a count
// of 3, rows 4 and 3 go, while rows 0 to 2 keep what the user entered.
void BatchForm::updateRows()
{
    const int count = m_countBox->value();
    // A long batch is built with updates suspended, so it stays usable.
    m_table->setUpdatesEnabled(false);
    while (m_table->rowCount() > count) {
        const int last = m_table->rowCount() - 1;
        for (int column = 0; column < m_table->columnCount(); ++column) {
            // The table deletes the widget later: hide it now, or it shows through a new row.
            if (QWidget* widget = m_table->cellWidget(last, column))
                widget->hide();
            m_table->removeCellWidget(last, column);
        }
        m_table->removeRow(last);
    }
    while (m_table->rowCount() < count) {
        const int row = m_table->rowCount();
        // The row has to exist before appendRow runs, since placeCell puts widgets into its cells.
        m_table->insertRow(row);
        appendRow(row);
        m_table->setRowHeight(row, kRowHeight);
    }
    m_table->setUpdatesEnabled(true);
    vexa::resizeTableToContents(m_table);
}

bool BatchForm::loadObjectsOf(QComboBox* addressBox, MeterCatalogue* catalogue, qint64 companyId, qint64* addressId,
                              const QString& firstEntry)
{
    const QVariant address = addressBox->currentData();
    *addressId = address.isNull() ? 0 : address.toLongLong();
    const bool loaded = catalogue->loadObjects(transport(), *addressId, companyId);
    // The list is rebuilt from what the catalogue holds after a failed read too; the failure is
    // reported only at the end.
    m_objectList->clear();
    if (!firstEntry.isEmpty())
        m_objectList->addItem(firstEntry, 0);
    // Object ids come as decimal texts, so no id beyond 2^53 is rounded.
    for (const QJsonValue& value : catalogue->objects()) {
        const QJsonObject object = value.toObject();
        m_objectList->addItem(object.value(QLatin1String("objectName")).toString(),
                              object.value(QLatin1String("objectId")).toString().toLongLong());
    }
    return loaded || fail(catalogue->lastError());
}

void BatchForm::copyObjectItems(QComboBox* box) const
{
    box->clear();
    for (int index = 0; index < m_objectList->count(); ++index)
        box->addItem(m_objectList->itemText(index), m_objectList->itemData(index));
}

QComboBox* BatchForm::newObjectBox()
{
    auto* box = new QComboBox;
    copyObjectItems(box);
    // Connected after the copy, so filling the new box does not call the handler.
    connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, &BatchForm::on_objectBox_currentIndexChanged);
    return box;
}

void BatchForm::changeAddress()
{
    if (isInitialising())
        return;
    BusyGuard busy(session(), tr("Чтение списка адресов..."));
    whileLoading([this, &busy] {
        if (!loadObjects()) {
            busy.hide();
            vexa::showError(lastErrorText(), messageParent());
        }
        // Runs after a failed read too, so that the rows offer what the hidden list now holds. The
        // copy clears each box, so a row's earlier choice of object is lost.
        for (int row = 0; row < m_table->rowCount(); ++row) {
            if (auto* object = cell<QComboBox>(row, m_objectColumn))
                copyObjectItems(object);
        }
    });
}

void BatchForm::whileLoading(const std::function<void()>& change)
{
    // The earlier value is put back instead of false, so that a nested call does not end the
    // loading state of the outer one.
    const bool wasLoading = isInitialising();
    setInitialising(true);
    change();
    setInitialising(wasLoading);
}

void BatchForm::contextMenuRequest(const QPoint&)
{
    // sender() is the cell whose signal called this slot, so the slot works only when reached
    // through a signal, not by a plain call.
    m_batch->showMenu(sender());
}

void BatchForm::on_objectBox_currentIndexChanged(int)
{
}

void BatchForm::on_pushButton_Cancel_clicked()
{
    close();
}

// The path is written even when the result is false, while lines is cleared only once the file is
// open, so a cancelled choice leaves the caller's lines as they were.
bool BatchForm::readListFile(const QString& caption, const QString& filter, QString* path, QStringList* lines)
{
    *path = vexa::getOpenFileName(this, caption, QString(), filter);
    if (path->isEmpty())
        return false;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        vexa::showError(tr("Не удалось открыть файл\n") + *path, messageParent());
        return false;
    }
    QTextStream stream(&file);
    // Set explicitly, since the stream would otherwise decode 8-bit text by the system's locale.
    stream.setCodec("UTF-8");
    lines->clear();
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (!line.isEmpty())
            lines->append(line);
    }
    return true;
}

bool BatchForm::replaceRows(const QString& path, const QString& busyText, int count,
                            const std::function<void(int row)>& fillRow)
{
    // The count box ends at 9999 rows: a longer list is refused whole rather than cut.
    if (count > kMaxRows) {
        vexa::showError(tr("В файле больше 9999 записей:\n") + path, messageParent());
        return false;
    }
    BusyGuard busy(session(), busyText);
    whileLoading([this, count, &fillRow] {
        // The flag mutes the count box's handler, hence the explicit updateRows calls. Going
        // through 0 drops the old rows first: going straight from 5 rows to 3 would keep rows 0 to
        // 2, with old entries in the cells that fillRow does not set.
        m_countBox->setValue(0);
        updateRows();
        m_countBox->setValue(count);
        updateRows();
        for (int row = 0; row < count; ++row)
            fillRow(row);
    });
    return true;
}

void BatchForm::saveBatch(const BatchSave& save)
{
    if (m_table->rowCount() == 0 || !vexa::showConfirmation(save.question, messageParent()))
        return;
    BusyGuard busy(session(), save.busyText);
    // All rows are collected before anything is sent, so a refusal at the last row still means
    // that no record of the batch has gone out.
    QJsonArray records;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        QJsonObject record;
        if (!rowObject(row, &record)) {
            busy.hide();
            vexa::showError(lastErrorText(), messageParent());
            return;
        }
        records.append(record);
    }
    transport()->setResultType(base_transport::Interface::ResultOk);
    if (!transport()->sendData(QLatin1String(kScript), save.fields,
                               QJsonDocument(records).toJson(QJsonDocument::Compact), 0)) {
        QString message = transport()->errorString();
        if (save.withReplyText && !transport()->replyText().isEmpty())
            message += QLatin1Char('\n') + transport()->replyText();
        busy.hide();
        vexa::showError(message, messageParent());
        return;
    }
    // The guard would otherwise hide the busy window only at the end of the method, behind the
    // export question.
    busy.hide();
    offerSavedExport(m_table, save.exportQuestion, save.exportTitle, tr("Адрес: ") + m_addressBox->currentText());
    close();
}

} // namespace talvix
