#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTableWidget>

class QComboBox;
class QWidget;

// What the tests of the editor Forms (objects, LoRa devices and the batches of meters,
// subscribers and personal accounts) share beyond their fixture: rules per request field,
// the addresses and objects the batch editors offer, the texts of boxes and cells, list
// files, the saved rows as sent and the cell menu a right click shows.
namespace talvix {
namespace test {

class StandinServer;

// A table answer for the requests that carry all the fields of match.
QJsonObject matchedTableRule(const QJsonObject& match, const QJsonArray& rows);

// A row of "Get_ObjectTable".
QJsonObject objectRow(qint64 id, const QString& name);

// The two addresses of the batch editors' lists, 1001 "ул. Ленина, д. 5" and 1002
// "ул. Мира, д. 12", with the objects "Get_ObjectTable" gives for each.
bool installBatchAddresses(const StandinServer& server, const QJsonArray& firstObjects,
                           const QJsonArray& secondObjects);

// The texts of a box's items.
QStringList itemTexts(const QComboBox* box);

// Writes the file anew with the content; false when it cannot be written.
bool writeFile(const QString& path, const QByteArray& content);

// The text of a recorded multipart request's part (DATA: the saved rows as sent).
QString partText(const QJsonObject& request, const QString& name = QStringLiteral("DATA"));

// The widget of a batch table's cell ("tableWidget_Result"); null when there is none of
// that class.
template <typename Widget> Widget* cell(QWidget* form, int row, int column)
{
    auto* table = form->findChild<QTableWidget*>(QStringLiteral("tableWidget_Result"));
    return table ? qobject_cast<Widget*>(table->cellWidget(row, column)) : nullptr;
}

// Each row's value of a batch column: a box's or a line's text, or "да"/"нет" for a check box.
QStringList columnValues(const QTableWidget* table, int column);

// The actions (object names without "action_") of the menu the cell's context menu request
// shows, in order; the menu is closed again.
QStringList cellMenu(QWidget* cell);

} // namespace test
} // namespace talvix
