/*
 * Checks how the catalogue turns the server's model and object tables into grouped JSON and combo
 * box entries. The session, the transport and the translation are set up once, while the server
 * and the catalogue start afresh before each test. A test installs a fixture, loads through the
 * host's transport, and then inspects the catalogue, a filled combo box or the recorded requests.
 * The fixture must be in place before the load, since the reply is taken from it.
 */
#include "frame/MeterCatalogue.h"

#include "testkit/ComboItems.h"
#include "testkit/PluginHost.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"
#include "testkit/StandinServer.h"
#include "testkit/Translation.h"

#include <QComboBox>
#include <QJsonArray>
#include <QTest>
#include <QTranslator>

using talvix::MeterCatalogue;
using talvix::ModelFilter;
using talvix::test::ComboItems;
using talvix::test::comboItems;
using talvix::test::commandNames;
using talvix::test::fieldMap;
using talvix::test::tableRule;

namespace {

// Builds one row of the model table. An undefined argument leaves its key out, while a null one is
// inserted as a JSON null, so a test can tell an absent field from an empty one.
QJsonObject model(const QJsonValue& id, const QString& name, const QJsonValue& manufId, const QString& manufName,
                  const QJsonValue& resCode = QJsonValue::Undefined, const QJsonValue& data = QJsonValue::Undefined)
{
    QJsonObject row{{"modelName", name}, {"manufName", manufName}};
    if (!id.isUndefined())
        row.insert("id", id);
    if (!manufId.isUndefined())
        row.insert("manufId", manufId);
    if (!resCode.isUndefined())
        row.insert("resCode", resCode);
    if (!data.isUndefined())
        row.insert("data", data);
    return row;
}

QStringList manufacturerNames(const QJsonArray& models)
{
    QStringList names;
    for (const QJsonValue& manufacturer : models)
        names << manufacturer.toObject().value("manufName").toString();
    return names;
}

} // namespace

class MeterCatalogueTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void unknownManufacturersLead();
    void modelKeys();
    void malformedModelRows_data();
    void malformedModelRows();
    void modelsByDeviceType_data();
    void modelsByDeviceType();
    void objectsOfAnAddress();
    void malformedObjectRows_data();
    void malformedObjectRows();

private:
    bool load(const QJsonArray& rows);

    // Declared before the host, so it is destroyed after it: the host's transport is given this
    // server's address.
    talvix::test::StandinServer server{QStringLiteral("tst_frame_metercatalogue")};
    // A member rather than a local, because the application keeps only a pointer to an installed
    // translator.
    QTranslator translator;
    talvix::test::PluginHost host;
    MeterCatalogue catalogue;
};

void MeterCatalogueTest::initTestCase()
{
    TALVIX_REQUIRE_STANDIN();
    QVERIFY(talvix::test::installProgramTranslation(&translator));
    QVERIFY2(host.loadSession(), qPrintable(host.error()));
    QVERIFY2(host.loadTransport(server.url(QString())), qPrintable(host.error()));
}

void MeterCatalogueTest::init()
{
    // Some tests compare the whole list of recorded requests or expect it to be empty, so requests
    // of an earlier test must not remain.
    QVERIFY(server.reset());
    catalogue = MeterCatalogue();
}

// Gives false both when the fixture cannot be installed and when the catalogue refuses the rows;
// lastError() describes the second case.
bool MeterCatalogueTest::load(const QJsonArray& rows)
{
    if (!server.installFixture(QStringLiteral("Get_ModelTable"), tableRule(rows)))
        return false;
    return catalogue.loadModels(host.transport());
}

void MeterCatalogueTest::unknownManufacturersLead()
{
    // Three of the names mean an unknown manufacturer. They arrive as ids 6, 7 and 8 and are
    // expected in front as 8, 7, 6, as if each were put at the head of the list. "Нетка" only
    // begins like one of them and stays in its normal place after "Бетар".
    QVERIFY2(load({model(1, "ВСХ", 5, "Бетар"), model(2, "СИ", 6, "Не указан"), model(3, "X", 7, "Неизвестный"),
                   model(4, "ВСГ", 5, "Бетар"), model(5, "Y", 8, "НЕТ"), model(6, "Z", 9, "Нетка")}),
             qPrintable(catalogue.lastError()));
    QCOMPARE(manufacturerNames(catalogue.models()), (QStringList{"НЕТ", "Неизвестный", "Не указан", "Бетар", "Нетка"}));
    // Index 3 is "Бетар", behind the three unknown ones. Its two rows, ids 1 and 4, share manufId
    // 5 and are gathered under one manufacturer.
    QCOMPARE(catalogue.models().at(3).toObject().value("models").toArray().size(), 2);
    // Sent without a parameter.
    QCOMPARE(commandNames(server.requests()), QStringList{"Get_ModelTable"});
    QVERIFY(!fieldMap(server.lastRequest()).contains("ManufId"));
}

