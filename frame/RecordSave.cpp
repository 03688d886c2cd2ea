/*
 * Turns a filled RecordSave into one server request and reports the outcome in a single box.
 */
#include "frame/RecordSave.h"

#include "frame/BusyGuard.h"
#include "gui/GuiHelpers.h"
#include "iface/BaseTransportInterface.h"

namespace talvix {

bool saveRecord(base_session::Interface* session, base_transport::Interface* transport, QWidget* editor,
                const RecordSave& save)
{
    BusyGuard busy(session, save.busyText);
    // The id alone decides: 0 goes as an add and carries no "Id", while 7 goes as an update with
    // "Id" 7.
    if (save.id < 1) {
        transport->setCommand(save.addCommand, false);
    } else {
        transport->setCommand(save.updateCommand, false);
        transport->addParamInt64(QStringLiteral("Id"), save.id);
    }
    for (const auto& field : save.fields)
        transport->addParamString(field.first, field.second);
    // The error text is read from the transport afterwards, so no other request may come between.
    const bool saved = transport->sendRequest(base_transport::Interface::ResultOk, 0, QStringLiteral("client.cgi"));
    busy.hide();
    if (!saved) {
        vexa::showError(transport->errorString(), editor);
        return false;
    }
    vexa::showInformation(save.doneText, editor);
    return true;
}

} // namespace talvix
