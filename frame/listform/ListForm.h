#pragma once

#include "frame/FormFrame.h"

#include <QJsonArray>
#include <QList>
#include <QVector>
#include <QString>

class QComboBox;
class QJsonObject;
class QJsonValue;
class QLabel;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;

namespace talvix {

// One column of a list's table.
struct ListColumn
{
    // Who sees the column.
    enum Shown { Everyone, SystemRoles, Nobody };

    QString header;
    // Short values are centred; long texts are left-aligned.
    bool leftAligned = false;
    Shown shown = Everyone;
};

// What a list's delete asks, shows and sends.
struct ListDelete
{
    QString command;   // "Del_Address"
    QString idKey;     // the record id's field, "AddressId"
    QString question;  // asked before anything is sent
    QString busyText;
    QString doneText;  // shown after the server deleted the record
    // The record id goes as a 64-bit integer instead of the column-0 text.
    bool idAsNumber = false;
};

// The frame of the list modules (addresses, premises, accounts, subscribers, users,
// organisations, search, meter models, manufacturers): a filter panel, the action bar
// (refresh with the record count, search, export), the result table of one server
// command and the navigator that opens a record's module or deletes it.
//
// A member Form sets up its designer form and gives its columns, its command with its
// parameters, the cells of one record, its filters and what its navigator opens. The
// frame finds the standard widgets by their object names, loads and fills the table
// (alternating white and light grey rows, read-only cells, column 0 the record id as text
// and as item data), keeps the navigator buttons in step with the current row and runs
// the delete with its question. Missing widgets are simply not used.
class ListForm : public FormFrame
{
    Q_OBJECT

public:
    ListForm(QWidget* parent, module::Interface* module);

    // Empties the table and sets its columns, hiding those the user may not see.
    void setTableHeader();
    bool updateTable() override;

protected:
    // The member's table and request.
    virtual QList<ListColumn> columns() const = 0;
    virtual QString listCommand() const = 0;
    // Adds the command's parameters; false, with lastError set, sends nothing.
    virtual bool addListParameters() = 0;
    // Fills the cells of one record after column 0; false, with lastError set, ends the
    // load with the rows before it left in the table.
    virtual bool fillRow(int row, const QJsonObject& record) = 0;
    // The member's filters and saved values, run by the set-up after the table and the
    // buttons; false with lastError set.
    virtual bool initFilters(const QJsonObject& parameters) = 0;

    // The navigator: each does nothing unless the member has the button.
    virtual void showRecord(qint64 id);
    virtual void addRecord();
    virtual void editRecord(qint64 id);
    virtual ListDelete deleteRequest() const;
    // The member's own action buttons that need a loaded table: disabled by the set-up,
    // enabled by every successful load (a failed load leaves them as they were).
    virtual void enableLoadedButtons(bool enabled);

    bool initInterface(const QJsonObject& parameters) override;

    // The item data role of the record id in column 0.
    void setIdRole(int role) { idRole = role; }
    // A cell of the row with the list's flags, background and the column's alignment.
    QTableWidgetItem* setCell(int row, int column, const QString& text);
    // The id of the current item of the organisation filter; 0 when it has none.
    qint64 companyId() const;
    bool isSystemUser() const;
    // Emits callModule with the parameters and the organisation as CompanyId.
    void openModule(const QString& name, QJsonObject parameters);

    QTableWidget* resultTable() const { return table; }
    // Fills the table with the records, as a successful load does; false with lastError
    // set at the first malformed record, the records before it left in the table.
    bool fillTable(const QJsonArray& rows);
    // The rows of the last reply that came, also when one of them turned out malformed.
    QJsonArray lastReplyRows() const { return replyRows; }
    QComboBox* companyCombo() const { return companyFilter; }

private:
    void bindListWidgets();
    void connectButton(QToolButton* button, void (ListForm::*action)());
    bool fillRecord(int row, const QJsonValue& value);
    bool currentRecordId(qint64* id) const;
    void deleteRecord(qint64 id);
    void updateRowButtons();
    void onShowClicked();
    void onAddClicked();
    void onEditClicked();
    void onDeleteClicked();
    static void enableButton(QToolButton* button, bool enabled);
    static void showButton(QToolButton* button, bool visible);

    QTableWidget* table = nullptr;
    QLabel* countLabel = nullptr;
    QComboBox* companyFilter = nullptr;
    QToolButton* exportButton = nullptr;
    QToolButton* navShowButton = nullptr;
    QToolButton* addButton = nullptr;
    QToolButton* editButton = nullptr;
    QToolButton* deleteButton = nullptr;
    int idRole = Qt::UserRole;
    QJsonArray replyRows;
    // Per column, from the header: whether its cells are left-aligned.
    QVector<bool> leftAligned;
};

} // namespace talvix
