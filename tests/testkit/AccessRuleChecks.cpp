/*
 * Checks which account types a module lets in, either row by row from a test table or from two
 * plain lists. addAccessRuleRows belongs in the _data slot, and verifyAccessRule then fetches the
 * same columns by name.
 */
#include "testkit/AccessRuleChecks.h"

#include "iface/ModuleInterface.h"

#include <QtTest>

namespace talvix {
namespace test {

void addAccessRuleRows(const QList<int>& allowedTypes)
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<bool>("allowed");
    for (int type : allowedTypes) {
        QTest::addRow("%d", type) << type << true << true;
        QTest::addRow("%d, logged out", type) << type << false << false;
    }
    QTest::newRow("0") << 0 << true << false;
}

void verifyAccessRule(module::Interface* module)
{
    QFETCH(int, accountType);
    QFETCH(bool, loggedIn);
    QFETCH(bool, allowed);
    QCOMPARE(module->isAllowed(ushort(accountType), loggedIn), allowed);
}

// A failed check returns from this function only: the remaining types are skipped, but the calling
// test runs on.
void verifyAllowedTo(module::Interface* module, const QList<int>& allowed, const QList<int>& refused)
{
    for (int type : allowed)
        QVERIFY2(module->isAllowed(quint16(type), true), qPrintable(QString::number(type)));
    for (int type : refused)
        QVERIFY2(!module->isAllowed(quint16(type), true), qPrintable(QString::number(type)));
}

} // namespace test
} // namespace talvix
