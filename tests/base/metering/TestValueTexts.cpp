/*
 * Checks how meter readings and error words become Russian text, and which readings count as
 * quantities or as main values. The builders record and json make the same kind of reading as a
 * struct and as JSON, so both routes can be tested with like inputs. Struct functions that need
 * the kind of meter take a device type, while the JSON ones take a resource number. The two number
 * ranges overlap with different meanings: 4 is heat as a device type but electricity as a
 * resource. resourceOfDeviceType pins the mapping between them.
 */
#include "metering/ErrorFlags.h"
#include "metering/MainValues.h"
#include "metering/ValueTexts.h"

#include <QtTest>

namespace {

// Takes plain ints and narrows them here, so table rows need no casts. The unit comes before the
// title: record(9, 4, ...) is unit 9, printed as Гкал, under title 4, Тепловая энергия.
talvix::ValueRecord record(int edId, int titleId, const QString &val, int prefix, int postfix)
{
    talvix::ValueRecord r;
    r.edId = quint16(edId);
    r.titleId = quint16(titleId);
    r.val = val;
    r.prefixNum = prefix;
    r.postfixNum = postfix;
    return r;
}

// The JSON twin of record with the same argument order. val is a QJsonValue so that a row can also
// send a number where a string is expected.
QJsonObject json(int edId, int titleId, const QJsonValue &val, int prefix, int postfix)
{
    return QJsonObject{
        {"edId", edId}, {"titleId", titleId}, {"val", val}, {"prefixNum", prefix}, {"postfixNum", postfix}};
}

} // namespace

// Lets QVariant carry a ValueRecord, which addColumn and QFETCH rely on. It has to stand at global
// scope and before the first use as a column type.
Q_DECLARE_METATYPE(talvix::ValueRecord)

class TestValueTexts : public QObject
{
    Q_OBJECT

private slots:
    void valueText_data();
    void valueText();
    void valueTitleText_data();
    void valueTitleText();
    void jsonTexts_data();
    void jsonTexts();
    void jsonRecordDefaults();
    void quantityValues();
    void mainValues_data();
    void mainValues();
    void mainValueAt();
    void mainValueJson();
    void resourceOfDeviceType();
    void unitKinds();
    void errorFlags_data();
    void errorFlags();
    void errorFlagRecordFromJson_data();
    void errorFlagRecordFromJson();
};

void TestValueTexts::valueText_data()
{
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<talvix::ValueRecord>("value");
    QTest::addColumn<QString>("text");

    // The text is built as prefix number, title, postfix number, value, unit. A number of 0 is
    // left out, as the next row shows for the prefix. For heat meters the postfix is named as a
    // pipe, for electricity as a tariff.
    QTest::newRow("heat pipe") << 4 << record(9, 4, "12.345", 1, 2)
                               << "(1) Тепловая энергия (трубопровод 2): 12.345 Гкал";
    QTest::newRow("heat 12 pipe") << 12 << record(9, 4, "1", 0, 1) << "Тепловая энергия (трубопровод 1): 1 Гкал";
    QTest::newRow("electricity tariff") << 2 << record(2, 2, "30.75", 0, 1)
                                        << "Электроэнергия (тариф 1): 30.75 кВт⋅час";
    // Water has no word for the postfix, so only the bare number appears in the brackets.
    QTest::newRow("water plain suffix") << 7 << record(10, 44, "1.5", 2, 3) << "(2) Объем воды (3): 1.5 м³";
    // The pulse count names its channel even when it is 0, whereas the composite device two rows
    // further on drops a channel of 0.
    QTest::newRow("pulse count without channel") << 25 << record(0, 57, "15", 0, 0) << "(Канал 0) Кол-во импульсов: 15";
    QTest::newRow("pulse count channel") << 25 << record(0, 57, "15", 3, 0) << "(Канал 3) Кол-во импульсов: 15";
    QTest::newRow("composite channel") << 26 << record(10, 5, "2", 4, 0) << "(Канал 4) Объем: 2 м³";
    QTest::newRow("composite without channel") << 26 << record(10, 5, "2", 0, 0) << "Объем: 2 м³";
    // Without title, unit and numbers the value stands alone, with no colon in front.
    QTest::newRow("bare value") << 0 << record(0, 0, "Access Number: 5", 0, 0) << "Access Number: 5";
    // The colon follows as soon as anything precedes the value, even if that is only the prefix
    // number.
    QTest::newRow("numbers without title") << 0 << record(0, 0, "7", 1, 0) << "(1): 7";
    // An empty value suppresses the whole line, although title, unit and both numbers are set.
    QTest::newRow("empty value") << 4 << record(9, 4, "", 1, 2) << QString();
}

