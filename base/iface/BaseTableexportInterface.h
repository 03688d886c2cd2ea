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

// The table export core module. The operation order is the binary contract with
// separately built plug-ins: never reorder, insert or remove one.
class Interface : public CommonCoreModIface
{
public:
    virtual bool init(QWidget* parent, base_session::Interface* session) = 0;
    // Asks for a file and a format and writes the table; fileName receives the chosen name
    // (empty when the file dialog was cancelled).
    virtual bool exportTable(QTableWidget* table, const QString& title, const QString& header, QString* fileName) = 0;
    // Empty after a success or a cancellation.
    virtual QString lastError() const = 0;

protected:
    ~Interface() = default;
};

} // namespace base_tableexport

#define BaseTableexportInterface_iid "ru.talvix.Application.BaseTableexportInterface/1.0"
Q_DECLARE_INTERFACE(base_tableexport::Interface, BaseTableexportInterface_iid)
