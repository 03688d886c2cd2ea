#pragma once

#include "frame/StandardActions.h"

#include "iface/BaseSessionInterface.h"
#include "iface/BaseTableexportInterface.h"
#include "iface/BaseTransportInterface.h"
#include "iface/CompanyInfo.h"
#include "iface/UserInfo.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QComboBox;
class QDateEdit;
class QKeyEvent;
class QPluginLoader;
class QTableWidget;

namespace module {
class Interface;
}

namespace talvix {

// The frame of every module plug-in's main widget, the Form: what it keeps (state key,
// the window that parents its message boxes, the last error, the initialising flag, the
// core modules and the user's records), how it finds the core modules, the skeleton of
// its initialisation, the standard actions of its action bar and the binding of its
// filters. A module's Form derives from it, sets up its designer form in its constructor
// and overrides initInterface and updateTable; init connects the standard controls
// (update, search field and button, export, expand) by their object names, so a Form
// declares no slots for them. A Form that handles one differently overrides its virtual
// below (without declaring it a slot).
class FormFrame : public QWidget
{
    Q_OBJECT

public:
    FormFrame(QWidget* parent, module::Interface* module);

    // Finds the core modules in the map and copies the records; false, with lastError
    // set, when "base_session" or "base_transport" is missing.
    bool bindCoreModules(const QMap<QString, QPluginLoader*>& coreModules, const UserInfo& user,
                         const CompanyInfo& company);
    // Called once by the module: connects the standard controls, binds the core modules,
    // then runs the Form's own set-up under the busy text. False only when the Form
    // cannot work; a failed set-up step is shown and the Form still opens.
    virtual bool init(const QMap<QString, QPluginLoader*>& coreModules, const UserInfo& user,
                      const CompanyInfo& company, const QJsonObject& parameters);
    // The module's own loader of its table; false with lastError set (see fail).
    virtual bool updateTable();
    // Tells the user that the shown table no longer matches the filters.
    virtual void showUpdateHint();

    QString lastErrorText() const { return m_lastError; }
    bool isInitialising() const { return m_initialising; }
    QString stateKey() const { return m_stateKey; }
    // The parent given to the constructor (the host's main window): the parent of every
    // message box the Form shows.
    QWidget* messageParent() const { return m_messageParent; }

signals:
    // Emitted whenever the creating module's cancel() is.
    void cancel();

protected:
    // The Form's own set-up of init, run under the busy text with the core modules bound:
    // menus, parameters, filter lists and their bindings (bindFilter). False leaves the
    // reason in lastError; init shows it and goes on.
    virtual bool initInterface(const QJsonObject& parameters);
    // The busy text shown while init runs.
    virtual QString initBusyText() const;
    // The header text of the standard export (the chosen filters, each after its label).
    virtual QString exportHeader() const;

    // The standard actions, connected by init to the controls of these names.
    // Refresh: updateTable under the busy text set by setUpdateBusyText; a failure is shown
    // after the busy text has gone.
    virtual void on_toolButton_ActUpdate_clicked();
    // Search of the search field's text in the result table.
    virtual void on_toolButton_ActSearch_clicked();
    // Export of the result table with the Form's title and exportHeader(); nothing when the
    // table export module is not bound.
    virtual void on_toolButton_ActExcel_clicked();
    // Hides or shows the filter panel's body.
    virtual void on_toolButton_Expand_clicked();
    // With copy keys enabled: Copy copies the result table's selection when it is in the
    // active window and goes no further. Every other key has the widget's default handling,
    // which passes it on to the parents (Ctrl+Tab reaches the main window's tabs).
    void keyPressEvent(QKeyEvent* event) override;
    // Ctrl+Tab and Ctrl+Shift+Tab in the result table go on to the parents as well.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Set-up of the standard actions, from the Form's constructor.
    void setUpdateBusyText(const QString& text);
    void enableCopyKeys() { m_copyKeys = true; }