void MeterCatalogueTest::modelKeys()
{
    // The number 7 and the array at the end are not objects. They are passed over without failing
    // the load, which leaves three models. Id 0 is valid.
    QVERIFY(load({model(0, "Без ресурса", 1, "Бетар", QJsonValue::Null, QJsonObject{{"loraDataFormat", 0}}),
                  model(1, "Нулевой", 1, "Бетар", 0, QJsonObject()),
                  model(2, "LoRa", 1, "Бетар", 2, QJsonObject{{"loraDataFormat", 3}}), 7, QJsonArray{1}}));
    const QJsonArray models = catalogue.models().at(0).toObject().value("models").toArray();
    QCOMPARE(models.size(), 3);
    // Neither the null resCode nor the loraDataFormat of 0 leaves a key in the model.
    QCOMPARE(models.at(0).toObject(), (QJsonObject{{"modelId", 0}, {"modelName", "Без ресурса"}}));
    // A resCode of 0 is a real value and is kept, unlike a null one.
    QCOMPARE(models.at(1).toObject(), (QJsonObject{{"modelId", 1}, {"modelName", "Нулевой"}, {"resCode", 0}}));
    QCOMPARE(models.at(2).toObject().value("loraDataFormat").toInt(), 3);
}

void MeterCatalogueTest::malformedModelRows_data()
{
    QTest::addColumn<QJsonObject>("row");
    QTest::addColumn<QString>("error");

    // The limit lies just below zero, since modelKeys() loads a model with id 0.
    QTest::newRow("negative id") << model(-1, "A", 1, "Бетар") << "Неправильный формат поля id.";
    QTest::newRow("no id") << model(QJsonValue::Undefined, "A", 1, "Бетар") << "Неправильный формат поля id.";
    QTest::newRow("empty model name") << model(2, "", 1, "Бетар") << "Неправильный формат поля modelName.";
    QTest::newRow("no manufacturer id") << model(2, "A", QJsonValue::Undefined, "Бетар")
                                        << "Неправильный формат поля manufId.";
    QTest::newRow("empty manufacturer name") << model(2, "A", 1, "") << "Неправильный формат поля manufName.";
}

void MeterCatalogueTest::malformedModelRows()
{
    QFETCH(QJsonObject, row);
    QFETCH(QString, error);

    // The malformed row stands between two good ones, so one bad row is enough to fail the whole
    // load.
    QVERIFY(!load({model(1, "ВСХ", 1, "Бетар"), row, model(3, "ВСГ", 1, "Бетар")}));
    QCOMPARE(catalogue.lastError(), error);
    // The rows before the malformed one stay.
    QCOMPARE(manufacturerNames(catalogue.models()), QStringList{"Бетар"});
}

void MeterCatalogueTest::modelsByDeviceType_data()
{
    QTest::addColumn<int>("devType");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QStringList>("names");

    // A model without a resource code passes every filter in this table. For device type 22 the
    // models with codes 2 and 3 are both offered.
    QTest::newRow("cold water, batch") << 22 << int(ModelFilter::Batch) << QStringList{"Без ресурса", "ВСХ", "ВСГ"};
    QTest::newRow("electricity") << 2 << int(ModelFilter::Channel) << QStringList{"Без ресурса", "СЭ"};
    // The same device type gives different lists by filter: code 7 is offered for a batch but not
    // for a channel.
    QTest::newRow("composite, batch") << 26 << int(ModelFilter::Batch) << QStringList{"Без ресурса", "Узел"};
    QTest::newRow("composite, channel") << 26 << int(ModelFilter::Channel) << QStringList{"Без ресурса"};
    // Without a filter even the model with code 99 is listed, which no other row of the table
    // offers.
    QTest::newRow("no filter") << 0 << int(ModelFilter::None)
                               << QStringList{"Без ресурса", "ВСХ", "ВСГ", "СЭ", "Узел", "Странный"};
}

