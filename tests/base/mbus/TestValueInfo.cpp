/*
 * Checks the functions that turn M-Bus value codes and plain-text units into a
 * `talvix::ValueRecord`, using tables of input and expected output. A `_data` slot fills a table,
 * and the slot of the same name reads a row with QFETCH, calls one decoder and compares the
 * outcome. Decoder results are flattened by `describeRecord` into a comma-separated string, so one
 * comparison covers unit, title, value text and two trailing indexes. Rows share no state, because
 * the record and trace are created afresh per row. Expected numbers are written as text, so the
 * count of decimals is checked as well as the magnitude.
 */
#include "RecordFixtures.h"
#include "mbus/ValueInfo.h"

#include <QtTest>

// Qt Test finds the tests by their private slots and pairs a test with its table by the `_data`
// suffix. Renaming one slot of a pair without the other leaves the test without rows, and QFETCH
// then fails.
class TestValueInfo : public QObject
{
    Q_OBJECT

private slots:
    void primaryVif_data();
    void primaryVif();
    void extensionFB_data();
    void extensionFB();
    void extensionFD_data();
    void extensionFD();
    void usUnits_data();
    void usUnits();
    void correctionFactor_data();
    void correctionFactor();
    void plainTextUnit_data();
    void plainTextUnit();
};