void TestValueTexts::valueText()
{
    QFETCH(int, deviceType);
    QFETCH(talvix::ValueRecord, value);
    QFETCH(QString, text);
    QCOMPARE(talvix::valueText(quint8(deviceType), value), text);
}

void TestValueTexts::valueTitleText_data()
{
    QTest::addColumn<talvix::ValueRecord>("value");
    QTest::addColumn<QString>("text");

    // No device type is passed here, so the word for the postfix has to come from the record
    // itself: tariff for title 3, pipe for title 28, none for title 17. The values are empty on
    // purpose, since a title does not depend on having one.
    QTest::newRow("tariff title") << record(2, 3, "", 0, 2) << "Реактивная энергия (тариф 2)";
    QTest::newRow("pipe title") << record(10, 28, "", 1, 2) << "(1) Объем теплоносителя (трубопровод 2)";
    QTest::newRow("plain title") << record(0, 17, "", 0, 5) << "Температура (5)";
    QTest::newRow("pulse count") << record(0, 57, "", 0, 0) << "(Канал 0) Кол-во импульсов";
    QTest::newRow("no numbers") << record(2, 1, "", 0, 0) << "Энергия";
    QTest::newRow("no title") << record(0, 0, "", 0, 0) << QString();
}

void TestValueTexts::valueTitleText()
{
    QFETCH(talvix::ValueRecord, value);
    QFETCH(QString, text);
    QCOMPARE(talvix::valueTitleText(value), text);
}

void TestValueTexts::jsonTexts_data()
{
    QTest::addColumn<int>("resource");
    QTest::addColumn<QJsonObject>("value");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    // The first column is a resource number, not a device type: 7 is composite, 4 electricity, 6
    // heat and 2 water. The composite channel is written just as for device type 26 in valueText.
    QTest::newRow("composite channel") << 7 << json(10, 5, "1.5", 2, 0) << "val"
                                       << "(Канал 2) Объем"
                                       << "(Канал 2) Объем: 1.5 м³";
    QTest::newRow("electricity tariff") << 4 << json(2, 2, "3", 0, 1) << "val"
                                        << "Электроэнергия (тариф 1)"
                                        << "Электроэнергия (тариф 1): 3 кВт⋅час";
    QTest::newRow("heat pipe") << 6 << json(9, 4, "0.5", 1, 2) << "val"
                               << "(1) Тепловая энергия (трубопровод 2)"
                               << "(1) Тепловая энергия (трубопровод 2): 0.5 Гкал";
    QTest::newRow("water plain") << 2 << json(10, 44, "12", 0, 3) << "val"
                                 << "Объем воды (3)"
                                 << "Объем воды (3): 12 м³";
    // Only a JSON string counts as a value. The number 12 gives no text, while the title, which
    // does not need the value, is still built.
    QTest::newRow("number under key") << 2 << json(10, 44, 12, 0, 0) << "val"
                                      << "Объем воды" << QString();
    // The key chooses which field supplies the value; title and unit still come from the same
    // object. This lets one object carry several values, here one under ras.
    QTest::newRow("other key") << 2 << QJsonObject{{"titleId", 44}, {"edId", 10}, {"ras", "0.7"}} << "ras"
                               << "Объем воды"
                               << "Объем воды: 0.7 м³";
    QTest::newRow("missing key") << 2 << json(10, 44, "1", 0, 0) << "ras"
                                 << "Объем воды" << QString();
    QTest::newRow("empty string") << 2 << json(10, 44, "", 0, 0) << "val"
                                  << "Объем воды" << QString();
    // With no title the title text is empty, and the value line starts directly with the value and
    // its unit.
    QTest::newRow("no title") << 2 << json(10, 0, "4", 0, 0) << "val" << QString() << "4 м³";
}

void TestValueTexts::jsonTexts()
{
    QFETCH(int, resource);
    QFETCH(QJsonObject, value);
    QFETCH(QString, key);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QCOMPARE(talvix::valueTitleFromJson(resource, value), title);
    QCOMPARE(talvix::valueTextFromJson(resource, value, key), text);
}

