#pragma once

#include "frame/BatchTable.h"
#include "frame/EditorForm.h"
#include "frame/MeterCatalogue.h"

#include <QJsonArray>
#include <QStringList>
#include <QTableWidget>

#include <functional>

class QComboBox;
class QSpinBox;

namespace talvix {

// The Form of a batch editor (meters, subscribers, personal accounts): one new record per
// row of a table whose cells are editing widgets. It keeps what the editors share: the
// loading flag around the program's own changes, the row rebuild when the count box
// changes, the hidden object list that every row's object box copies and its refill when
// the address changes, the cells' context menu with the five fill actions, the rows read
// from a list file, the save of all rows in one request and the export offered after it.
// The Form builds its cells in appendRow and calls setUpBatch from its constructor.
class BatchForm : public EditorForm
{
    Q_OBJECT

public:
    BatchForm(QWidget* parent, module::Interface* module);
    ~BatchForm() override;

protected:
    // What a save of the batch sends and says.
    struct BatchSave
    {
        QString question; // asked first; no answer, no save
        QString busyText;
        QStringList fields; // saveFields
        // Whether the server's reply text follows a failed send's error.
        bool withReplyText = false;
        QString exportQuestion; // offered after a save, with the title, under the address
        QString exportTitle;
    };
    // "CMD=" and the command, then "<idField>=" and the id (when idField is not empty),
    // then "CompanyId=", numbers in decimal.
    static QStringList saveFields(const QString& command, const QString& idField, qint64 id, qint64 companyId);

    // From the constructor, after the designer form: the table, the address box whose
    // change refills the object column, the count box whose change rebuilds the rows, the
    // Form's five fill actions and the column of the object boxes.
    void setUpBatch(QTableWidget* table, QComboBox* addressBox, QSpinBox* countBox, const BatchTable::Actions& actions,
                    int objectColumn);
    BatchTable* batch() const { return m_batch; }
    QTableWidget* batchTable() const { return m_table; }

    // Builds the cell widgets of a new row (placeCell for each); the row is 32 high.
    virtual void appendRow(int row) = 0;
    // Refills the hidden object list for the chosen address (loadObjectsOf); false with
    // lastError set. The address change shows the error and refills the rows all the same.
    virtual bool loadObjects() = 0;
    // The row's JSON object for the save; false with lastError set refuses the whole save.
    virtual bool rowObject(int row, QJsonObject* record) = 0;

    // Gives the cell its row, column, size and context menu and puts it into the table.
    void placeCell(int row, int column, QWidget* cell);
    template <typename Widget> Widget* cell(int row, int column) const
    {
        return qobject_cast<Widget*>(m_table->cellWidget(row, column));
    }
    // Makes current the first item whose value is the number; items without a value are
    // passed over, and without a match the box stays as it is.
    static void selectData(QComboBox* box, qint64 value);
    // Makes current the first item whose value, read as a number (0 without one), is the
    // number; without a match the box stays.
    static void selectStoredData(QComboBox* box, qint64 value);
    // Empties the table and gives it the centred headers, sized to their contents.
    void setHeaders(const QStringList& headers);
    // Makes the row count the count box's value: the last rows go with their widgets, new
    // rows come from appendRow.
    void updateRows();

    // The hidden object list: the first entry (with the value 0) when the text is not
    // empty, then the objects the catalogue read for the address box's current address
    // (none without one), which addressId takes. The entries read before a malformed
    // object stay; false with lastError set.
    bool loadObjectsOf(QComboBox* addressBox, MeterCatalogue* catalogue, qint64 companyId, qint64* addressId,
                       const QString& firstEntry = QString());
    // Clears the box and copies every entry of the hidden object list into it.
    void copyObjectItems(QComboBox* box) const;
    // A row's object box: the hidden list's entries, its changes to on_objectBox_currentIndexChanged.
    QComboBox* newObjectBox();

    // The lines of a list file the user picks, trimmed, empty ones left out; false when
    // no file was chosen or it did not open (that is said in an error box).
    bool readListFile(const QString& caption, const QString& filter, QString* path, QStringList* lines);
    // Replaces the rows by count new ones under the busy text and fills each with fillRow;
    // a list longer than the count box allows is refused whole with a message, leaving
    // the table as it was.
    bool replaceRows(const QString& path, const QString& busyText, int count,
                     const std::function<void(int row)>& fillRow);

    // The save: the question, then every row's object under the busy text (a refused row
    // shows lastError and sends nothing), the compact JSON array of all rows to
    // "client.cgi", and after a success the export offer and the Form's closing. A failure
    // leaves the Form open with its rows.
    void saveBatch(const BatchSave& save);

    // Runs a change the program makes itself with the loading flag set.
    void whileLoading(const std::function<void()>& change);

protected slots:
    // Every cell's context menu: the fill actions for the cell that asked.
    void contextMenuRequest(const QPoint& point);

protected:
    // The object boxes' change: the object is read only when the batch is saved. Connected
    // to each row's box, so no slot: the forms hold no widget of that name to bind it to.
    void on_objectBox_currentIndexChanged(int index);

private slots:
    void on_pushButton_Cancel_clicked();

private:
    void changeAddress();

    QTableWidget* m_table = nullptr;
    QComboBox* m_addressBox = nullptr;
    QSpinBox* m_countBox = nullptr;
    BatchTable* m_batch = nullptr;
    int m_objectColumn = 0;
    // Without parent and never shown: the source of every row's object box.
    QComboBox* m_objectList;
};

} // namespace talvix
