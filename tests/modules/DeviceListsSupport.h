#pragma once

#include "iface/ModuleInterface.h"
#include "testkit/PluginHost.h"
#include "testkit/RecordedRequests.h"
#include "testkit/StandinServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

#include <functional>

// What the device lists' tests share: finding the form's widgets, reading its table and
// the server's record of the last request.
namespace devicelists {

using Fields = QMap<QString, QString>;
using Setup = std::function<void(QWidget*)>;

inline QJsonObject tableRule(const QJsonArray& rows)
{
    return talvix::test::StandinServer::envelopeRule(QStringLiteral("TABLE"), 0, {{QStringLiteral("data"), rows}});
}

inline QJsonObject refusedRule(const QString& resultType, const QString& text)
{
    return talvix::test::StandinServer::envelopeRule(resultType, 7, {{QStringLiteral("errorText"), text}});
}

template <typename Widget>
Widget* child(QWidget* form, const char* name)
{
    auto* widget = talvix::test::findWidget<Widget>(form, QLatin1String(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

inline QToolButton* button(QWidget* form, const char* name)
{
    return child<QToolButton>(form, name);
}

inline QStringList rowTexts(const QTableWidget* table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem* item = table->item(row, column);
        texts << (item ? item->text() : QStringLiteral("<none>"));
    }
    return texts;
}

inline QStringList headerTexts(const QTableWidget* table)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts << table->horizontalHeaderItem(column)->text();
    return texts;
}

inline QList<int> hiddenColumns(const QTableWidget* table)
{
    QList<int> hidden;
    for (int column = 0; column < table->columnCount(); ++column) {
        if (table->isColumnHidden(column))
            hidden << column;
    }
    return hidden;
}

// Selects the item of the combo box whose user-role data is the value.
inline void chooseData(QWidget* form, const char* name, const QVariant& value)
{
    auto* combo = child<QComboBox>(form, name);
    combo->setCurrentIndex(combo->findData(value));
}

inline void tick(QWidget* form, const char* name, bool checked = true)
{
    child<QCheckBox>(form, name)->setChecked(checked);
}

// Types the text and finishes editing, as leaving the field does.
inline void type(QWidget* form, const char* name, const QString& text)
{
    auto* line = child<QLineEdit>(form, name);
    line->setText(text);
    emit line->editingFinished();
}

// Presses refresh; true when the table was loaded (only a successful refresh enables
// the export again).
inline bool refresh(QWidget* form)
{
    button(form, "toolButton_ActUpdate")->click();
    return button(form, "toolButton_ActExcel")->isEnabled();
}

// The request's own fields by name, without those the transport adds to every request.
inline Fields sentFields(const QJsonObject& request)
{
    Fields fields = talvix::test::fieldMap(request);
    fields.remove(QStringLiteral("Auth"));
    fields.remove(QStringLiteral("ClientVer"));
    return fields;
}

// Opens the module's form for a user of the account type; the organisation roles belong
// to the sample organisation 101.
inline QWidget* openForm(module::Interface* module, QWidget* parent, ushort accountType)
{
    UserInfo user;
    user.userType = accountType;
    user.id = 21;
    CompanyInfo company;
    if (accountType >= 129 && accountType <= 131) {
        company.companyId = 101;
        company.companyName = QStringLiteral("ООО «Водоканал»");
    }
    module->setUser(user, company);
    return module->createWidget(parent, QJsonObject());
}

} // namespace devicelists

Q_DECLARE_METATYPE(devicelists::Setup)
