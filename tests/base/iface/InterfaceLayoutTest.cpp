/*
 * Checks the binary contract of four plug-in interfaces: the virtual table slots of their
 * operations, their Qt interface identifiers, and the initial values of two record types. The
 * _data methods fill tables of computed and expected slots, and Qt Test runs the method of the
 * matching name once per row. Computed slots come from slotOf, which inspects a member pointer
 * without needing an object or a loaded plug-in. Expected slots are literals, so moving a listed
 * operation in a header shows up as a failed row.
 */
#include "iface/BaseSessionInterface.h"
#include "iface/BaseTableexportInterface.h"
#include "iface/BaseTransportInterface.h"
#include "iface/ModuleInterface.h"

#include <QtTest>

#include <cstring>

// Plug-ins built separately call each other through the virtual tables, so every
// operation must stay at its slot. The Itanium C++ ABI encodes a pointer to a virtual
// member function as 1 + the slot's byte offset in the table.
namespace {

// Meaningful only for virtual functions: for a non-virtual one the first word holds a code
// address, not an offset. The type is deduced from the argument, so signatures may differ, but an
// overloaded name would need a cast to pick one.
template <typename MemberFunction> int slotOf(MemberFunction function)
{
    // The two words are the function part and the adjustment to this. A different size stops the
    // build here, before memcpy could read past the pointer.
    static_assert(sizeof(function) == 2 * sizeof(ptrdiff_t), "Itanium member pointer");
    ptrdiff_t words[2];
    std::memcpy(words, &function, sizeof(words));
    // With 8-byte pointers, slot 4 lies at byte 32 and is stored as 33, so (33 - 1) / 8 gives 4.
    return int((words[0] - 1) / ptrdiff_t(sizeof(void*)));
}

} // namespace

class InterfaceLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void moduleInterface_data();
    void moduleInterface();
    void sessionInterface_data();
    void sessionInterface();
    void transportInterface_data();
    void transportInterface();
    void tableExportInterface_data();
    void tableExportInterface();
    void identifiers();
    void recordsStartEmpty();
};

// Column names and types must match the QFETCH calls in moduleInterface(), because Qt Test looks
// them up at run time. The rows cover 0 to 22 without a gap, so swapping two of these operations
// fails both their rows.
void InterfaceLayoutTest::moduleInterface_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("expected");
    using I = module::Interface;
    QTest::newRow("name") << slotOf(&I::name) << 0;
    QTest::newRow("author") << slotOf(&I::author) << 1;
    QTest::newRow("description") << slotOf(&I::description) << 2;
    QTest::newRow("version") << slotOf(&I::version) << 3;
    QTest::newRow("cancel") << slotOf(&I::cancel) << 4;
    QTest::newRow("type") << slotOf(&I::type) << 5;
    QTest::newRow("icon") << slotOf(&I::icon) << 6;
    QTest::newRow("title") << slotOf(&I::title) << 7;
    QTest::newRow("showInMenu") << slotOf(&I::showInMenu) << 8;
    QTest::newRow("group") << slotOf(&I::group) << 9;
    QTest::newRow("showOnToolBar") << slotOf(&I::showOnToolBar) << 10;
    QTest::newRow("showOnHomePage") << slotOf(&I::showOnHomePage) << 11;
    QTest::newRow("isModal") << slotOf(&I::isModal) << 12;
    QTest::newRow("singleInstance") << slotOf(&I::singleInstance) << 13;
    QTest::newRow("hasSettings") << slotOf(&I::hasSettings) << 14;
    QTest::newRow("order") << slotOf(&I::order) << 15;
    QTest::newRow("stop") << slotOf(&I::stop) << 16;
    QTest::newRow("isAllowed") << slotOf(&I::isAllowed) << 17;
    QTest::newRow("createWidget") << slotOf(&I::createWidget) << 18;
    QTest::newRow("init") << slotOf(&I::init) << 19;
    QTest::newRow("setUser") << slotOf(&I::setUser) << 20;
    QTest::newRow("setModuleNames") << slotOf(&I::setModuleNames) << 21;
    QTest::newRow("showSettings") << slotOf(&I::showSettings) << 22;
}

// A failed comparison ends only the current row and the rest still run, so one inserted function
// reveals the listed operations it displaced.
void InterfaceLayoutTest::moduleInterface()
{
    QFETCH(int, slot);
    QFETCH(int, expected);
    QCOMPARE(slot, expected);
}