void TestValueTexts::jsonRecordDefaults()
{
    // The number 5 under val is not turned into text, and absent numeric fields become 0, which
    // the text functions treat as not set.
    const talvix::ValueRecord r = talvix::valueRecordFromJson(QJsonObject{{"val", 5}});
    QCOMPARE(int(r.edId), 0);
    QCOMPARE(int(r.titleId), 0);
    QVERIFY(r.val.isEmpty());
    QCOMPARE(r.prefixNum, 0);
    QCOMPARE(r.postfixNum, 0);
}

void TestValueTexts::quantityValues()
{
    // The two sets have no title in common. Titles in neither, such as 57, the pulse count, are no
    // quantity at all.
    const QSet<int> cumulative = {1, 2, 3, 4, 5, 6, 15, 28, 33, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 53, 54};
    const QSet<int> instantaneous = {9, 10, 11, 12, 13, 14, 16, 17, 29, 30, 31, 32, 34, 35, 36, 47, 51, 52, 58, 59};
    for (int title = 0; title <= 70; ++title) {
        // Set to true before each call, because the function has to write false for cumulative
        // titles and also for titles that are no quantity. A call that left the variable alone
        // would fail at title 0.
        bool momentary = true;
        const bool quantity = talvix::isQuantityValue(record(0, title, "1", 0, 0), momentary);
        QCOMPARE(quantity, cumulative.contains(title) || instantaneous.contains(title));
        QCOMPARE(momentary, instantaneous.contains(title));
    }
}

void TestValueTexts::mainValues_data()
{
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<int>("title");
    QTest::addColumn<bool>("main");
    QTest::addColumn<bool>("extended");

    // The last two columns are the answers without and with the extended flag. In these rows the
    // flag only adds titles: whatever is main without it stays main with it.
    QTest::newRow("electricity energy") << 2 << 1 << true << true;
    QTest::newRow("electricity electric") << 2 << 2 << true << true;
    QTest::newRow("electricity heat") << 2 << 4 << false << false;
    QTest::newRow("heat 4") << 4 << 4 << true << true;
    QTest::newRow("heat 12 energy") << 12 << 1 << true << true;
    // Title 28 and title 54 count for heat meters only in the extended case; title 62 does not
    // count even then.
    QTest::newRow("heat carrier volume") << 4 << 28 << false << true;
    QTest::newRow("heat mass 54") << 12 << 54 << false << true;
    QTest::newRow("heat mass 62") << 4 << 62 << false << false;
    // Each kind of meter has its own volume title: 44 for water, 45 for gas, 46 for the composite
    // device. The neighbouring title is refused each time.
    QTest::newRow("water 44") << 22 << 44 << true << true;
    QTest::newRow("water 45") << 6 << 45 << false << false;
    QTest::newRow("gas 45") << 3 << 45 << true << true;
    QTest::newRow("gas 44") << 3 << 44 << false << false;
    QTest::newRow("composite 46") << 26 << 46 << true << true;
    QTest::newRow("composite 45") << 26 << 45 << false << false;
    QTest::newRow("dual register water") << 23 << 5 << false << false;
    QTest::newRow("other") << 0 << 5 << false << false;
}

void TestValueTexts::mainValues()
{
    QFETCH(int, deviceType);
    QFETCH(int, title);
    QFETCH(bool, main);
    QFETCH(bool, extended);
    const talvix::ValueRecord r = record(0, title, "1", 0, 0);
    QCOMPARE(talvix::isMainValue(quint8(deviceType), r, false), main);
    QCOMPARE(talvix::isMainValue(quint8(deviceType), r, true), extended);
}

void TestValueTexts::mainValueAt()
{
    // The record has prefix 0 and postfix 1. Both numbers must match exactly and the title must be
    // a main one for the device type, so a single wrong number or device type 3 makes the answer
    // false.
    const talvix::ValueRecord tariff = record(2, 2, "1", 0, 1);
    QVERIFY(talvix::isMainValueAt(2, tariff, 0, 1, false));
    QVERIFY(!talvix::isMainValueAt(2, tariff, 0, 0, false));
    QVERIFY(!talvix::isMainValueAt(2, tariff, 1, 1, false));
    QVERIFY(!talvix::isMainValueAt(3, tariff, 0, 1, false));
}