// Rows vary the device type, because the same VIF gives a different title, unit or index for
// electricity, heat or other meters. The low bits of a VIF carry the exponent: 0x13 means
// thousandths, so "-5" becomes "-0.005".
void TestValueInfo::primaryVif_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("maker");
    // The DIB is hex text holding the DIF byte followed by any DIFE bytes, so "8410" is DIF 0x84
    // with DIFE 0x10. Bit 7 of a byte says that another one follows.
    QTest::addColumn<QString>("dib");
    QTest::addColumn<int>("vif");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("record");

    const QString abc = QStringLiteral("ABC");
    // VIF 0x04 counts tens of Wh, so 1234 is 12340 Wh, expected as 12.34 in kWh. DIFE bits 4 and 5
    // give tariff 1, the last field.
    QTest::newRow("electricity tariff") << 2 << abc << "8410" << 0x04 << "1234"
                                        << "2,2,12.34,0,1";
    // With this maker code the same input loses its last decimal, 12.34 to 12.3. The cut drops a
    // digit from the text, so the row guards a rule that depends on the maker as well as the type.
    QTest::newRow("own maker cut") << 2 << "QVR"
                                   << "8410" << 0x04 << "1234"
                                   << "2,2,12.3,0,1";
    // DIFE 0x50 has bit 6 set, which switches the title from 2 to 41 and adds 4 to the tariff: 1 +
    // 4 = 5. The maker's cut must not apply here, so both decimals stay.
    QTest::newRow("own maker delivered energy not cut") << 2 << "QVR"
                                                        << "8450" << 0x04 << "1234"
                                                        << "2,41,12.34,0,5";
    // With two DIFE bytes the last field is 3 plus bits 4 and 5 of the second byte: 0x20 gives 3 +
    // 2 = 5 here, and 0x10 gives 3 + 1 = 4 in the next row.
    QTest::newRow("electricity second DIFE tariff") << 2 << abc << "848020" << 0x04 << "5"
                                                    << "2,2,0.05,0,5";
    QTest::newRow("electricity delivered by DIFE bit 6") << 2 << abc << "84C010" << 0x04 << "5"
                                                         << "2,41,0.05,0,4";
    // For heat meters the DIFE selects a pipe: bit 6 plus one is the fourth field, and bits 4 and
    // 5 plus one is the fifth. 0x50 gives pipe 1 + 1 = 2 and index 1 + 1 = 2.
    QTest::newRow("heat energy second pipe") << 4 << abc << "8450" << 0x06 << "7"
                                             << "2,4,7,2,2";
    // DIFE 0x01 sets a low bit that matches no pipe, so both indexes stay 0 while the energy
    // itself is still decoded.
    QTest::newRow("heat energy unknown DIFE") << 4 << abc << "8401" << 0x06 << "7"
                                              << "2,4,7,0,0";
    QTest::newRow("other energy ignores DIFE") << 0 << abc << "8410" << 0x06 << "7"
                                               << "2,1,7,0,0";
    QTest::newRow("negative scaled") << 7 << abc << "02" << 0x13 << "-5"
                                     << "10,44,-0.005,0,0";
    // Scaling moves the decimal point in the text and keeps trailing zeros: "1.500" with exponent
    // -3 becomes "0.001500". Going through a double would lose that precision.
    QTest::newRow("real scaled") << 7 << abc << "05" << 0x13 << "1.500"
                                 << "10,44,0.001500,0,0";
    // A real that is not a number skips the scaling and loses its sign, so no decimal point ends
    // up inside the word.
    QTest::newRow("nan kept") << 7 << abc << "05" << 0x13 << "-nan"
                              << "10,44,nan,0,0";
    QTest::newRow("positive exponent") << 7 << abc << "04" << 0x17 << "12"
                                       << "10,44,120,0,0";
    // Appending a zero for exponent 1 would give "00000"; the result must collapse to a single 0.
    QTest::newRow("zeros with positive exponent") << 7 << abc << "04" << 0x17 << "0000"
                                                  << "10,44,0,0,0";
    QTest::newRow("BCD leading zeros dropped") << 7 << abc << "0C" << 0x13 << "00012345"
                                               << "10,44,12.345,0,0";
    // Zero in BCD keeps the three decimals of exponent -3, giving "0.000", while leading zeros in
    // front of the point are removed.
    QTest::newRow("BCD zeros keep the decimals") << 7 << abc << "0C" << 0x13 << "00000000"
                                                 << "10,44,0.000,0,0";
    QTest::newRow("negative BCD without exponent") << 7 << abc << "0A" << 0x16 << "-0005"
                                                   << "10,44,-5,0,0";
    QTest::newRow("fewer digits than decimals") << 7 << abc << "04" << 0x10 << "12"
                                                << "10,44,0.000012,0,0";
    QTest::newRow("volume extra input") << 7 << abc << "8430" << 0x13 << "1"
                                        << "10,39,0.001,0,0";
    QTest::newRow("volume second pipe") << 4 << abc << "8460" << 0x13 << "1"
                                        << "10,28,0.001,2,3";
    // Type 26 reports a channel taken from the DIFE chain in the fourth field. The next row has no
    // DIFE, and there both the title and the channel fall back to 0.
    QTest::newRow("composite channels") << 26 << abc << "849020" << 0x13 << "1"
                                        << "10,5,0.001,10,0";
    QTest::newRow("composite without DIFE") << 26 << abc << "04" << 0x13 << "1"
                                            << "10,0,0.001,0,0";
    // The raw 1 kg becomes 0.001 with unit 14 for a heat meter, while type 0 below keeps 1 with
    // unit 13. Value and unit have to change together.
    QTest::newRow("mass of heat meter in t") << 4 << abc << "04" << 0x1B << "1"
                                             << "14,46,0.001,0,0";
    QTest::newRow("mass other in kg") << 0 << abc << "04" << 0x1B << "1"
                                      << "13,6,1,0,0";
    QTest::newRow("tapped mass second pipe") << 7 << abc << "8470" << 0x1B << "1"
                                             << "13,33,1,2,0";
    QTest::newRow("on time days") << 0 << abc << "04" << 0x23 << "3"
                                  << "18,7,3,0,0";
    QTest::newRow("operating time seconds") << 0 << abc << "04" << 0x24 << "3"
                                            << "15,37,3,0,0";
    QTest::newRow("heat power") << 4 << abc << "04" << 0x2B << "3"
                                << "21,29,3,0,0";
    QTest::newRow("power") << 2 << abc << "04" << 0x2B << "3"
                           << "21,9,3,0,0";
    QTest::newRow("power J/h as Mcal/h") << 4 << abc << "04" << 0x36 << "3"
                                         << "24,29,3,0,0";
    QTest::newRow("heat carrier flow") << 4 << abc << "04" << 0x3B << "3"
                                       << "25,32,0.003,0,0";
    QTest::newRow("volume flow pipe") << 4 << abc << "8470" << 0x3B << "3"
                                      << "25,10,0.003,2,4";
    QTest::newRow("flow per minute") << 0 << abc << "04" << 0x47 << "3"
                                     << "26,32,3,0,0";
    QTest::newRow("flow per second") << 0 << abc << "04" << 0x4F << "3"
                                     << "27,32,0.03,0,0";
    QTest::newRow("mass flow") << 0 << abc << "04" << 0x53 << "3"
                               << "28,11,3,0,0";
    QTest::newRow("flow temperature") << 4 << abc << "02" << 0x59 << "705"
                                      << "29,30,7.05,0,0";
    QTest::newRow("flow temperature pipe") << 4 << abc << "8240" << 0x59 << "705"
                                           << "29,17,7.05,2,1";
    QTest::newRow("return temperature") << 4 << abc << "02" << 0x5E << "5"
                                        << "29,31,0.5,0,0";
    QTest::newRow("temperature difference pipe") << 4 << abc << "8240" << 0x61 << "5"
                                                 << "30,12,0.05,2,0";
    QTest::newRow("air temperature") << 4 << abc << "8210" << 0x65 << "250"
                                     << "29,36,2.50,1,0";
    QTest::newRow("cold water temperature") << 4 << abc << "8240" << 0x65 << "250"
                                            << "29,34,2.50,2,0";
    // The raw 1000 is in hundredths of a bar, so 10.00 for type 7 in the next row. A heat meter
    // gets unit 33 instead of 32, and the number is converted by a factor of about 1.02 to 10.20.
    QTest::newRow("pressure heat meter") << 4 << abc << "02" << 0x69 << "1000"
                                         << "33,14,10.20,0,0";
    QTest::newRow("pressure water") << 7 << abc << "8210" << 0x69 << "1000"
                                    << "32,14,10.00,1,2";
    QTest::newRow("averaging duration") << 0 << abc << "02" << 0x71 << "4"
                                        << "16,16,4,0,0";
    QTest::newRow("actuality duration") << 0 << abc << "02" << 0x76 << "4"
                                        << "17,15,4,0,0";
    // 0x93 is 0x13 with the extension bit set; the decoder must mask that bit and give the same
    // result as for 0x13.
    QTest::newRow("bit 7 ignored") << 7 << abc << "04" << 0x93 << "1"
                                   << "10,44,0.001,0,0";
}