// These rows are chosen points, not a full list. A virtual function inserted between serverUrl and
// proxyPassword would move proxyPassword from 33 to 34 and fail its row.
void InterfaceLayoutTest::sessionInterface_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("expected");
    using I = base_session::Interface;
    QTest::newRow("cancel") << slotOf(&I::cancel) << 4;
    QTest::newRow("init") << slotOf(&I::init) << 5;
    QTest::newRow("setUserId") << slotOf(&I::setUserId) << 6;
    QTest::newRow("userSessionDir") << slotOf(&I::userSessionDir) << 17;
    QTest::newRow("saveComboBox") << slotOf(&I::saveComboBox) << 21;
    QTest::newRow("serverUrl") << slotOf(&I::serverUrl) << 22;
    QTest::newRow("proxyPassword") << slotOf(&I::proxyPassword) << 33;
    QTest::newRow("recalcElectro") << slotOf(&I::recalcElectro) << 34;
    QTest::newRow("unitVoda") << slotOf(&I::unitVoda) << 41;
    QTest::newRow("preciseVoda") << slotOf(&I::preciseVoda) << 45;
    QTest::newRow("skin") << slotOf(&I::skin) << 46;
    QTest::newRow("setSkin") << slotOf(&I::setSkin) << 47;
    QTest::newRow("setServerUrl") << slotOf(&I::setServerUrl) << 48;
    QTest::newRow("setProxyPassword") << slotOf(&I::setProxyPassword) << 59;
    // Setters do not follow the getters' order: setPreciseElectro at 60 precedes setRecalcElectro
    // at 64, while recalcElectro at 34 precedes preciseVoda at 45.
    QTest::newRow("setPreciseElectro") << slotOf(&I::setPreciseElectro) << 60;
    QTest::newRow("setRecalcElectro") << slotOf(&I::setRecalcElectro) << 64;
    QTest::newRow("setUnitVoda") << slotOf(&I::setUnitVoda) << 71;
    QTest::newRow("showSettingsDialog") << slotOf(&I::showSettingsDialog) << 72;
    QTest::newRow("saveSettings") << slotOf(&I::saveSettings) << 74;
    QTest::newRow("setModuleList") << slotOf(&I::setModuleList) << 75;
    QTest::newRow("moduleShowSettings") << slotOf(&I::moduleShowSettings) << 87;
    QTest::newRow("moduleNameAt") << slotOf(&I::moduleNameAt) << 88;
    QTest::newRow("moduleShowSettingsAt") << slotOf(&I::moduleShowSettingsAt) << 97;
    QTest::newRow("showBusy") << slotOf(&I::showBusy) << 98;
    QTest::newRow("callModule") << slotOf(&I::callModule) << 100;
    QTest::newRow("exitWithoutConfirm") << slotOf(&I::exitWithoutConfirm) << 103;
}

void InterfaceLayoutTest::sessionInterface()
{
    QFETCH(int, slot);
    QFETCH(int, expected);
    QCOMPARE(slot, expected);
}

// Slots 14 and 17 have no row, but adding or removing a function there would still shift sendData
// or replyText.
void InterfaceLayoutTest::transportInterface_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("expected");
    using I = base_transport::Interface;
    QTest::newRow("init") << slotOf(&I::init) << 5;
    QTest::newRow("setAuthToken") << slotOf(&I::setAuthToken) << 6;
    QTest::newRow("setCommand") << slotOf(&I::setCommand) << 7;
    QTest::newRow("addParamInt") << slotOf(&I::addParamInt) << 8;
    QTest::newRow("addParamInt64") << slotOf(&I::addParamInt64) << 9;
    QTest::newRow("setResultType") << slotOf(&I::setResultType) << 10;
    QTest::newRow("addParamString") << slotOf(&I::addParamString) << 11;
    QTest::newRow("sendRequest") << slotOf(&I::sendRequest) << 12;
    QTest::newRow("sendJson") << slotOf(&I::sendJson) << 13;
    QTest::newRow("sendData") << slotOf(&I::sendData) << 15;
    QTest::newRow("errorString") << slotOf(&I::errorString) << 16;
    QTest::newRow("replyText") << slotOf(&I::replyText) << 18;
    QTest::newRow("replyId") << slotOf(&I::replyId) << 19;
    QTest::newRow("replyData") << slotOf(&I::replyData) << 20;
}

void InterfaceLayoutTest::transportInterface()
{
    QFETCH(int, slot);
    QFETCH(int, expected);
    QCOMPARE(slot, expected);
}

// init is at 5 here, as in the session and transport tables, but at 19 in module::Interface, so a
// shared name does not mean a shared slot.
void InterfaceLayoutTest::tableExportInterface_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("expected");
    using I = base_tableexport::Interface;
    QTest::newRow("name") << slotOf(&I::name) << 0;
    QTest::newRow("cancel") << slotOf(&I::cancel) << 4;
    QTest::newRow("init") << slotOf(&I::init) << 5;
    QTest::newRow("exportTable") << slotOf(&I::exportTable) << 6;
    QTest::newRow("lastError") << slotOf(&I::lastError) << 7;
}

void InterfaceLayoutTest::tableExportInterface()
{
    QFETCH(int, slot);
    QFETCH(int, expected);
    QCOMPARE(slot, expected);
}

// qobject_cast matches interfaces by this string, version suffix included, so changing it makes a
// separately built plug-in fail the cast even when the slots agree.
void InterfaceLayoutTest::identifiers()
{
    QCOMPARE(QString::fromLatin1(qobject_interface_iid<module::Interface*>()),
             QStringLiteral("ru.talvix.Application.ModuleInterface/1.0"));
    QCOMPARE(QString::fromLatin1(qobject_interface_iid<base_session::Interface*>()),
             QStringLiteral("ru.talvix.Application.BaseSessionInterface/1.0"));
    QCOMPARE(QString::fromLatin1(qobject_interface_iid<base_transport::Interface*>()),
             QStringLiteral("ru.talvix.Application.BaseTransportInterface/1.0"));
    QCOMPARE(QString::fromLatin1(qobject_interface_iid<base_tableexport::Interface*>()),
             QStringLiteral("ru.talvix.Application.BaseTableexportInterface/1.0"));
}

// Both objects are declared without an initializer, so the zeros and empty fields must come from
// the types themselves.
void InterfaceLayoutTest::recordsStartEmpty()
{
    const UserInfo user;
    QCOMPARE(int(user.status), 0);
    QCOMPARE(int(user.userType), 0);
    QCOMPARE(user.id, qint64(0));
    QVERIFY(user.dateReg.isNull());
    QVERIFY(user.login.isEmpty() && user.authToken.isEmpty() && user.passwordHash.isEmpty());
    const CompanyInfo company;
    QCOMPARE(company.companyId, qint64(0));
    QVERIFY(company.companyName.isEmpty());
}

// The checks need no event loop, so no application object is created.
QTEST_APPLESS_MAIN(InterfaceLayoutTest)
#include "InterfaceLayoutTest.moc"
