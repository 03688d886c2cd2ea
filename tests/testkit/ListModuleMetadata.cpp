/*
 * Compares a module's answers with the expected record one by one, stopping at the first
 * difference, and then checks the answers that are the same for every list.
 */
#include "testkit/ListModuleMetadata.h"

#include "iface/ModuleInterface.h"

#include <QTest>

namespace talvix {
namespace test {

void verifyListModuleMetadata(const module::Interface* module, const ListModuleMetadata& expected)
{
    QCOMPARE(module->name(), expected.name);
    QCOMPARE(module->version(), expected.version);
    QCOMPARE(module->title(), expected.title);
    QCOMPARE(module->description(), expected.description);
    QCOMPARE(module->group(), expected.group);
    QCOMPARE(module->icon(), expected.icon);
    QCOMPARE(module->type(), expected.type);
    QCOMPARE(module->order(), expected.order);
    // Each place is one bit: with places Menu | HomePage, 5, the tests with 1 and 4 are true and
    // the one with 2 is false.
    QCOMPARE(module->showInMenu(), bool(expected.places & ListModuleMetadata::Menu));
    QCOMPARE(module->showOnToolBar(), bool(expected.places & ListModuleMetadata::ToolBar));
    QCOMPARE(module->showOnHomePage(), bool(expected.places & ListModuleMetadata::HomePage));
    QVERIFY(!module->isModal());
    QVERIFY(!module->singleInstance());
    QVERIFY(!module->hasSettings());
}

} // namespace test
} // namespace talvix