// Converts the row into the decoder's argument types and expects success in every row, so input
// that should be rejected does not belong in this table.
void TestValueInfo::primaryVif()
{
    QFETCH(int, type);
    QFETCH(QString, maker);
    QFETCH(QString, dib);
    QFETCH(int, vif);
    QFETCH(QString, value);
    QFETCH(QString, record);
    talvix::ValueRecord r;
    QString trace;
    QVERIFY(talvix::decodePrimaryVif(value, QByteArray::fromHex(dib.toLatin1()), quint8(vif), testDevice(type, maker),
                                     r, trace));
    QCOMPARE(describeRecord(r), record);
    // A recognised VIF must leave the trace empty, since text there would report a problem for a
    // value that was decoded.
    QVERIFY(trace.isEmpty());
}

// The code here is the byte that follows VIF 0xFB, with its own units and exponents. For example,
// 0x19 counts thousands of tonnes, so 5 becomes 5000, and 0x08 counts tenths of a GJ, so 5 becomes
// 0.5.
void TestValueInfo::extensionFB_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("dib");
    QTest::addColumn<int>("vife");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("record");

    QTest::newRow("MWh heat pipe") << 4 << "8410" << 0x01 << "5"
                                   << "34,4,5,1,2";
    QTest::newRow("kVARh tariff") << 2 << "8420" << 0x03 << "5"
                                  << "4,3,50,0,2";
    QTest::newRow("VARh delivered") << 2 << "8460" << 0x05 << "5"
                                    << "3,40,50,0,6";
    QTest::newRow("GJ") << 0 << "04" << 0x08 << "5"
                        << "36,1,0.5,0,0";
    QTest::newRow("Mcal") << 4 << "04" << 0x0D << "5"
                          << "23,4,5,0,0";
    QTest::newRow("t") << 0 << "04" << 0x19 << "5"
                       << "14,6,5000,0,0";
    QTest::newRow("ft3") << 7 << "04" << 0x21 << "5"
                         << "82,44,0.5,0,0";
    QTest::newRow("gallon") << 7 << "04" << 0x23 << "5"
                            << "77,44,5,0,0";
    QTest::newRow("gal/min") << 7 << "04" << 0x24 << "5"
                             << "78,32,0.005,0,0";
    QTest::newRow("gal/h") << 7 << "04" << 0x26 << "5"
                           << "79,32,5,0,0";
    QTest::newRow("MW heat") << 4 << "04" << 0x29 << "5"
                             << "38,29,5,0,0";
    QTest::newRow("GJ/h") << 2 << "04" << 0x30 << "5"
                          << "48,9,0.5,0,0";
    QTest::newRow("flow temperature F") << 4 << "04" << 0x5B << "5"
                                        << "31,30,5,0,0";
    QTest::newRow("return temperature F") << 4 << "04" << 0x5C << "5"
                                          << "31,31,0.005,0,0";
    // A DIFE of 0x00 still counts as present: it gives pipe 1 and index 1, where a DIB without
    // DIFE gives 0 and 0.
    QTest::newRow("external temperature F") << 4 << "8400" << 0x67 << "5"
                                            << "31,17,5,1,1";
    QTest::newRow("limit F") << 4 << "04" << 0x71 << "5"
                             << "31,60,0.05,0,0";
    QTest::newRow("limit C pipe") << 4 << "8450" << 0x77 << "5"
                                  << "29,60,5,2,2";
    // The same DIFE 0x30 is read by device type: tariff 3 for electricity, but pipe 1 and index 3
    // + 1 = 4 for the heat meter in the next row.
    QTest::newRow("max power other tariff") << 2 << "8430" << 0x7B << "5"
                                            << "21,61,5,0,3";
    QTest::newRow("max power heat pipe") << 4 << "8430" << 0x7B << "5"
                                         << "21,61,5,1,4";
}