void TestValueTexts::mainValueJson()
{
    // The first argument is a resource. Title 44 is main for resource 2, water, although device
    // type 2 is electricity; passing a device type here would apply the rules of another kind of
    // meter.
    QVERIFY(talvix::isMainValueJson(2, json(10, 44, "1", 0, 0)));
    QVERIFY(!talvix::isMainValueJson(2, json(10, 45, "1", 0, 0)));
    QVERIFY(talvix::isMainValueJson(5, json(10, 45, "1", 0, 0)));
    QVERIFY(talvix::isMainValueJson(4, json(2, 2, "1", 0, 0)));
    QVERIFY(talvix::isMainValueJson(6, json(9, 4, "1", 0, 0)));
    QVERIFY(talvix::isMainValueJson(3, json(10, 5, "1", 0, 0)));
    QVERIFY(!talvix::isMainValueJson(7, json(10, 5, "1", 0, 0)));
}

void TestValueTexts::resourceOfDeviceType()
{
    // Several device types share a resource, for example 4 and 12 both give 6. A type outside the
    // map must give 0.
    const QMap<int, int> expected = {{2, 4}, {3, 5}, {4, 6}, {6, 3}, {7, 2}, {12, 6}, {21, 3}, {22, 2}};
    // The counter is an int because a quint8 would wrap from 255 to 0 and never reach the end of
    // the loop.
    for (int type = 0; type < 256; ++type)
        QCOMPARE(talvix::resourceOfDeviceType(quint8(type)), expected.value(type, 0));
}

void TestValueTexts::unitKinds()
{
    // The three sets have no unit in common, and the loop checks every predicate against every
    // code from 0 to 90, so a unit claimed by two kinds would be noticed.
    const QSet<int> electric = {1, 2, 34, 42};
    const QSet<int> volume = {10, 11, 77, 82};
    const QSet<int> heat = {5, 6, 7, 8, 9, 21, 23, 35, 36, 37, 38, 39, 83};
    for (int unit = 0; unit <= 90; ++unit) {
        QCOMPARE(talvix::isElectricEnergyUnit(quint16(unit)), electric.contains(unit));
        QCOMPARE(talvix::isVolumeUnit(quint16(unit)), volume.contains(unit));
        QCOMPARE(talvix::isHeatUnit(quint16(unit)), heat.contains(unit));
    }
}

