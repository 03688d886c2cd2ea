/*
 * Empties the server's record and the log, presses Edit and Del through clickAnyway, and then
 * requires that no event, no request and no change in the listed buttons came of it.
 */
#include "testkit/StoredIdChecks.h"

#include "testkit/FormDriver.h"
#include "testkit/PluginHost.h"
#include "testkit/StandinServer.h"

#include <QtTest>

namespace talvix {
namespace test {

void verifyRowWithoutStoredIdInert(FormDriver& driver, const StandinServer& server, UserLog& log)
{
    // A failed check returns from this function only; the test function that called it runs on.
    QCOMPARE(driver.navigatorButtons(true), QStringList{"Add"});
    QVERIFY(server.reset());
    log.clear();
    QVERIFY(driver.clickAnyway(QStringLiteral("toolButton_NavEdit")));
    QVERIFY(driver.clickAnyway(QStringLiteral("toolButton_NavDel")));
    QCOMPARE(log.events(), QStringList());
    QVERIFY(server.requests().isEmpty());
    QCOMPARE(driver.navigatorButtons(true), QStringList{"Add"});
}

} // namespace test
} // namespace talvix
