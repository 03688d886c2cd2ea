/*
 * Gives each test a fresh server scope, export record and user log, and bundles the checks that
 * list forms have in common. A test calls beginTest, opens its form into the shared pointer, and
 * then runs the checks, which wrap that form in a short-lived FormDriver. The form must be set
 * before a verify method is called, and endTest releases it ahead of the log.
 */
#include "testkit/ListFormBench.h"

#include "testkit/FormDriver.h"
#include "testkit/ReplyRules.h"
#include "testkit/StoredIdChecks.h"

#include <QTableWidget>
#include <QTest>

namespace talvix {
namespace test {

bool ListFormBench::beginTest()
{
    // An invalid value reads back as an empty list, so verifyExportedOnce counts only this test's
    // exports.
    host.tableExportObject()->setProperty("calls", QVariant());
    log.reset(new UserLog(host.sessionObject()));
    return server.reset();
}

void ListFormBench::endTest()
{
    form.reset();
    log.reset();
}

bool ListFormBench::refreshAndChoose(FormDriver& driver, int row, int column)
{
    if (!driver.update())
        return false;
    driver.table()->setCurrentCell(row, column);
    // Cleared after the refresh and the selection, so their events do not show up in the test's
    // comparison. The reset drops the installed rules too: install the ones needed next after this
    // call.
    log->clear();
    return server.reset();
}

void ListFormBench::addFailedRefreshRows(const QJsonObject& notAnObject, const QJsonObject& idOfLetters)
{
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rowsLeft");
    // A refusal leaves no rows. In the two malformed replies the first row is good and the second
    // is bad, so one row stays.
    QTest::newRow("refused") << refusedRule(QStringLiteral("TABLE")) << QStringLiteral("Ошибка: Отказано сервером")
                             << 0;
    QTest::newRow("not an object") << notAnObject << QStringLiteral("Ошибка: Неверный формат данных") << 1;
    QTest::newRow("id of letters") << idOfLetters
                                   << QStringLiteral("Ошибка: Неверный формат данных: строка 2, поле id.") << 1;
}

// A failing macro leaves only this method, so the calling test continues with its next statement.
void ListFormBench::verifyFailedRefresh(const QString& command, const QString& busyEvent)
{
    QFETCH(QJsonObject, rule);
    QFETCH(QString, message);
    QFETCH(int, rowsLeft);

    FormDriver driver(form.get());
    QVERIFY(server.installFixture(command, rule));
    log->clear();
    QVERIFY(driver.update());
    // The whole list is compared, so an extra event or another order fails as well.
    QCOMPARE(log->events(), (QStringList{busyEvent, QStringLiteral("hide"), message}));
    QCOMPARE(driver.table()->rowCount(), rowsLeft);
    QCOMPARE(driver.countText(), QStringLiteral("<--  Обновите таблицу"));
    QCOMPARE(driver.navigatorButtons(true), QStringList());
}

void ListFormBench::verifyTableExported(const QString& title, const QString& header, int rows)
{
    FormDriver driver(form.get());
    QVERIFY(driver.update());
    QVERIFY(driver.exportTable());
    // Expects one export since beginTest, so a second call within the same test would find two and
    // fail.
    verifyExportedOnce(title, header, rows);
}

void ListFormBench::verifyIdlessRowInert(int row)
{
    FormDriver driver(form.get());
    QVERIFY(driver.update());
    driver.table()->setCurrentCell(row, 1);
    verifyRowWithoutStoredIdInert(driver, server, *log);
}

} // namespace test
} // namespace talvix
