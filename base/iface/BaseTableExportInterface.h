#pragma once

#include "iface/CommonCoreModIface.h"

#include <QString>
#include <QtPlugin>

class QTableWidget;
class QWidget;

namespace base_session {
class Interface;
}

namespace base_tableexport {

// The table export core module: writes a module form's result table to a file the user
// chooses. The operation order is the binary contract with separately built plug-ins:
// never reorder, insert or remove one.
class Interface : public CommonCoreModIface
{
public:
    // Keeps the parent of its dialogs and the profile; always true.
    virtual bool init(QWidget* parent, base_session::Interface* session) = 0;
    // Asks for a file and a format and writes the table with the title and the header
    // text; true when the file was written. fileName receives the chosen file's name.
    virtual bool exportTable(QTableWidget* table, const QString& title, const QString& header,
                             QString* fileName) = 0;
    // The last failure; empty after a success or when the user cancelled.
    virtual QString lastError() const = 0;

protected:
    ~Interface() = default;
};

} // namespace base_tableexport

#define BaseTableexportInterface_iid "ru.talvix.Application.BaseTableexportInterface/1.0"
Q_DECLARE_INTERFACE(base_tableexport::Interface, BaseTableexportInterface_iid)
