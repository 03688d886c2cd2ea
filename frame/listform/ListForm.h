#pragma once

#include "frame/FormFrame.h"

#include <QBrush>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QVector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QJsonObject;
class QJsonValue;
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
    // The record's field the frame shows in the column as recordText reads it; without one,
    // fillRow fills the column.
    const char* field = nullptr;
};

// What a list's delete asks, shows and sends.
struct ListDelete
{
    QString command;  // "Del_Address"
    QString idKey;    // the record id's field, "AddressId"
    QString question; // asked before anything is sent
    QString busyText;
    QString doneText; // shown after the server deleted the record
    // The record id goes as a 64-bit integer instead of the column-0 text.
    bool idAsNumber = false;
    // The catalogues are shared by every organisation: their deletes name none.
    bool withCompany = true;
    // Reloads the table after the server deleted the record, instead of the update hint.
    bool reloadAfter = false;
    // The question is asked without a parent window.
    bool askWithoutParent = false;
};

// The record module the navigator opens, with the record's id under idKey; a new record
// (the editor's add) goes with "New" instead. withAddress adds the chosen address as
// "AddressId".
struct ListModule
{
    QString name; // "plug_addressedit"
    QString idKey;
    bool withAddress = false;
};

// The frame of the list modules (addresses, premises, accounts, subscribers, users,
// organisations, search, meter models, manufacturers): a filter panel, the action bar
// (refresh with the record count, search, export), the result table of one server
// command and the navigator that opens a record's module or deletes the record. See
// frame/README.md, "A list module".
class ListForm : public FormFrame
{
    Q_OBJECT

public:
    ListForm(QWidget* parent, module::Interface* module);

    // Empties the table and sets its columns, hiding those the user may not see.
    void setTableHeader();
    // After a change of filter whose rows cannot stand beside the new choice (the search's
    // kind, whose columns differ): empties the table, turns the buttons of a loaded table
    // off and shows the update hint.
    void discardResult();
    // Sends the list's command and fills the table; false with lastErrorText() set.
    bool updateTable() override;

protected:
    // Adds the command's parameters before the text filters'; false, with the error set by
    // fail(), sends nothing. The default adds none.
    virtual bool addListParameters();
    // Fills the cells of one record after column 0 with setCell; false, with the error set
    // by fail(), ends the load with the rows before it left in the table. The default fills
    // nothing.
    virtual bool fillRow(int row, const QJsonObject& record);
    // Fills the table from the reply's rows: by default one record per row, its id in column
    // 0 (fillTable). A list whose reply is shaped otherwise fills the table itself.
    virtual bool fillReply(const QJsonArray& rows);
    // The member's filters, filled and bound; run by the set-up after the table and the
    // buttons. False with the error set by fail(). The default has none.
    virtual bool initFilters(const QJsonObject& parameters);

    // The navigator's actions, for a current record with an id; by default they open the
    // modules set with setShowModule and setEditorModule (nothing where none is set).
    virtual void showRecord(qint64 id);
    virtual void addRecord();
    virtual void editRecord(qint64 id);
    // By default the delete set with setRecordDelete.
    virtual ListDelete deleteRequest() const;
    // The delete of the current record: by default deleteRequest() through the frame's
    // deleteOnServer; a list whose delete asks and ends otherwise overrides it.
    virtual void deleteRecord(qint64 id);
    // The member's own action buttons that need a loaded table: disabled by the set-up,
    // enabled by every successful load (a failed load leaves them as they were).
    virtual void enableLoadedButtons(bool enabled);

    bool initInterface(const QJsonObject& parameters) override;
    // "Организация: " with the chosen organisation, and on a second line "Адрес: " with the
    // chosen address where the list has an address filter.
    QString exportHeader() const override;

