/*
 * Checks the functions that fill combo boxes from the program's dictionaries or from server lists,
 * comparing each box item by item with expected texts and data. For most dictionary boxes the
 * expected texts come from the dictionaries' own name functions, so those tests pin which codes
 * appear and in what order, not their wording. The server fillers get a null transport, so any
 * request must fail, and the returned bool tells whether one was tried. The translation is
 * installed in initTestCase, before any name is asked for.
 */
#include "testkit/ComboItems.h"
#include "testkit/Translation.h"

#include "frame/Fillers.h"

#include "metering/Dictionaries.h"

#include <QComboBox>
#include <QTest>
#include <QTranslator>

#include <functional>

using namespace talvix;

using talvix::test::codeItems;
using talvix::test::ComboItems;
using talvix::test::comboItems;

namespace {

// This and the next four functions take a plain int so that each dictionary fits codeItems and
// namedFromOne; the cast narrows the code to the type the dictionary takes.
QString resourceText(int code)
{
    return resourceName(quint16(code));
}
QString objectTypeText(int code)
{
    return objectTypeName(quint16(code));
}
QString dataFormatText(int code)
{
    return dataFormatName(unsigned(code));
}
QString unitText(int code)
{
    return unitName(quint16(code));
}
QString titleText(int code)
{
    return valueTitleName(quint16(code));
}

// Every id from 1 upward while the dictionary names it.
template <typename NameOf> QList<int> namedFromOne(NameOf nameOf)
{
    // Stops at the first empty name: with names for 1 to 5 and 7 the list would end at 5. The loop
    // has no other bound, so the dictionary must return an empty text for some id above its last
    // one.
    QList<int> codes;
    for (int code = 1; !nameOf(code).isEmpty(); ++code)
        codes << code;
    return codes;
}

// The entry for all carries an invalid QVariant and not 0, because 0 is a real code in several
// lists, such as the resources.
ComboItems withAll(const QString& allText, const ComboItems& items)
{
    return ComboItems{{allText, QVariant()}} + items;
}

using Filler = std::function<bool(QComboBox*, QString*)>;

} // namespace

// Lets a Filler be kept in a QVariant, as addColumn and QFETCH need. The macro has to stand
// outside every namespace, while the alias itself may live in the unnamed one.
Q_DECLARE_METATYPE(Filler)

class FillersTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dictionaryFillers_data();
    void dictionaryFillers();
    void valueTitles_data();
    void valueTitles();
    void unitsByTitle_data();
    void unitsByTitle();
    void serverFillersWithoutTransport_data();
    void serverFillersWithoutTransport();
    void modelsOfNoManufacturerAskNothing();
    void companiesWithoutRequest_data();
    void companiesWithoutRequest();

private:
    // A translator must live as long as the application uses it, so it is a member and not a local
    // of initTestCase.
    QTranslator translator;
};

void FillersTest::initTestCase()
{
    // If this check fails, Qt Test runs none of the test functions, so no text is compared without
    // the translation.
    QVERIFY(talvix::test::installProgramTranslation(&translator));
}