void TestValueInfo::extensionFB()
{
    QFETCH(int, type);
    QFETCH(QString, dib);
    QFETCH(int, vife);
    QFETCH(QString, value);
    QFETCH(QString, record);
    talvix::ValueRecord r;
    QString trace;
    // Starts as true so that the later check proves the decoder cleared the flag, rather than
    // finding it false already.
    bool toOther = true;
    QVERIFY(talvix::decodeVifeFB(value, QByteArray::fromHex(dib.toLatin1()), quint8(vife), testDevice(type), r, toOther,
                                 trace));
    QVERIFY(!toOther);
    QCOMPARE(describeRecord(r), record);

    // The unknown code 0x10 is tried in each row, whatever the device type. It reuses the record
    // and the trace, so the record must be compared before this call.
    QVERIFY(
        !talvix::decodeVifeFB(value, QByteArray::fromHex(dib.toLatin1()), 0x10, testDevice(type), r, toOther, trace));
    // The whole trace has to equal this one line, so leftover text from the successful call above
    // would also fail here.
    QCOMPARE(trace, QStringLiteral("   - Неизвестное значение VIFE: 0x10\n"));
}

// Many of these codes have no numeric unit, so the decoder writes a sentence with the value into
// the value field and sets `toOther`. The low two bits pick the time unit: 0x26 ends in binary 10
// for hours, 0x2F in 11 for days.
void TestValueInfo::extensionFD_data()
{
    QTest::addColumn<int>("vife");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<bool>("toOther");
    QTest::addColumn<QString>("record");

    QTest::newRow("access number") << 0x08 << "7" << true << true << "0,0,Access Number (transmission count): 7,0,0";
    QTest::newRow("storage interval") << 0x26 << "15" << true << true << "0,0,Storage interval hour(s): 15,0,0";
    QTest::newRow("readout duration") << 0x2F << "2" << true << true << "0,0,Duration since last readout day(s): 2,0,0";
    QTest::newRow("tariff duration") << 0x32 << "9" << true << true << "0,0,Duration of tariff 2 min to days: 9,0,0";
    QTest::newRow("cumulation duration") << 0x6A << "3" << true << true
                                         << "0,0,Duration since last cumulation month(s): 3,0,0";
    QTest::newRow("battery") << 0x6F << "1" << true << true << "0,0,Operating time battery year(s): 1,0,0";
    QTest::newRow("battery life") << 0xF4 << "300" << true << true << "0,0,Remaining battery life time (days): 300,0,0";
    // Firmware versions get two decimals whatever their length: "5" becomes 0.05 and "1234"
    // becomes 12.34.
    QTest::newRow("firmware version") << 0x0E << "5" << true << true << "0,49,0.05,0,0";
    QTest::newRow("firmware version long") << 0x0E << "1234" << true << true << "0,49,12.34,0,0";
    QTest::newRow("meter stops") << 0x75 << "3" << true << true << "0,55,3,0,0";
    // Voltage and current are real measurements, so `toOther` is false. 0x48 counts tenths of a
    // volt, 2300 giving 230.0, and 0x59 counts thousandths of an ampere, 1500 giving 1.500.
    QTest::newRow("voltage") << 0x48 << "2300" << true << false << "58,58,230.0,0,0";
    QTest::newRow("current") << 0x59 << "1500" << true << false << "59,59,1.500,0,0";
    // Unknown codes must leave the record at its defaults, clear `toOther` and return false.
    QTest::newRow("unknown 0x19") << 0x19 << "1" << false << false << "0,0,,0,0";
    QTest::newRow("unknown 0x71") << 0x71 << "1" << false << false << "0,0,,0,0";
}

