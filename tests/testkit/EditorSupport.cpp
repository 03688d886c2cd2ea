/*
 * These helpers serve the tests of editor forms on two sides: the rules and files a test sets up
 * beforehand, and the readings it takes afterwards from boxes, table cells, menus and recorded
 * requests. They are free functions that keep no state, so everything they need comes in as
 * arguments. The readers return plain string lists or strings, which a test can compare in one
 * step.
 */
#include "testkit/EditorSupport.h"

#include "testkit/ReplyRules.h"
#include "testkit/StandinServer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>

namespace talvix {
namespace test {

QJsonObject matchedTableRule(const QJsonObject& match, const QJsonArray& rows)
{
    // The rule stays an ordinary table answer; the added "match" object only narrows the requests
    // it applies to.
    QJsonObject rule = tableRule(rows);
    rule.insert(QStringLiteral("match"), match);
    return rule;
}

QJsonObject objectRow(qint64 id, const QString& name)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("obj"), name}};
}

bool installBatchAddresses(const StandinServer& server, const QJsonArray& firstObjects, const QJsonArray& secondObjects)
{
    // The object rules are installed only once the address rule is in. They match AddressId as
    // text, so the row with id 1001 corresponds to "1001" in the request.
    return server.installFixture(QStringLiteral("Get_AddressTable"),
                                 tableRule({idNameRow(1001, QStringLiteral("ул. Ленина, д. 5")),
                                            idNameRow(1002, QStringLiteral("ул. Мира, д. 12"))}))
           && server.installFixture(
               QStringLiteral("Get_ObjectTable"),
               QJsonArray{matchedTableRule({{QStringLiteral("AddressId"), QStringLiteral("1001")}}, firstObjects),
                          matchedTableRule({{QStringLiteral("AddressId"), QStringLiteral("1002")}}, secondObjects)});
}

QStringList itemTexts(const QComboBox* box)
{
    QStringList result;
    for (int index = 0; index < box->count(); ++index)
        result << box->itemText(index);
    return result;
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // A short write counts as failure, because the number of bytes taken must equal the content's
    // size.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QString partText(const QJsonObject& request, const QString& name)
{
    // The first part of that name wins; a request without one gives a null string, as does a part
    // without text.
    for (const QJsonValue& part : request.value(QStringLiteral("parts")).toArray()) {
        if (part.toObject().value(QStringLiteral("name")).toString() == name)
            return part.toObject().value(QStringLiteral("text")).toString();
    }
    return QString();
}

QStringList columnValues(const QTableWidget* table, int column)
{
    QStringList values;
    // A cell holding none of the three widget classes adds nothing, so the list can be shorter
    // than the table and its indexes then no longer match the rows.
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

QStringList cellMenu(QWidget* cell)
{
    // The signal is emitted directly, without a mouse event. The loop below finds only menus still
    // open once the emit returns.
    emit cell->customContextMenuRequested(QPoint());
    QStringList names;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(widget);
        if (!menu || !menu->isVisible())
            continue;
        // Cuts seven characters whatever they are: "action_Add" becomes "Add", and an action
        // without a name gives an empty string.
        for (QAction* action : menu->actions())
            names << action->objectName().mid(int(qstrlen("action_")));
        menu->close();
    }
    // Delivers pending deferred deletes now, since no event loop runs here to do it; a menu that
    // deletes itself on closing is then gone before the next call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return names;
}

} // namespace test
} // namespace talvix