    // Binds a filter box to the Form, to be called once its items are filled: restores its
    // saved value now; then on each change made by the user (never while initialising)
    // saves it under stateKey, refills the dependent filters with refillDependents (when
    // given) under refillBusyText (none when it is empty) with the initialising flag set,
    // shows a failed refill's lastError after the busy text, and shows the update hint.
    void bindFilter(QComboBox* filter, const std::function<bool()>& refillDependents = {},
                    const QString& refillBusyText = QString());
    // As bindFilter, for a filter whose dependents are refilled in steps (an organisation:
    // its addresses, then what depends on the address). Every step runs, also after an
    // earlier one failed; a failed step's lastError is shown, after the busy text, before
    // the next step runs.
    void bindFilterSteps(QComboBox* filter, const QList<std::function<bool()>>& refillSteps,
                         const QString& refillBusyText);

    // The organisation and address filters of the lists: fills the organisation box (an
    // organisation role gets its own organisation only), refuses a box whose current item
    // has no data, binds it so that a change refills the addresses under its busy text,
    // then fills the chosen organisation's addresses and binds that box too. False with
    // lastError set.
    bool bindOrganisationFilters(QComboBox* company, QComboBox* address, bool allAddresses = false);

    // Deletes a record on the server once the user confirms the question: the command,
    // with the parameters addParameters adds, under the busy text; then the server's error
    // or doneText, after the busy text has gone, and the update hint (the table keeps its
    // rows until the next refresh). True when the server deleted the record. The question
    // has the Form's message parent unless asked without a parent.
    bool deleteOnServer(const QString& question, const QString& busyText, const QString& command,
                        const std::function<void()>& addParameters, const QString& doneText,
                        bool askWithoutParent = false);

    // The standard action bodies, for Forms that call them with other arguments.
    void refreshTable(const QString& busyText);
    void searchTable(QTableWidget* table, const QString& text);
    void exportTable(QTableWidget* table, const QString& title, const QString& header);
    // True, with the event accepted, when the key is Copy (the selection is copied when the
    // table is in the active window); false for every other key, left to the caller.
    bool copyTableOnKey(QTableWidget* table, QKeyEvent* event);
    // After a successful save of a batch: with the table export module, asks "Данные
    // успешно сохранены." followed by a line break and the question, and on yes exports
    // the table as exportTable does; without it, only tells that the data is saved.
    void offerSavedExport(QTableWidget* table, const QString& question, const QString& title, const QString& header);

    // Per-user choices of widgets that are not filter boxes, kept under stateKey followed
    // by the widget's object name. A saved false leaves a checked radio button checked, so
    // a group keeps its built-in choice when nothing was saved; an absent date is today.
    void saveChoice(QWidget* widget, const QVariant& value);
    void restoreChecked(QAbstractButton* button);
    void restoreDate(QDateEdit* edit);

    // Sets lastError and returns false: `return fail(transport()->errorString());`.
    bool fail(const QString& error);
    void setLastError(const QString& error) { m_lastError = error; }
    // For Forms that run their own init, and around changes the program makes itself.
    void setInitialising(bool initialising) { m_initialising = initialising; }

    module::Interface* module() const { return m_module; }
    base_session::Interface* session() const { return m_session; }
    base_transport::Interface* transport() const { return m_transport; }
    // Null when the table export module is not bound.
    base_tableexport::Interface* tableExport() const { return m_tableExport; }
    const CompanyInfo& company() const { return m_company; }
    const UserInfo& user() const { return m_user; }
    // The standard controls; null when the form has none.
    QTableWidget* resultTable() const;

private:
    void connectStandardControls();
    // Every table of the Form shows a readable part of a long cell text; the items keep
    // the whole value for copying and export.
    void shortenLongCellTexts();
    void refillInSteps(const QList<std::function<bool()>>& steps, const QString& busyText);

    QString m_stateKey;
    QWidget* m_messageParent;
    QString m_lastError;
    bool m_initialising = true;
    module::Interface* m_module;
    base_session::Interface* m_session = nullptr;
    base_transport::Interface* m_transport = nullptr;
    base_tableexport::Interface* m_tableExport = nullptr;
    CompanyInfo m_company;
    UserInfo m_user;
    QString m_updateBusyText;
    bool m_copyKeys = false;
};

} // namespace talvix