// The fillers differ in their arguments, so each is wrapped in a lambda that takes just the box
// and the error text. Fillers without an error argument ignore it, and the wrappers of those that
// return nothing report true.
void FillersTest::dictionaryFillers_data()
{
    QTest::addColumn<Filler>("filler");
    QTest::addColumn<ComboItems>("expected");
    QTest::addColumn<bool>("result");

    // Code 1 is left out on purpose: valueTitles also treats it as no resource.
    const ComboItems resources = codeItems({0, 2, 3, 4, 5, 6, 7}, resourceText);
    QTest::newRow("resources") << Filler([](QComboBox* c, QString* e) { return fillResourceCombo(c, e, false); })
                               << resources << true;
    QTest::newRow("resources, all") << Filler([](QComboBox* c, QString* e) { return fillResourceCombo(c, e, true); })
                                    << withAll(QStringLiteral("Все типы ресурсов"), resources) << true;
    // The order is part of the check and is not numeric: 3, 5, 4, 8, 6, 1, 7. Sorting the filler's
    // codes would break it.
    QTest::newRow("object type filter") << Filler([](QComboBox* c, QString*) {
        return fillObjectTypeFilterCombo(c);
    }) << withAll(QStringLiteral("Все"), codeItems({3, 5, 4, 8, 6, 1, 7}, objectTypeText))
                                        << true;
    QTest::newRow("object kinds, all") << Filler(
        [](QComboBox* c, QString* e) { return fillObjectKindCombo(c, e, true); })
                                       << withAll(QStringLiteral("Все"), codeItems({3, 4, 5}, objectTypeText)) << true;
    // The flag decides only whether type 2 is listed; the next case expects the same codes without
    // it.
    QTest::newRow("object types with 2") << Filler(
        [](QComboBox* c, QString* e) { return fillObjectTypeSelectCombo(c, e, true); })
                                         << codeItems({0, 1, 2, 3, 4, 5, 6, 7, 8}, objectTypeText) << true;
    QTest::newRow("object types without 2")
        << Filler([](QComboBox* c, QString* e) { return fillObjectTypeSelectCombo(c, e, false); })
        << codeItems({0, 1, 3, 4, 5, 6, 7, 8}, objectTypeText) << true;
    QTest::newRow("data formats") << Filler([](QComboBox* c, QString* e) { return fillDataFormatCombo(c, e); })
                                  << codeItems({4, 5, 7, 3, 6, 8, 1, 2, 9}, dataFormatText) << true;
    // This is the list of the previous case with 100 put in before the closing 9.
    QTest::newRow("LoRa data formats") << Filler([](QComboBox* c, QString* e) { return fillLoraDataFormatCombo(c, e); })
                                       << codeItems({4, 5, 7, 3, 6, 8, 1, 2, 100, 9}, dataFormatText) << true;
    QTest::newRow("heat units") << Filler([](QComboBox* c, QString*) {
        fillHeatUnitCombo(c);
        return true;
    }) << codeItems({5, 6, 35, 36, 7, 8, 23, 9, 1, 2, 34, 42}, unitText)
                                << true;
    QTest::newRow("volume units") << Filler([](QComboBox* c, QString*) {
        fillVolumeUnitCombo(c);
        return true;
    }) << codeItems({11, 10}, unitText)
                                  << true;
    // Code 0 means the device is in service and 1 that it is not, the reverse of what a yes or no
    // flag would suggest.
    QTest::newRow("device statuses, all")
        << Filler([](QComboBox* c, QString* e) { return fillDeviceStatusCombo(c, e, true); })
        << withAll(QStringLiteral("Все устройства"), ComboItems{{QStringLiteral("Действующее устройство"), 0},
                                                                {QStringLiteral("Недействующее устройство"), 1}})
        << true;

    // The expected types are worked out from the dictionary: each code from 0 to 254 whose name is
    // not the fallback Неизвестно. Code 255 is outside the loop, so the box must not offer it.
    ComboItems deviceTypes;
    for (int code = 0; code <= 254; ++code) {
        if (mbusDeviceTypeName(quint8(code)) != QStringLiteral("Неизвестно"))
            deviceTypes.append({mbusDeviceTypeName(quint8(code)), code});
    }
    QTest::newRow("device types, all") << Filler(
        [](QComboBox* c, QString* e) { return fillDeviceTypeCombo(c, e, true); })
                                       << withAll(QStringLiteral("Все типы устройств"), deviceTypes) << true;
}

void FillersTest::dictionaryFillers()
{
    QFETCH(Filler, filler);
    QFETCH(ComboItems, expected);
    QFETCH(bool, result);

    QComboBox combo;
    // A filler that appended without clearing would leave this item in front and fail the
    // comparison.
    combo.addItem(QStringLiteral("left over"), 99);
    // An error text from an earlier call must not turn a successful fill into a failure.
    QString error = QStringLiteral("earlier failure");
    QCOMPARE(filler(&combo, &error), result);
    QCOMPARE(comboItems(&combo), expected);
    QCOMPARE(combo.currentIndex(), 0);
    // Checks directly that the entry for all has no value. first() is valid because each data row
    // expects at least one item.
    if (!expected.first().second.isValid())
        QVERIFY(combo.itemData(0).isNull());
}