    // The list's command and table, from the member's constructor.
    void setListCommand(const QString& command) { listCommand = command; }
    void setColumns(const QList<ListColumn>& list) { listColumns = list; }
    // The navigator's record modules and delete, from the member's constructor.
    void setShowModule(const ListModule& target) { showModule = target; }
    void setEditorModule(const ListModule& target) { editorModule = target; }
    void setRecordDelete(const ListDelete& request) { recordDelete = request; }
    // The refresh's busy text. A failed refresh shows its error after the busy text.
    void setRefreshBusyText(const QString& text);
    // The error that ends a load at a record that is not an object ("Неверный формат
    // данных." by default).
    void setMalformedRecordText(const QString& text) { malformedRecordText = text; }
    // The item data role of the record id in column 0 (the user role by default).
    void setIdRole(int role) { idRole = role; }
    // Only ids of 1 or more name a stored record: on other rows Show, Edit and Delete stay off.
    void requireStoredIds() { storedIdsOnly = true; }
    // Fills the table with the records as a successful load does; false with the error
    // set at the first malformed record, the records before it left in the table.
    bool fillTable(const QJsonArray& rows);
    // A cell of the row with the list's flags, background and the column's alignment.
    QTableWidgetItem* setCell(int row, int column, const QString& text);
    // The organisation filter comboBox_FilterCompany: filled for the user (false with the
    // filler's error), and whether an organisation is chosen (false with "Не удалось
    // определить организацию.").
    bool fillCompanyFilter();
    bool requireCompany();
    // The address filter comboBox_FilterAddress, filled for the chosen organisation, with
    // "Все адреса" first when asked; false with the filler's error.
    bool fillAddressFilter(bool addAll);
    // The ids of the current items of the two filters; 0 when there is none.
    qint64 companyId() const;
    qint64 addressId() const;
    // A text filter, a check box with its line edit: both restored from the saved state;
    // then ticking saves the state, enables the line edit and shows the update hint, and
    // finishing an edit saves the text and shows the hint (never while initialising).
    // Ticked, its text goes as the key after the member's parameters; ticked and empty, it
    // refuses the load with emptyError, or without one is left out.
    void bindTextFilter(QCheckBox* check, QLineEdit* edit, const char* key, const QString& emptyError = QString());
    // A text field of a record as replyText reads it: a number gives its decimal text,
    // null or a missing field an empty one.
    static QString recordText(const QJsonObject& record, const char* key);
    // Account types up to 128: the system-wide roles, who see every organisation.
    bool isSystemUser() const;
    // Emits callModule with the parameters and the organisation as CompanyId.
    void openModule(const QString& name, QJsonObject parameters);
    // The rows of the last reply that came, also when one of them turned out malformed.
    QJsonArray lastReplyRows() const { return replyRows; }

private:
    QToolButton* button(const char* name) const;
    // An empty table with the list's columns and the buttons of a loaded table off.
    void clearResult();
    QComboBox* filter(const char* name) const;
    void enableButtons(const QList<const char*>& names, bool enabled);
    void showButtons(const QList<const char*>& names, bool visible);
    bool fillRecord(int row, const QJsonValue& value);
    // A read-only cell of the row's stripe with the column's alignment, not yet placed.
    QTableWidgetItem* newCell(int row, int column, const QString& text) const;
    // The current row's id: false when there is none.
    bool currentRecordId(qint64* id) const;
    // The ticked text filters' parameters; false with the first empty one's error.
    bool addTextFilters();
    void openRecordModule(const ListModule& target, const QString& key, const QJsonValue& value);
    void updateRowButtons();
    // Runs the action with the current record's id; without one the button goes off.
    void onRecordButton(const char* name, void (ListForm::*action)(qint64));

    // A bound text filter and what it sends.
    struct TextFilter
    {
        const QCheckBox* check;
        const QLineEdit* edit;
        QString key;
        QString emptyError;
    };

    QString listCommand;
    QList<ListColumn> listColumns;
    ListModule showModule;
    ListModule editorModule;
    ListDelete recordDelete;
    QList<TextFilter> textFilters;
    int idRole = Qt::UserRole;
    bool storedIdsOnly = false;
    QString malformedRecordText;
    QJsonArray replyRows;
    // The result table, found once by setTableHeader instead of once per cell.
    QTableWidget* listTable = nullptr;
    // Per column, from the header: whether its cells are left-aligned.
    QVector<bool> leftAligned;
};

} // namespace talvix
