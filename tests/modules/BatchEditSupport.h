#pragma once

#include "testkit/ReplyRules.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QStringList>
#include <QTableWidget>

// What the tests of the batch editors (meters, subscribers, personal accounts) share
// beyond the kit: rules per request field, object rows, the texts of boxes and cells, the
// saved rows as sent and the cell menu a right click shows.
namespace talvix {
namespace test {

// A table answer for the requests that carry all the fields of match.
inline QJsonObject matchedTableRule(const QJsonObject& match, const QJsonArray& rows)
{
    QJsonObject rule = tableRule(rows);
    rule.insert(QStringLiteral("match"), match);
    return rule;
}

// A row of "Get_ObjectTable".
inline QJsonObject objectRow(qint64 id, const QString& name)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("obj"), name}};
}

// The texts of a box's items.
inline QStringList itemTexts(const QComboBox* box)
{
    QStringList result;
    for (int index = 0; index < box->count(); ++index)
        result << box->itemText(index);
    return result;
}

// The text of a recorded multipart request's part (DATA: the saved rows as sent).
inline QString partText(const QJsonObject& request, const QString& name = QStringLiteral("DATA"))
{
    for (const QJsonValue& part : request.value(QStringLiteral("parts")).toArray()) {
        if (part.toObject().value(QStringLiteral("name")).toString() == name)
            return part.toObject().value(QStringLiteral("text")).toString();
    }
    return QString();
}

// Each row's value of a batch column: a box's or a line's text, or "да"/"нет" for a check box.
inline QStringList columnValues(const QTableWidget* table, int column)
{
    QStringList values;
    for (int row = 0; row < table->rowCount(); ++row) {
        QWidget* widget = table->cellWidget(row, column);
        if (auto* box = qobject_cast<QComboBox*>(widget))
            values << box->currentText();
        else if (auto* line = qobject_cast<QLineEdit*>(widget))
            values << line->text();
        else if (auto* check = qobject_cast<QCheckBox*>(widget))
            values << (check->isChecked() ? QStringLiteral("да") : QStringLiteral("нет"));
    }
    return values;
}

// The actions (object names without "action_") of the menu the cell's context menu request
// shows, in order; the menu is closed again.
inline QStringList cellMenu(QWidget* cell)
{
    emit cell->customContextMenuRequested(QPoint());
    QStringList names;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(widget);
        if (!menu || !menu->isVisible())
            continue;
        for (QAction* action : menu->actions())
            names << action->objectName().mid(int(qstrlen("action_")));
        menu->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return names;
}

} // namespace test
} // namespace talvix