void TestValueTexts::errorFlags_data()
{
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<int>("prefix");
    QTest::addColumn<int>("postfix");
    QTest::addColumn<QString>("text");

    // 0x0124 has bits 2, 5 and 8 set and gives three lines. The channel is repeated on each line,
    // lines are joined by a newline with none at the end, and the postfix of 0 is left out.
    QTest::newRow("electricity three lines") << 2 << quint32(0x0124) << 2 << 0
                                             << "Канал 2: Различный ток нагрузки по нулевому и фазному проводам\n"
                                                "Канал 2: Ранее было воздействие внешнего магнитного поля\n"
                                                "Канал 2: Открыт корпус";
    // Bits 10-11 and 12-13 are two-bit fields, both holding 2 here, and bit 14 stands alone. Only
    // the postfix is set, so each line ends with (3) and has no channel in front.
    QTest::newRow("electricity two-bit fields") << 2 << quint32(0x4000 | 0x2000 | 0x800) << 0 << 3
                                                << "Ток нагрузки превышает максимальный (3)\n"
                                                   "Напряжение выше максимального (3)\n"
                                                   "Отсутствует ток нагрузки (3)";
    // 0x3C00 puts 3 into both two-bit fields. That value has no text, so the result is empty
    // although four bits are set.
    QTest::newRow("electricity field value 3 has no text") << 2 << quint32(0x3C00) << 0 << 0 << QString();
    // Lines do not correspond to single bits: four bits are set here and two lines come out. The
    // lowest two bits hold 2, which is the magnetic field within the current month.
    QTest::newRow("heat fields") << 4 << quint32(0x300102) << 0 << 0
                                 << "Воздействие внешнего магнитного поля в текущем месяце\n"
                                    "Обрыв токовой цепи датчика обратного трубопровода";
    // The lowest two bits hold 3 here, which gives one combined line for now and this month, not
    // two separate ones.
    QTest::newRow("heat 12 every field")
        << 12 << quint32(0x553503) << 1 << 1
        << "Канал 1: Воздействие внешнего магнитного поля в данный момент и в текущем месяце (1)\n"
           "Канал 1: Короткое замыкание потенциальной цепи датчика подающего трубопровода (1)\n"
           "Канал 1: Обратное вращение вертушки (1)\n"
           "Канал 1: Разность температуры меньше -5 °С (1)\n"
           "Канал 1: Короткое замыкание потенциальной цепи датчика обратного трубопровода (1)";
    QTest::newRow("gas") << 3 << quint32(0x31) << 0 << 0
                         << "Воздействие внешнего магнитного поля\n"
                            "Отсутствии ответа от электронного блока счетчика\n"
                            "Перезапуск электронного блока счетчика";
    QTest::newRow("water") << 21 << quint32(0x0E) << 0 << 0
                           << "Признак утечки\nПризнак прорыва\nПризнак отсоединение считывателя";
    QTest::newRow("water zero") << 7 << quint32(0) << 0 << 0 << QString();
    // Bits without a text are dropped silently for a known meter type; there is no fallback to
    // hexadecimal as for other types.
    QTest::newRow("water unknown bits") << 7 << quint32(0xF0) << 0 << 0 << QString();
    QTest::newRow("pulse counter") << 25 << quint32(0x06) << 0 << 0 << "Обрыв линии\nКороткое замыкание линии";
    // Types without a table of their own show the raw word as eight hexadecimal digits. Prefix and
    // postfix are 1 here and do not appear.
    QTest::newRow("other type") << 0 << quint32(5) << 1 << 1 << "0x00000005";
    // The top bit must survive as part of an unsigned word, and type 26, although it has its own
    // rules for values, has none for error flags.
    QTest::newRow("other type high bit") << 26 << quint32(0x80000001) << 0 << 0 << "0x80000001";
    QTest::newRow("other type zero") << 0 << quint32(0) << 0 << 0 << QString();
}

void TestValueTexts::errorFlags()
{
    QFETCH(int, deviceType);
    QFETCH(quint32, flags);
    QFETCH(int, prefix);
    QFETCH(int, postfix);
    QFETCH(QString, text);
    DevStruct device;
    device.devType = quint8(deviceType);
    QCOMPARE(talvix::errorFlagsText(device, flags, prefix, postfix), text);
}

void TestValueTexts::errorFlagRecordFromJson_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<quint32>("word");
    QTest::addColumn<int>("prefix");
    QTest::addColumn<int>("postfix");

    QTest::newRow("small") << QJsonObject{{"errorCode", 5}, {"prefixNum", 1}, {"postfixNum", 2}} << quint32(5) << 1
                           << 2;
    // 2147483904 is 0x80000000 + 0x100. It is above the largest int, so reading it with
    // QJsonValue::toInt would give the default instead of the word.
    QTest::newRow("top bit set") << QJsonObject{{"errorCode", 2147483904.0}} << quint32(0x80000100) << 0 << 0;
    QTest::newRow("all bits") << QJsonObject{{"errorCode", 4294967295.0}} << quint32(0xFFFFFFFF) << 0 << 0;
    // The word may also arrive as text with a 0x prefix.
    QTest::newRow("text") << QJsonObject{{"errorCode", "0x80000001"}} << quint32(0x80000001) << 0 << 0;
    // A negative number is refused and becomes 0, not wrapped round to 0xFFFFFFFF.
    QTest::newRow("negative") << QJsonObject{{"errorCode", -1}} << quint32(0) << 0 << 0;
    QTest::newRow("missing") << QJsonObject{} << quint32(0) << 0 << 0;
}

void TestValueTexts::errorFlagRecordFromJson()
{
    QFETCH(QJsonObject, json);
    QFETCH(quint32, word);
    QFETCH(int, prefix);
    QFETCH(int, postfix);
    const talvix::ErrorFlagRecord record = talvix::errorFlagRecordFromJson(json);
    QCOMPARE(record.errorCode, word);
    QCOMPARE(record.prefixNum, prefix);
    QCOMPARE(record.postfixNum, postfix);
}

QTEST_APPLESS_MAIN(TestValueTexts)
#include "TestValueTexts.moc"
