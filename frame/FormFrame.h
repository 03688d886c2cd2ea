#pragma once

#include "iface/BaseSessionInterface.h"
#include "iface/BaseTableexportInterface.h"
#include "iface/BaseTransportInterface.h"
#include "iface/CompanyInfo.h"
#include "iface/UserInfo.h"

#include <QJsonObject>
#include <QMap>
#include <QWidget>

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
// its initialisation and the standard actions of its action bar. A module's Form derives
// from it, sets up its designer form and declares the slots it has; each slot calls the
// standard action here.
class FormFrame : public QWidget
{
    Q_OBJECT

public:
    FormFrame(QWidget* parent, module::Interface* module);

    // Finds the core modules in the map and copies the records; false, with lastError
    // set, when "base_session" or "base_transport" is missing.
    bool bindCoreModules(const QMap<QString, QPluginLoader*>& coreModules, const UserInfo& user,
                         const CompanyInfo& company);
    // Called once by the module: binds the core modules, then runs the Form's own set-up
    // under the busy text. False only when the Form cannot work; a failed set-up step is
    // shown and the Form still opens.
    virtual bool init(const QMap<QString, QPluginLoader*>& coreModules, const UserInfo& user,
                      const CompanyInfo& company, const QJsonObject& parameters);
    // The module's own loader of its table; false with lastError set.
    virtual bool updateTable();
    // Tells the user that the shown table no longer matches the filters.
    virtual void showUpdateHint();

    QString lastErrorText() const { return lastError; }
    bool isInitialising() const { return initialising; }

signals:
    // Emitted whenever the creating module's cancel() is.
    void cancel();

protected:
    // The Form's own set-up of init, run under the busy text with the core modules bound:
    // menus, parameters, filter lists and their saved values. False leaves the reason in
    // lastError; init shows it and goes on.
    virtual bool initInterface(const QJsonObject& parameters);
    // The busy text shown while init runs.
    virtual QString initBusyText() const;

    // The standard actions behind the Form's slots.
    // Refresh: loads the table under the busy text; a failure is shown after the busy
    // text has gone.
    void refreshTable(const QString& busyText);
    void searchTable(QTableWidget* table, const QString& text);
    // Export through the table export module; nothing when that module is not bound.
    void exportTable(QTableWidget* table, const QString& title, const QString& header);
    // The key handling of Forms that copy their table's selection with the Copy keys:
    // every key event is accepted and goes no further.
    void copyTableOnKey(QTableWidget* table, QKeyEvent* event);

    QString stateKey;
    QWidget* parentWidget;
    QString lastError;
    bool initialising = true;
    module::Interface* module;
    base_session::Interface* session = nullptr;
    base_transport::Interface* transport = nullptr;
    base_tableexport::Interface* tableExport = nullptr;
    CompanyInfo company;
    UserInfo user;
};

} // namespace talvix
