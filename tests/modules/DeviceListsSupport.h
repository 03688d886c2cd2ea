#pragma once

#include "testkit/FormDriver.h"
#include "testkit/ListHostBench.h"
#include "testkit/ListModuleMetadata.h"
#include "testkit/PluginHost.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"
#include "testkit/StandinServer.h"
#include "testkit/Translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include <functional>

// What the device lists' tests share beyond the kit: the form's widgets by name, the
// table's headers and hidden columns, and the request's own fields.
namespace devicelists {

using Fields = QMap<QString, QString>;
using Setup = std::function<void(QWidget*)>;

using talvix::test::ListHostBench;
using talvix::test::ListModuleMetadata;
using talvix::test::refusedRule;
using talvix::test::tableRule;
using talvix::test::UserLog;
using talvix::test::verifyListModuleMetadata;

template <typename Widget> Widget* child(QWidget* form, const char* name)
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

// The cells' texts of a row of the form's result table.
inline QStringList rowTexts(QWidget* form, int row)
{
    return talvix::test::FormDriver(form).rowTexts(row);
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

// The fields with one more, or one replaced.
inline Fields withField(Fields fields, const QString& name, const QString& value)
{
    fields.insert(name, value);
    return fields;
}

// Presses refresh; true when the table was loaded (only a successful refresh enables
// the export again).
inline bool refresh(QWidget* form)
{
    button(form, "toolButton_ActUpdate")->click();
    return button(form, "toolButton_ActExcel")->isEnabled();
}

// The command answers with the table rows; then refresh() as above.
inline bool refreshWithRows(QWidget* form, const talvix::test::StandinServer& server, const QString& command,
                            const QJsonArray& rows)
{
    return server.installFixture(command, talvix::test::tableRule(rows)) && refresh(form);
}

// A refresh that fails: refresh says so, and the user sees the busy text, its end and an
// error, the message when one is given. Fails the running test through QTest's macros.
inline void verifyRefreshFails(QWidget* form, const talvix::test::UserLog& log, const QString& busyEvent,
                               const QString& message)
{
    QVERIFY(!refresh(form));
    const QStringList events = log.events();
    QCOMPARE(events.size(), 3);
    QCOMPARE(events.mid(0, 2), (QStringList{busyEvent, QStringLiteral("hide")}));
    QVERIFY(events.at(2).startsWith(QStringLiteral("Ошибка: ")));
    if (!message.isEmpty())
        QCOMPARE(events.at(2), message);
}

// The request's own fields by name, without those the transport adds to every request.
inline Fields sentFields(const QJsonObject& request)
{
    Fields fields = talvix::test::fieldMap(request);
    fields.remove(QStringLiteral("Auth"));
    fields.remove(QStringLiteral("ClientVer"));
    return fields;
}

// The refresh loads the table, its request going to client.cgi with these fields. Fails
// the running test through QTest's macros.
inline void verifyRefreshSends(QWidget* form, const talvix::test::StandinServer& server, const Fields& fields)
{
    QVERIFY(refresh(form));
    QCOMPARE(server.lastRequest().value(QLatin1String("script")).toString(), QStringLiteral("client.cgi"));
    QCOMPARE(sentFields(server.lastRequest()), fields);
}

// Loads the core modules as the client does, the transport pointed at the server and
// giving up after ten seconds (a loaded machine may answer slowly; a time-out would show a
// real box in a form's set-up and wait on it), with the program's translation. An empty
// text on success, else the reason.
inline QString startHost(talvix::test::PluginHost* host, const talvix::test::StandinServer& server,
                         QTranslator* translator)
{
    QString why;
    if (!talvix::test::StandinServer::available(&why))
        return why;
    if (!talvix::test::installProgramTranslation(translator))
        return QStringLiteral("no program translation");
    if (!host->loadSession() || !host->loadTransport(server.url(QString())) || !host->loadTableExport())
        return host->error();
    host->session()->setServerTimeout(10);
    return QString();
}

// Before each test: the server's scope emptied, no export recorded, and a user of its
// own, so that no filter state is saved yet.
inline bool startTest(talvix::test::PluginHost* host, const talvix::test::StandinServer& server)
{
    static qint64 userId = 100;
    host->tableExportObject()->setProperty("calls", QVariant());
    host->session()->setUserId(++userId);
    return server.reset();
}

// The organisation of a user of the account type: the sample organisation 101 for the
// organisation roles, none for the others.
inline qint64 organisationOf(ushort accountType)
{
    return accountType >= 129 && accountType <= 131 ? 101 : 0;
}

} // namespace devicelists

Q_DECLARE_METATYPE(devicelists::Setup)