void FillersTest::valueTitles_data()
{
    QTest::addColumn<int>("resource");
    QTest::addColumn<QList<int>>("titles");

    // The two lists are building blocks: hot water expects water followed by hot, and heat expects
    // 1, 9, 43, then water, then 4, then hot.
    const QList<int> water = {5, 14, 17, 34, 44};
    const QList<int> hot = {6, 10, 11, 12, 13, 28, 29, 32, 30, 31, 33, 35, 36, 39, 42, 46, 51, 52, 53, 54, 62};
    // Zero and negative numbers mean no restriction and give every named title, while 1 and 8,
    // which are no resources, give an empty list.
    QTest::newRow("all, 0") << 0 << namedFromOne(titleText);
    QTest::newRow("all, negative") << -5 << namedFromOne(titleText);
    QTest::newRow("not a resource, 1") << 1 << QList<int>();
    QTest::newRow("cold water") << 2 << water;
    QTest::newRow("hot water") << 3 << water + hot;
    QTest::newRow("electricity") << 4 << QList<int>{1, 9, 43, 2, 3, 40, 41};
    QTest::newRow("gas") << 5 << QList<int>{5, 45};
    QTest::newRow("heat") << 6 << QList<int>{1, 9, 43} + water + QList<int>{4} + hot;
    QTest::newRow("composite") << 7 << QList<int>{5, 14, 2, 17};
    QTest::newRow("unknown, 8") << 8 << QList<int>();
}

void FillersTest::valueTitles()
{
    QFETCH(int, resource);
    QFETCH(QList<int>, titles);

    QComboBox combo;
    // The filler returns true for an unknown resource as well; an empty box is a valid answer,
    // with -1 as its index.
    QVERIFY(fillValueTitleCombo(&combo, resource));
    QCOMPARE(comboItems(&combo), codeItems(titles, titleText));
    QCOMPARE(combo.currentIndex(), titles.isEmpty() ? -1 : 0);
}

void FillersTest::unitsByTitle_data()
{
    QTest::addColumn<int>("title");
    QTest::addColumn<QList<int>>("units");

    // Titles 1 and 4 share this list, which starts with 1, 2, 34, 42 and is not sorted by id.
    const QList<int> energy = {1, 2, 34, 42, 5, 6, 35, 36, 7, 8, 23, 9};
    const QList<int> every = namedFromOne(unitText);
    QTest::newRow("energy") << 1 << energy;
    QTest::newRow("heat energy") << 4 << energy;
    QTest::newRow("reactive energy") << 40 << QList<int>{3, 4};
    QTest::newRow("volume") << 45 << QList<int>{10, 11};
    QTest::newRow("mass") << 54 << QList<int>{12, 13, 14};
    QTest::newRow("power") << 29 << QList<int>{21, 37, 38, 39, 22, 46, 47, 48};
    QTest::newRow("volume flow") << 32 << QList<int>{27, 26, 25};
    QTest::newRow("mass flow") << 11 << QList<int>{28};
    QTest::newRow("temperature") << 36 << QList<int>{29, 30, 31};
    QTest::newRow("pressure") << 52 << QList<int>{33, 49, 50, 51, 52, 53};
    QTest::newRow("time") << 38 << QList<int>{15, 16, 17, 18, 19, 20};
    // These titles, with 0 and -1 among them, have no narrower group. They get every named unit in
    // id order, not an empty box as an unknown resource does in valueTitles.
    for (int title : {0, 7, 13, 18, 27, 43, 47, 50, 55, -1})
        QTest::addRow("every unit for %d", title) << title << every;
}

void FillersTest::unitsByTitle()
{
    QFETCH(int, title);
    QFETCH(QList<int>, units);

    QComboBox combo;
    fillUnitComboByTitle(&combo, title);
    QCOMPARE(comboItems(&combo), codeItems(units, unitText));
    QCOMPARE(combo.currentIndex(), 0);
}