void TestValueInfo::extensionFD()
{
    QFETCH(int, vife);
    QFETCH(QString, value);
    QFETCH(bool, recognised);
    QFETCH(bool, toOther);
    QFETCH(QString, record);
    talvix::ValueRecord r;
    QString trace;
    // Starts as the opposite of the expected flag, so the decoder has to assign it in every row,
    // including those it rejects.
    bool other = !toOther;
    QCOMPARE(talvix::decodeVifeFD(value, QByteArray(1, 0x04), quint8(vife), testDevice(0), r, other, trace),
             recognised);
    QCOMPARE(describeRecord(r), record);
    QCOMPARE(other, toOther);
    // The trace is empty exactly when the code is recognised: a rejected code must leave a message
    // and an accepted one must not.
    QCOMPARE(trace.isEmpty(), recognised);
}

// A unit of 0 marks a VIF that has no US replacement, so 0 cannot be used here as a real expected
// unit.
void TestValueInfo::usUnits_data()
{
    QTest::addColumn<int>("vif");
    QTest::addColumn<int>("unit");

    QTest::newRow("energy") << 0x03 << 83;
    QTest::newRow("volume") << 0x93 << 77;
    QTest::newRow("power") << 0x2B << 84;
    QTest::newRow("flow per minute") << 0x43 << 78;
    QTest::newRow("flow temperature") << 0x5A << 31;
    QTest::newRow("return temperature") << 0x5F << 31;
    QTest::newRow("difference") << 0x60 << 31;
    QTest::newRow("external kept") << 0x64 << 0;
    QTest::newRow("actuality") << 0x77 << 31;
    QTest::newRow("flow per hour kept") << 0x3B << 0;
}

void TestValueInfo::usUnits()
{
    QFETCH(int, vif);
    QFETCH(int, unit);
    talvix::ValueRecord r;
    // 99 is a marker that no row expects as a unit. If it survives, a VIF without replacement left
    // the record untouched.
    r.edId = 99;
    QCOMPARE(talvix::applyUsUnits(quint8(vif), r), unit != 0);
    QCOMPARE(int(r.edId), unit != 0 ? unit : 99);
}