void MeterCatalogueTest::modelsByDeviceType()
{
    QFETCH(int, devType);
    QFETCH(int, filter);
    QFETCH(QStringList, names);

    // "LoRa" is in none of the expected lists, not even the unfiltered one: a model with a
    // loraDataFormat of 2 is left out of the combo box. "Чужая" is missing because it belongs to
    // manufacturer 9, while the box is filled for manufacturer 4.
    QVERIFY(load({model(1, "Без ресурса", 4, "Бетар"), model(2, "ВСХ", 4, "Бетар", 2), model(3, "ВСГ", 4, "Бетар", 3),
                  model(4, "СЭ", 4, "Бетар", 4), model(5, "Узел", 4, "Бетар", 7), model(6, "Странный", 4, "Бетар", 99),
                  model(7, "LoRa", 4, "Бетар", QJsonValue::Undefined, QJsonObject{{"loraDataFormat", 2}}),
                  model(8, "Чужая", 9, "Пульсар")}));
    QComboBox box;
    // The last argument is the id of the model to select, here 3 for "ВСГ".
    catalogue.fillModelCombo(&box, 4, quint8(devType), ModelFilter(filter), 3);
    QStringList shown;
    for (const auto& item : comboItems(&box))
        shown << item.first;
    QCOMPARE(shown, names);
    // When the filter has removed the wanted model, the first entry is selected instead: for
    // electricity that is "Без ресурса".
    QCOMPARE(box.currentText(), names.contains("ВСГ") ? QStringLiteral("ВСГ") : names.first());
    // A manufacturer the catalogue lacks gives no models.
    catalogue.fillModelCombo(&box, 77, quint8(devType), ModelFilter(filter), -1);
    QCOMPARE(box.count(), 0);
}

void MeterCatalogueTest::objectsOfAnAddress()
{
    // The first rule answers only for address 1001, the second for the other address asked below.
    // One id comes as text because 9007199254740993 is 2^53 + 1, which a double cannot hold
    // exactly; it must reach the combo box without rounding.
    QVERIFY(server.installFixture(
        QStringLiteral("Get_ObjectTable"),
        QJsonArray{QJsonObject{{"match", QJsonObject{{"AddressId", "1001"}}},
                               {"envelope", QJsonObject{{"resultType", "TABLE"},
                                                        {"data", QJsonArray{QJsonObject{{"id", 2001}, {"obj", "кв. 1"}},
                                                                            QJsonObject{{"id", "9007199254740993"},
                                                                                        {"obj", "кв. 2"}}}}}}},
                   tableRule({QJsonObject{{"id", 2003}, {"obj", "кв. 7"}}})}));
    // No address: nothing is asked.
    QVERIFY(catalogue.loadObjects(host.transport(), 0, 5));
    QVERIFY(server.requests().isEmpty());

    QVERIFY2(catalogue.loadObjects(host.transport(), 1001, 0), qPrintable(catalogue.lastError()));
    QComboBox box;
    // The second argument is the object id to select, found at index 1.
    catalogue.fillObjectCombo(&box, 9007199254740993LL);
    QCOMPARE(comboItems(&box), (ComboItems{{"кв. 1", qint64(2001)}, {"кв. 2", qint64(9007199254740993LL)}}));
    QCOMPARE(box.currentIndex(), 1);
    QCOMPARE(fieldMap(server.lastRequest()).value("AddressId"), "1001");
    // A company id of 0 is still sent, whereas an address of 0 stops the request altogether.
    QCOMPARE(fieldMap(server.lastRequest()).value("CompanyId"), "0");

    // A second address replaces the objects of the first.
    QVERIFY(catalogue.loadObjects(host.transport(), 1002, 0));
    // No object has the id -1, so the selection falls back to the first entry.
    catalogue.fillObjectCombo(&box, -1);
    QCOMPARE(comboItems(&box), (ComboItems{{"кв. 7", qint64(2003)}}));
    QCOMPARE(box.currentIndex(), 0);
}

void MeterCatalogueTest::malformedObjectRows_data()
{
    QTest::addColumn<QJsonObject>("row");
    QTest::addColumn<QString>("error");

    // Text as such is allowed for an id, as objectsOfAnAddress() shows; it is refused here because
    // it is not a number.
    QTest::newRow("id of letters") << QJsonObject{{"id", "кв"}, {"obj", "кв. 1"}} << "Неправильный формат поля id.";
    QTest::newRow("null id") << QJsonObject{{"id", QJsonValue::Null}, {"obj", "кв. 1"}}
                             << "Неправильный формат поля id.";
    QTest::newRow("empty name") << QJsonObject{{"id", 5}, {"obj", ""}} << "Неправильный формат поля obj.";
}

void MeterCatalogueTest::malformedObjectRows()
{
    QFETCH(QJsonObject, row);
    QFETCH(QString, error);

    QVERIFY(server.installFixture(QStringLiteral("Get_ObjectTable"), tableRule({row})));
    QVERIFY(!catalogue.loadObjects(host.transport(), 1001, 0));
    QCOMPARE(catalogue.lastError(), error);
}

// Combo boxes are widgets and need a full QApplication, which this macro creates.
QTEST_MAIN(MeterCatalogueTest)
#include "MeterCatalogueTest.moc"
