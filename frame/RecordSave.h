#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QWidget;

namespace base_session {
class Interface;
}

namespace base_transport {
class Interface;
}

namespace talvix {

// What a record editor sends when the user saves: the add command for a new record (id
// below 1), else the update command with the id as "Id"; then the text fields in order.
struct RecordSave
{
    QString addCommand;
    QString updateCommand;
    qint64 id = 0;
    QList<QPair<QString, QString>> fields;
    QString busyText;
    QString doneText; // shown once the server has saved the record
};

// Sends the save to "client.cgi" under its busy text; after the busy text has gone, shows the
// transport's error or the done text with the editor as the boxes' parent. True when saved.
bool saveRecord(base_session::Interface* session, base_transport::Interface* transport, QWidget* editor,
                const RecordSave& save);

} // namespace talvix
