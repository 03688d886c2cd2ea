#include "testkit/EditorFixture.h"

#include "testkit/EditorSupport.h"
#include "testkit/ReplyRules.h"
#include "testkit/Translation.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QtTest>

namespace talvix {
namespace test {

EditorFixture::EditorFixture(const QString& scope, quint16 accountType, qint64 companyId)
    : server(scope)
    , openAccountType(accountType)
    , openCompanyId(companyId)
{
}

bool EditorFixture::startEditor(const QString& pluginFile, CoreModules modules)
{
    // The steps go from the server to the module and stop at the first that fails, leaving its
    // reason in failure.
    if (!StandinServer::available(&failure))
        return false;
    if (!installProgramTranslation(&translator)) {
        failure = QStringLiteral("the program's translation did not load");
        return false;
    }
    // Table export is loaded only on request, and before the module.
    if (!host.loadSession() || !host.loadTransport(server.url(QString()))
        || (modules == CoreModules::WithTableExport && !host.loadTableExport())) {
        failure = host.error();
        return false;
    }
    editor = host.loadModule(pluginFile);
    if (!editor)
        failure = host.error();
    return editor != nullptr;
}

QWidget* EditorFixture::open(const QJsonObject& parameters)
{
    return open(parameters, openAccountType);
}

QWidget* EditorFixture::open(const QJsonObject& parameters, quint16 accountType)
{
    return host.openForm(editor, accountType, openCompanyId, parameters);
}

void EditorFixture::addAccessColumns()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<bool>("allowed");
}

void EditorFixture::verifyAccess(const QString& name, const QString& title)
{
    QFETCH(int, accountType);
    QFETCH(bool, loggedIn);
    QFETCH(bool, allowed);

    QCOMPARE(editor->isAllowed(quint16(accountType), loggedIn), allowed);
    QCOMPARE(editor->name(), name);
    QCOMPARE(editor->title(), title);
}

void EditorFixture::addRefusedOpeningColumns()
{
    QTest::addColumn<QJsonObject>("parameters");
    QTest::addColumn<QStringList>("events");
}

void EditorFixture::verifyRefusedOpening()
{
    QFETCH(QJsonObject, parameters);
    QFETCH(QStringList, events);

    UserLog log(host.sessionObject());
    QVERIFY(!open(parameters));
    QCOMPARE(log.events(), events);
    // Refused parameters must be caught before anything is sent to the server.
    QVERIFY(server.requests().isEmpty());
}

void EditorFixture::addFailedLoadColumns()
{
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<QString>("error");
}

void EditorFixture::addMalformedAndRefusedLoadRows()
{
    // The table's only row is the number 7 where an object is expected.
    QTest::newRow("row that is no object") << tableRule({7}) << QStringLiteral("Неверный формат данных.");
    QTest::newRow("refused") << refusedRule(QStringLiteral("TABLE"), 144) << QStringLiteral("Отказано сервером");
}

void EditorFixture::verifyFailedLoad(const QString& command, const QJsonObject& parameters)
{
    QFETCH(QJsonObject, rule);
    QFETCH(QString, error);

    QVERIFY(server.installFixture(command, rule));
    UserLog log(host.sessionObject());
    QVERIFY(!open(parameters));
    // The list is compared in order: the busy text must be hidden before the error is shown.
    QCOMPARE(log.events(),
             (QStringList{QStringLiteral("busy: Инициализация интерфейса..."), "hide", "Ошибка: " + error}));
}

void EditorFixture::verifyCancelCloses(QWidget* form)
{
    QVERIFY(clickAndClose(form, "pushButton_Cancel"));
    QVERIFY(server.requests().isEmpty());
}

QStringList EditorFixture::openListFile(QWidget* form, const QString& path)
{
    UserLog log(host.sessionObject());
    log.answerFilesWith(path);
    click(form, "toolButton_OpenFile");
    return log.events();
}

// Confirms the save and returns the rows sent in the last request. The array is empty if the form
// stayed open, and also if the request's text is no JSON array.
QJsonArray EditorFixture::saveBatch(QWidget* form)
{
    UserLog log(host.sessionObject());
    log.answerBoxesWith(QStringLiteral("Да"));
    host.tableExportObject()->setProperty("answerFile", QString());
    if (!clickAndClose(form, "pushButton_Save"))
        return QJsonArray();
    return QJsonDocument::fromJson(partText(server.lastRequest()).toUtf8()).array();
}

void EditorFixture::click(QWidget* form, const char* button)
{
    // The slot is called by name, so any widget with a click slot will do. A failure ends only
    // this helper, not the test that called it.
    QVERIFY(QMetaObject::invokeMethod(findWidget<QWidget>(form, button), "click"));
}

bool EditorFixture::clickAndClose(QWidget* form, const char* button)
{
    // Turns null when the form is destroyed, which makes it possible to ask about the form
    // afterwards.
    QPointer<QWidget> alive(form);
    if (!QMetaObject::invokeMethod(findWidget<QWidget>(form, button), "click"))
        return false;
    // A form closed with deleteLater would otherwise live until the event loop runs; this delivers
    // the pending deletions now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return alive.isNull();
}

} // namespace test
} // namespace talvix