void FillersTest::serverFillersWithoutTransport_data()
{
    QTest::addColumn<Filler>("filler");
    QTest::addColumn<ComboItems>("expected");

    // The lambdas below copy this account, because they run in the test function after this one
    // has returned and its locals are gone.
    UserInfo system;
    system.userType = 2;
    // The fixed first entry is expected although the request fails, so the user still has
    // something to choose.
    QTest::newRow("manufacturers, all") << Filler([](QComboBox* c, QString* e) {
        return fillManufacturerCombo(nullptr, c, e, true);
    }) << ComboItems{{QStringLiteral("Все производители"), QVariant()}};
    // Manufacturer 5 makes the filler try a request, and with no fixed entry the box ends up
    // empty. Manufacturer 0 is the case of modelsOfNoManufacturerAskNothing.
    QTest::newRow("models") << Filler([](QComboBox* c, QString* e) { return fillModelCombo(nullptr, c, e, 5); })
                            << ComboItems();
    QTest::newRow("addresses, all") << Filler([system](QComboBox* c, QString* e) {
        return fillAddressCombo(system, nullptr, 7, c, e, true);
    }) << ComboItems{{QStringLiteral("Все адреса"), QVariant()}};
    // Here the fixed entry means no company and carries the real value 0, unlike the entries for
    // all, which carry none.
    QTest::newRow("companies, system account")
        << Filler([system](QComboBox* c, QString* e) { return fillCompanyCombo(system, CompanyInfo(), nullptr, c, e); })
        << ComboItems{{QStringLiteral("Нет"), 0}};
}

void FillersTest::serverFillersWithoutTransport()
{
    QFETCH(Filler, filler);
    QFETCH(ComboItems, expected);

    QComboBox combo;
    QString error;
    QVERIFY(!filler(&combo, &error));
    QCOMPARE(error, QStringLiteral("Не найден модуль ядра <base_transport>."));
    QCOMPARE(comboItems(&combo), expected);
}

void FillersTest::modelsOfNoManufacturerAskNothing()
{
    // Without a transport any request would fail: true shows that none was tried.
    QComboBox combo;
    // The old item has to go even though nothing is requested, or models of the previous
    // manufacturer would stay on offer.
    combo.addItem(QStringLiteral("old model"), 3);
    QString error;
    QVERIFY(fillModelCombo(nullptr, &combo, &error, 0));
    QCOMPARE(combo.count(), 0);
    QVERIFY(error.isEmpty());
}

void FillersTest::companiesWithoutRequest_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<ComboItems>("expected");

    // The id needs more than 32 bits, and more than the 53 that a double holds exactly, so
    // narrowing it or passing it through a double would change it.
    const ComboItems own = {{QStringLiteral("ООО Вода"), qint64(0x1122334455667788)}};
    // Accounts 129 to 131 are offered just their own company, taken from the CompanyInfo passed
    // in.
    QTest::newRow("129") << 129 << own;
    QTest::newRow("130") << 130 << own;
    QTest::newRow("131") << 131 << own;
    // For 132 and 65535 the box stays empty, yet the filler still returns true, so an empty list
    // is no sign of failure.
    QTest::newRow("132") << 132 << ComboItems();
    QTest::newRow("65535") << 65535 << ComboItems();
}

void FillersTest::companiesWithoutRequest()
{
    QFETCH(int, accountType);
    QFETCH(ComboItems, expected);

    UserInfo user;
    user.userType = quint16(accountType);
    CompanyInfo company;
    company.companyId = 0x1122334455667788;
    company.companyName = QStringLiteral("ООО Вода");
    QComboBox combo;
    QString error;
    // No transport: a request would fail, so true shows that none was sent.
    QVERIFY(fillCompanyCombo(user, company, nullptr, &combo, &error));
    QCOMPARE(comboItems(&combo), expected);
    if (!expected.isEmpty())
        QCOMPARE(combo.itemData(0).toLongLong(), company.companyId);
}

QTEST_MAIN(FillersTest)
#include "FillersTest.moc"