// The low three bits minus 6 give the power of ten: 0x70 means -6, so "5" becomes "0.000005", and
// 0xF7, after its top bit is masked, means +1, so "5.5" becomes "55".
void TestValueInfo::correctionFactor_data()
{
    QTest::addColumn<int>("vife");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("factor");
    QTest::addColumn<QString>("result");

    QTest::newRow("10^-6") << 0x70 << "5" << true << "0.000005";
    QTest::newRow("10^0") << 0x76 << "5.5" << true << "5.5";
    QTest::newRow("10^1") << 0xF7 << "5.5" << true << "55";
    // The factor works on the characters of the value: exponent -2 places the point two characters
    // from the end, whatever the text is.
    QTest::newRow("nan is scaled like text") << 0x74 << "nan" << true << "n.an";
    QTest::newRow("not a factor") << 0x78 << "5" << false << "5";
}

void TestValueInfo::correctionFactor()
{
    QFETCH(int, vife);
    QFETCH(QString, value);
    QFETCH(bool, factor);
    QFETCH(QString, result);
    talvix::ValueRecord r;
    r.val = value;
    QCOMPARE(talvix::applyCorrectionFactor(quint8(vife), r), factor);
    QCOMPARE(r.val, result);
}

// Covers values and units that arrive as readable text. Device type still matters: m3 gets title 5
// for type 3 but 0 for type 4.
void TestValueInfo::plainTextUnit_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("record");

    // Surrounding spaces are trimmed from both value and unit, and a decimal comma is turned into
    // a point.
    QTest::newRow("energy") << 2 << " 12,5 "
                            << " kWh " << true << "2,2,12.5,0,0";
    // With an empty unit, the value is split at the spaces into number and unit. Two spaces in a
    // row count as one gap, but three parts, as in the next row, are refused.
    QTest::newRow("split value") << 2 << "12.5  KWh"
                                 << "" << true << "2,2,12.5,0,0";
    QTest::newRow("three parts") << 2 << "12.5 k Wh"
                                 << "" << false << "0,0,,0,0";
    // A 0x prefix is read as hexadecimal, and the record holds the decimal text: 0x10 becomes 16.
    QTest::newRow("hex integer") << 0 << "0x10"
                                 << "W" << true << "21,0,16,0,0";
    QTest::newRow("heat Gcal") << 4 << "1.5"
                               << "Gcal" << true << "9,4,1.5,0,0";
    // Gcal must match in exact case, while kWh, kcal and kJ/h are accepted in the other spellings
    // used in this table.
    QTest::newRow("GCAL case matters") << 4 << "1.5"
                                       << "GCAL" << false << "0,0,,0,0";
    QTest::newRow("kcal any case") << 12 << "1"
                                   << "KCal" << true << "8,4,1,0,0";
    QTest::newRow("water litres") << 22 << "7"
                                  << "l" << true << "11,5,7,0,0";
    QTest::newRow("gas m3") << 3 << "7"
                            << "m3" << true << "10,5,7,0,0";
    QTest::newRow("heat m3 no title") << 4 << "7"
                                      << "m3" << true << "10,0,7,0,0";
    QTest::newRow("celsius") << 4 << "21"
                             << "C" << true << "29,0,21,0,0";
    QTest::newRow("kJ/h") << 4 << "2"
                          << "KJ/h" << true << "46,0,2,0,0";
    // A failed parse, whether from the number or the unit, must leave the record at its defaults.
    // In the last row the number is valid, so this also shows that the value is not stored before
    // the unit is known.
    QTest::newRow("not a number") << 2 << "abc"
                                  << "kWh" << false << "0,0,,0,0";
    QTest::newRow("empty value") << 2 << ""
                                 << "kWh" << false << "0,0,,0,0";
    QTest::newRow("unknown unit") << 2 << "1"
                                  << "bar" << false << "0,0,,0,0";
}

void TestValueInfo::plainTextUnit()
{
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(QString, unit);
    QFETCH(bool, ok);
    QFETCH(QString, record);
    talvix::ValueRecord r;
    QCOMPARE(talvix::parsePlainTextUnit(quint8(type), value, unit, r), ok);
    QCOMPARE(describeRecord(r), record);
}

// Generates a main without an application object, so these tests must not rely on an event loop.
// The moc include that follows is needed because the Q_OBJECT class is defined in a source file,
// not in a header.
QTEST_APPLESS_MAIN(TestValueInfo)
#include "TestValueInfo.moc"
