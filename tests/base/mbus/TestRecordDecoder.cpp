/*
 * Feeds hand-written M-Bus records to the decoder and compares result codes, records, flags, trace
 * and reading time. Two forms of decodeDataRecords are involved: the entry, taking a QVector,
 * starts a new trace and adds derived totals and final checks, while the walk, taking a
 * QByteArray, only decodes the records and appends to the trace. Most cases are rows of one table
 * run by a single test. The remaining tests cover exact trace text, what happens to outputs that
 * already hold something, the device header and the search for a record.
 */
#include "RecordFixtures.h"
#include "mbus/RecordDecoder.h"

#include <QtTest>

namespace {

QByteArray bytesOf(const QString &hex)
{
    return QByteArray::fromHex(hex.toLatin1());
}

// The container type alone selects the overload: a QVector reaches the entry, a QByteArray the
// walk.
QVector<quint8> vectorOf(const QString &hex)
{
    const QByteArray bytes = bytesOf(hex);
    return QVector<quint8>(bytes.begin(), bytes.end());
}

// Time and trace start with recognisable content, so a test can tell whether a call replaced them
// or left them alone.
struct Outputs
{
    QDateTime time = QDateTime::currentDateTimeUtc();
    QVector<talvix::ValueRecord> values;
    QVector<talvix::ErrorFlagRecord> flags;
    QString trace = QStringLiteral("earlier text\n");
    QVector<talvix::ValueRecord> other;
};

} // namespace

class TestRecordDecoder : public QObject
{
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void firstTraceLine();
    void entryKeepsOutputsOnShortData();
    void walkKeepsTraceAndSkipsTotals();
    void recordsBeforeAnErrorStay();
    void heatTotalWithTwoPositiveValues();
    void devHeader_data();
    void devHeader();
    void indexOfValueRecord();
};

// A row names the device, the bytes and the outcome. Values are written as describeRecord prints
// them, an empty traceHas means the trace is not searched, and an empty time stands for the epoch.
void TestRecordDecoder::records_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("maker");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<bool>("walkOnly");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("other");
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QString>("traceHas");
    QTest::addColumn<QString>("time");

    const QString abc = QStringLiteral("ABC");
    const QStringList none;
    // Shortcut for the common case: maker ABC, version 1, decoded through the entry, no flags and
    // no reading time. Rows that need anything else call newRow directly.
    const auto row = [&](const char *name, int type, const QString &hex, int result, const QStringList &values,
                         const QStringList &other = QStringList(), const QString &traceHas = QString()) {
        QTest::newRow(name) << type << abc << 1 << hex << false << result << values << other << QStringList()
                            << traceHas << QString();
    };

    // Integers of each width, signed texts
    row("water volume", 7, "04 13 39 30 00 00", 0, {"10,44,12.345,0,0"}, none, "   Объем воды: 12.345 м³\n");
    // 39 30 00 00 is 0x3039 = 12345 with the low byte first, and VIF 13 counts litres, hence
    // 12.345 m³. The same bytes get a different second field depending on the device type: 44 for
    // type 7, 45 for 3, 28 for 4 and 5 for 0.
    row("gas volume", 3, "04 13 39 30 00 00", 0, {"10,45,12.345,0,0"});
    row("heat carrier volume", 4, "04 13 39 30 00 00", 0, {"10,28,12.345,0,0"});
    row("other volume", 0, "04 13 39 30 00 00", 0, {"10,5,12.345,0,0"});
    row("8-bit negative", 0, "01 22 80", 0, {"17,7,-128,0,0"});
    // Three bytes have no matching C++ type, so the sign has to be extended by hand. Without that
    // the value would be 16777215.
    row("24-bit all ones", 0, "03 22 FF FF FF", 0, {"17,7,-1,0,0"});
    row("32-bit minimum", 0, "04 22 00 00 00 80", 0, {"17,7,-2147483648,0,0"});
    row("48-bit all ones", 0, "06 22 FF FF FF FF FF FF", 0, {"17,7,-1,0,0"});
    // The bytes make 0x02540BE400. A decoder that goes through 32 bits would lose the upper part.
    row("48-bit above 32 bits", 0, "06 22 00 E4 0B 54 02 00", 0, {"17,7,10000000000,0,0"});
    row("64-bit", 0, "07 22 FE FF FF FF FF FF FF FF", 0, {"17,7,-2,0,0"});
    // 00 00 C0 3F is the float 1.5. Scaled to m³ it is written with six decimals, where an integer
    // would have given three.
    row("real keeps its decimals", 7, "05 13 00 00 C0 3F", 0, {"10,44,0.001500,0,0"});
    // BCD and variable length
    row("2-digit BCD then next record", 7, "09 13 45 01 22 05", 0, {"10,44,0.045,0,0", "17,7,5,0,0"});
    // An F in the highest digit is a minus sign: 34 F2 reads as F234, so -234. Any other letter
    // among the digits is an error, as two rows further on.
    row("4-digit BCD negative", 0, "0A 22 34 F2", 0, {"17,7,-234,0,0"});
    row("12-digit BCD", 0, "0E 22 12 90 78 56 34 12", 0, {"17,7,123456789012,0,0"});
    row("bad BCD digit", 0, "0A 22 3A 12", 232, none);
    // The length byte C2 announces positive BCD of 2 bytes, and 45 23 gives 2345. The value ends
    // exactly with the data, which must not count as running past the end.
    row("LVAR BCD at the last byte", 7, "0D 13 C2 45 23", 0, {"10,44,2.345,0,0"});
    // D2 is the negative counterpart of C2, so the sign comes from the length byte and not from a
    // digit.
    row("LVAR negative BCD", 0, "0D 22 D2 45 23", 0, {"17,7,-2345,0,0"});
    row("LVAR bad BCD", 0, "0D 22 C1 4B", 232, none);
    // A number of no digits is an error and not zero. The walk ends there, and the good record
    // behind it is not read.
    row("LVAR BCD of no bytes", 7, "0D 13 C0 01 22 05", 232, none);
    row("LVAR negative BCD of no bytes", 7, "0D 13 D0 01 22 05", 232, none);
    // Text arrives with its last character first, so 43 42 41 reads "ABC".
    row("LVAR text reversed", 0, "0D FD 0C 03 43 42 41", 0, none, {"0,0,Model/Version: ABC,0,0"});
    row("LVAR without value", 7, "0D 13 E0 01 22 05", 163, none);
    row("LVAR empty text", 7, "0D 13 00 01 22 05", 163, none);
    // The length byte promises 5 bytes and 2 follow. This is reported as short data, 165, and not
    // as a bad value.
    row("LVAR longer than data", 0, "0D 22 05 41 42", 165, none);
    // Structure of the walk
    row("end marker first", 7, "FF 01 02", 0, none);
    // FF in the place of a DIF ends the walk with success, and the bytes behind it are ignored.
    row("end marker after a record", 7, "04 13 39 30 00 00 FF 13 00", 0, {"10,44,12.345,0,0"});
    // After 0F the rest of the data belongs to the manufacturer. It is kept as one hex text in the
    // order received, unlike numbers, which are turned round.
    row("manufacturer data", 7, "01 22 05 0F 13 00 AB", 0, {"17,7,5,0,0"}, {"0,48,0x1300AB,0,0"},
        "   DIB: 0x0F\n   Данные производителя, байт: 3 0x1300AB\n");
    // 1F is handled like 0F, and the trace adds that more records follow in another frame. The
    // result is still 0.
    row("manufacturer data, more records follow", 7, "1F 13 00", 0, none, {"0,48,0x1300,0,0"},
        "   Прибор передаст ещё записи в следующем кадре.\n");
    // With no bytes left the trace notes a length of 0, but no empty record is added.
    row("manufacturer data DIF at the end", 7, "01 22 05 0F", 0, {"17,7,5,0,0"}, none,
        "   DIB: 0x0F\n   Данные производителя, байт: 0\n");
    row("special DIF 7F", 7, "7F 13 00", 163, none);
    // One byte fewer than in the row above gives 165 instead of 163, so the check for missing data
    // comes before the DIF is judged.
    row("special DIF 7F without data", 7, "01 22 05 7F 13", 165, {"17,7,5,0,0"});
    row("idle fillers only", 7, "2F 2F 2F 2F", 0, none);
    // 2F is a filler of one byte without VIF or value, so it is skipped alone and the next byte is
    // taken as a DIF again.
    row("idle fillers between and after records", 7, "2F 01 22 05 2F 2F 01 22 06 2F", 0, {"17,7,5,0,0", "17,7,6,0,0"});
    row("DIF at the end", 7, "01 22 05 04", 165, {"17,7,5,0,0"});
    // The DIF asks for 4 bytes and 2 are there. The trace line is begun before the value is read,
    // so it ends in an empty VAL.
    row("data cut short", 7, "04 13 39 30", 165, none, none, "  VAL: \n");
    // In the place of a DIFE, FF is no end marker. Its top bit announces another DIFE, which takes
    // 13; 00 becomes the VIF, and 3 bytes remain where 4 are needed.
    row("DIFE of FF", 7, "84 FF 13 00 00 00 00", 165, none);
    // VIF 00 is a valid code and not a missing one: 1 mWh is 0.000001 kWh.
    row("VIF of 00 is energy in mWh", 7, "04 00 01 00 00 00", 0, {"2,1,0.000001,0,0"});
    // An unknown VIFE doesn't stop the walk. Two records go to the other list: the VIB bytes in
    // hex and the raw value without a unit.
    row("VIFE of 00 is an unknown VIFE", 7, "04 93 00 01 00 00 00", 0, none, {"0,48,0x9300,0,0", "0,0,1,0,0"},
        "   - Неизвестное значение VIFE: 0x00\n");
    // Nine bytes of 80 and the closing 00 make ten DIFEs, the most that is accepted. The next row
    // adds one more and gets 179.
    row("ten DIFEs", 0, "84 80 80 80 80 80 80 80 80 80 00 13 01 00 00 00", 0, {"10,5,0.001,0,0"});
    row("eleven DIFEs", 0, "84 80 80 80 80 80 80 80 80 80 80 00 13 01 00 00 00", 179, none);
    // The closing 3D is the tenth VIFE, still within the limit, so the record is merely unknown.
    // An eleventh gives 180.
    row("ten VIFEs", 0, "01 93 80 80 80 80 80 80 80 80 80 3D 07", 0, none,
        {"0,48,0x93" + QString("80").repeated(9) + "3D,0,0", "0,0,7,0,0"}, "   - Неизвестное значение VIF: 0x93\n");
    row("eleven VIFEs", 0, "01 93 80 80 80 80 80 80 80 80 80 80 3D 07", 180, none);
    // Dates F, G and I
    QTest::newRow("date F") << 7 << abc << 1 << "04 6D 1E 2A 0F 33" << false << 0 << none << none << none
                            << "   Date and Time: 2024-03-15 10:30:00\n"
                            << "2024-03-15 10:30:00";
    // 1E is minute 30 and 0A hour 10. Day and year share 0F and 33: day 15, month 3, year bits 0
    // and 3, so 3 × 8 = 24. In the row above the hour byte 2A adds the hundred-year bit; without
    // it, 24 is still taken as 2024.
    QTest::newRow("date F without hundred-year bits") << 7 << abc << 1 << "04 6D 1E 0A 0F 33" << false << 0 << none
                                                      << none << none << "   Date and Time: 2024-03-15 10:30:00\n"
                                                      << "2024-03-15 10:30:00";
    // 6F holds day 15 and year bits 3, C3 month 3 and year bits 12, so 12 × 8 + 3 = 99. A
    // two-digit year this high belongs to the 1900s.
    QTest::newRow("date F of the last century") << 7 << abc << 1 << "04 6D 1E 0A 6F C3" << false << 0 << none << none
                                                << none << "   Date and Time: 1999-03-15 10:30:00\n"
                                                << "1999-03-15 10:30:00";
    // DIF 44 carries the storage bit. That date appears in the trace, but the reading time comes
    // from the current record after it.
    QTest::newRow("stored date is no reading time")
        << 7 << abc << 1 << "44 6D 1E 0A 0F 33 04 6D 00 0B 10 33" << false << 0 << none << none << none
        << "   Date and Time: 2024-03-15 10:30:00\n"
        << "2024-03-16 11:00:00";
    QTest::newRow("maximum date is no reading time")
        << 7 << abc << 1 << "14 6D 1E 0A 0F 33 02 6C 0F 33" << false << 0 << none << none << none
        << "   Date and Time: 2024-03-15 10:30:00\n"
        << "2024-03-15 00:00:00";
    // Storage can also be given in the DIFE: its low four bits continue the number above the bit
    // in the DIF, so 01 means storage 2. No current date follows, and the time stays at the epoch.
    QTest::newRow("date of storage by DIFE is no reading time")
        << 7 << abc << 1 << "84 01 6D 1E 0A 0F 33" << false << 0 << none << none << none
        << "   Date and Time: 2024-03-15 10:30:00\n"
        << QString();
    QTest::newRow("date G") << 7 << abc << 1 << "02 6C 0F 33" << false << 0 << none << none << none
                            << "   Date and Time: 2024-03-15 00:00:00\n"
                            << "2024-03-15 00:00:00";
    QTest::newRow("date I") << 7 << abc << 1 << "06 6D 05 1E 0A 0F 33 00" << false << 0 << none << none << none
                            << "   Date and Time: 2024-03-15 10:30:05\n"
                            << "2024-03-15 10:30:05";
    // 9E is minute 1E with the top bit set, which marks the time as invalid. The date is still
    // used, with the time of day at midnight.
    QTest::newRow("date I time invalid")
        << 7 << abc << 1 << "06 6D 05 9E 0A 0F 33 00" << false << 0 << none << none << none
        << "   Дата и время: установлен бит <Time Invalid>.\n   Date and Time: 2024-03-15 00:00:00\n"
        << "2024-03-15 00:00:00";
    // No date type has 3 bytes, so the length alone makes the record an error.
    row("date of 24 bits", 7, "03 6D 01 02 03", 158, none);
    // The low half of 3D is month 13. The trace shows the impossible date before the walk fails,
    // which helps to find the cause.
    row("date with month 13", 7, "02 6C 0F 3D", 158, none, none, "   Date and Time: 2024-13-15");
    // An unset (all zero) date of a stored or error-state record is dropped and the walk goes
    // on; the current reading's unset date still fails it.
    const QString droppedDate = QStringLiteral("   Неверная дата архивной записи пропущена.\n");
    // Meters send zeros for an archive slot not yet filled. Failing on it would lose the readings
    // behind it, such as the volume here.
    row("stored unset date", 7, "44 6D 00 00 00 00 04 13 39 30 00 00", 0, {"10,44,12.345,0,0"}, none, droppedDate);
    row("stored unset date by DIFE", 7, "82 01 6C 00 00 04 13 39 30 00 00", 0, {"10,44,12.345,0,0"}, none, droppedDate);
    row("error-state unset date", 7, "04 13 39 30 00 00 34 6D 00 00 00 00 01 22 05", 0,
        {"10,44,12.345,0,0", "17,7,5,0,0"}, none, droppedDate);
    row("maximum unset date of type I", 7, "16 6D 00 00 00 00 00 00 04 13 39 30 00 00", 0, {"10,44,12.345,0,0"}, none,
        droppedDate);
    // The same zeros in a current record do fail, yet the volume decoded before them is kept.
    row("current unset date", 7, "04 13 39 30 00 00 04 6D 00 00 00 00", 158, {"10,44,12.345,0,0"});
    // Error flags
    QTest::newRow("flags two bytes") << 7 << abc << 1 << "02 FD 17 01 02" << false << 0 << none << none
                                     << QStringList{"00000102,0,0"} << "   Flags: 0x00000102\n"
                                     << QString();
    // Flag bytes are taken in the order sent, so a leading 80 becomes 0x80000000. As an integer
    // with the low byte first it would be 128.
    QTest::newRow("flags high bit kept") << 7 << abc << 1 << "04 FD 17 80 00 00 00" << false << 0 << none << none
                                         << QStringList{"80000000,0,0"} << "   Flags: 0x80000000\n"
                                         << QString();
    QTest::newRow("flags unsigned 32-bit") << 7 << abc << 1 << "04 FD 17 01 02 03 80" << false << 0 << none << none
                                           << QStringList{"01020380,0,0"} << QString() << QString();
    // Unknown value information
    row("unknown VIFE", 7, "04 93 10 05 00 00 00", 0, none, {"0,48,0x9310,0,0", "0,0,5,0,0"},
        "   - Неизвестное значение VIFE: 0x10\n");
    // For an unknown primary VIF the trace names the VIF. For an unknown VIFE, as in the row
    // above, it names the VIFE.
    row("unknown primary VIF", 7, "01 7B 05", 0, none, {"0,48,0x7B,0,0", "0,0,5,0,0"},
        "   - Неизвестное значение VIF: 0x7B\n");
    // Single VIFs the walk handles itself
    row("fabrication number", 7, "0C 78 78 56 34 12", 0, none, none, "   Серийный номер: 12345678\n");
    row("fabrication number zero", 7, "0C 78 00 00 00 00", 0, none, none, "    - Неизвестное значение VIF:00000000\n");
    row("units for HCA", 7, "01 6E 05", 0, {"0,0,5,0,0"}, none, "   Value: 5\n");
    // For device type 25 the tariff bits of the DIFE, 20, give the channel number 2, which goes
    // into the prefix field.
    row("manufacturer specific channel", 25, "81 20 7F 05", 0, {"0,57,5,2,0"}, none,
        "   (Канал 2) Кол-во импульсов: 5\n");
    row("manufacturer specific without DIFE", 25, "01 7F 05", 0, {"0,57,5,0,0"}, none,
        "   (Канал 0) Кол-во импульсов: 5\n");
    // The record is decoded and traced in full before it is dropped, so the trace shows more than
    // the lists do.
    row("storage bit drops a reading", 7, "44 13 39 30 00 00", 0, none, none, "   Объем воды: 12.345 м³\n");
    // Only instantaneous values of storage 0 are current readings
    row("storage by DIFE drops a reading", 7, "84 01 13 39 30 00 00 04 13 01 00 00 00", 0, {"10,44,0.001,0,0"}, none,
        "   Объем воды: 12.345 м³\n");
    row("maximum drops a reading", 4, "14 2B 05 00 00 00", 0, none, none, "   Тепловая мощность: 5 Вт\n");
    row("minimum drops a reading", 4, "22 5B 12 00", 0, none);
    row("error-state value drops a reading", 7, "34 13 39 30 00 00", 0, none);
    // Extension VIFs take a separate way through the decoder, so the storage rule is checked for
    // them on its own.
    row("storage by DIFE drops an extension record", 2, "84 01 FB 01 0A 00 00 00", 0, none);
    // For type 26 the low DIFE bits do not mean storage. The record is kept, and DIFE 11 shows up
    // as 2 in the prefix field.
    row("storage by DIFE with a composite channel", 26, "84 11 13 01 00 00 00", 0, {"10,5,0.001,2,0"});
    // Records that describe the device are not readings, so the storage bit doesn't remove them.
    // D2 04 is 1234.
    row("stored descriptive record stays in the other list", 7, "44 FD 0A D2 04 00 00", 0, none,
        {"0,0,Manufacturer: 1234,0,0"});
    // Bits 4 and 5 of the DIFE hold the tariff, which becomes the postfix. 1A 04 is 1050 steps of
    // 10 Wh, so 10.50 kWh; the second record is the total the entry adds.
    row("tariff DIFE keeps a reading", 2, "84 10 04 1A 04 00 00", 0, {"2,2,10.50,0,1", "2,2,10.50,0,0"});
    // Hex digits in BCD: a value that is not the current reading is dropped and the walk goes on
    const QString droppedBcd = QStringLiteral("   Значение не в BCD формате пропущено.\n");
    // Hex digits are a common way to say "no value". Here the DIF marks the value as one taken in
    // an error state, so the bad digits are expected and the walk continues.
    row("hex digits in an error-state value", 7, "3C 13 AA AA AA AA 0C 13 45 23 01 00", 0, {"10,44,12.345,0,0"}, none,
        droppedBcd);
    row("hex digits in a maximum value", 7, "1A 5B FF AA 0A 13 01 00", 0, {"10,44,0.001,0,0"});
    row("unset minimum value", 4, "2B 2B FF FF FF 04 13 01 00 00 00", 0, {"10,28,0.001,0,0"}, none, droppedBcd);
    row("hex digits in a stored instantaneous value", 7, "4C 13 AA AA AA AA 04 13 01 00 00 00", 0, {"10,44,0.001,0,0"},
        none, droppedBcd);
    row("unset stored value by DIFE", 7, "8B 01 13 FF FF FF 04 13 01 00 00 00", 0, {"10,44,0.001,0,0"}, none,
        droppedBcd);
    // In a current reading the same digits are an error. The first volume stays, and the third
    // record is never reached.
    row("unset current value", 7, "04 13 01 00 00 00 0B 13 FF FF FF 04 13 02 00 00 00", 232, {"10,44,0.001,0,0"});
    // A tariff is still a current reading, so the DIFE does not excuse the bad digits the way a
    // storage number does.
    row("unset current tariff value", 2, "8B 10 04 FF FF FF", 232, none);
    // Plain-text units
    row("plain text unit", 2, "0D 7C 03 68 57 6B 05 30 35 2E 32 31", 0, {"2,2,12.50,0,0"});
    // The unit "kWh" is sent reversed after its length, and so is the value "12.50". A stored
    // record of this kind goes to the other list, unlike the plain readings above, which are
    // dropped.
    row("plain text archive", 2, "4D 7C 03 68 57 6B 05 30 35 2E 32 31", 0, none, {"2,2,12.50,0,0"},
        "   Электроэнергия: 12.50 кВт⋅час arhiv value\n");
    // A unit the decoder doesn't know is kept as text behind the value, with both id fields at 0.
    row("plain text unknown unit", 2, "0D 7C 03 7A 79 78 02 35 31", 0, {"0,0,15 xyz,0,0"});
    // VIFE 74 multiplies by 0.01. The text reads 5410, which becomes 54.10 and keeps the trailing
    // zero.
    row("plain text unknown unit with a factor", 7, "0D FC 03 48 52 25 74 04 30 31 34 35", 0, {"0,0,54.10 %RH,0,0"});
    row("plain text unknown unit with another VIFE", 7, "0D FC 03 48 52 25 22 02 30 31", 0, {"0,0,10 %RH,0,0"});
    row("plain text length beyond data", 2, "0D 7C 09 41 42", 165, none);
    // The factor also applies to a value that already has a decimal point: 12.50 becomes 0.1250,
    // with the point moved and no digit lost.
    row("plain text correction factor", 2, "0D FC 03 68 57 6B 74 05 30 35 2E 32 31", 0, {"2,2,0.1250,0,0"});
    // The letters spell "kcal" backwards, and VIFE 22 makes it a quantity per hour, so the record
    // is a power and not an energy. The next row uses 21, per minute, and gets a different unit
    // id.
    row("plain text heat power", 4, "0D FC 04 6C 61 63 6B 22 01 35", 0, {"44,29,5,0,0"});
    row("plain text per minute", 4, "0D FC 04 6C 61 63 6B 21 01 35", 0, {"55,29,5,0,0"});
    // Here an unknown VIFE leaves only the trace message. No record goes to either list, unlike
    // the unknown VIFE of an ordinary VIF.
    row("plain text unknown extension", 2, "0D FC 03 68 57 6B 7E 01 35", 0, none, none,
        "   - Неизвестное значение VIF: 0x7E\n");
    // Extensions
    row("US gallons", 7, "04 93 3D 39 30 00 00", 0, {"77,44,12.345,0,0"});
    row("US gallons stored", 7, "44 93 3D 39 30 00 00", 0, none, none, "   Объем воды: 12.345 ");
    // With an extension behind the unit, a stored value is dropped and does not reach the other
    // list as in "plain text archive".
    row("plain text extension stored", 2, "4D FC 03 68 57 6B 74 05 30 35 2E 32 31", 0, none);
    row("manufacturer text", 7, "04 FD 0A D2 04 00 00", 0, none, {"0,0,Manufacturer: 1234,0,0"});
    row("firmware version", 7, "01 FD 0E 7B", 0, none, {"0,49,1.23,0,0"});
    row("firmware id", 7, "04 FF 12 78 56 34 12", 0, none, {"0,50,0x12345678,0,0"});
    // The number is treated as unsigned, so the high bit yields F0000001 and no minus sign.
    row("firmware id high bit", 7, "04 FF 12 01 00 00 F0", 0, none, {"0,50,0xF0000001,0,0"});
    // C4 is read as signed: 196 - 256 = -60.
    row("signal level", 7, "01 FF 17 C4", 0, none, {"41,27,-60,0,0"});
    row("no-count period", 7, "02 FF 18 05 00", 0, {"17,38,5,0,0"});
    // E6 08 is 2278, in steps of 0.1 V.
    row("voltage", 2, "02 FD 48 E6 08", 0, {"58,58,227.8,0,0"});
    row("MWh", 0, "04 FB 01 0A 00 00 00", 0, {"34,1,10,0,0"});
    // After FB a 00 is a valid code, here steps of 0.1 MWh, so 10 gives 1.0. After an ordinary VIF
    // it was an unknown VIFE.
    row("VIFE of 00 after FB", 0, "04 FB 00 0A 00 00 00", 0, {"34,1,1.0,0,0"});
    // Derived totals of the entry
    row("electricity tariff total", 2, "84 10 04 1A 04 00 00 84 20 04 E9 07 00 00", 0,
        {"2,2,10.50,0,1", "2,2,20.25,0,2", "2,2,30.75,0,0"}, none,
        "   Сумма показаний по тарифам...\n   Электроэнергия: 30.75 кВт⋅час\n");
    // The record with postfix 0 already is the meter's total, so none is calculated. A second one
    // would give two totals for one reading.
    row("electricity with own total", 2, "04 04 1A 04 00 00 84 10 04 E9 07 00 00", 0,
        {"2,2,10.50,0,0", "2,2,20.25,0,1"});
    // The sum takes the unit of the first tariff: 10 MWh counts as 10000 kWh, and with 10.00 kWh
    // that makes 10010.00.
    row("electricity tariffs across units", 2, "84 10 04 E8 03 00 00 84 20 FB 01 0A 00 00 00", 0,
        {"2,2,10.00,0,1", "34,2,10,0,2", "2,2,10010.00,0,0"});
    row("heat pipe total", 4, "84 00 03 03 14 00 00 84 10 03 00 00 00 00", 0,
        {"2,4,5.123,1,1", "2,4,0.000,1,2", "2,4,5.123,1,0"}, none,
        "   Расчет тепловой энергии...\n   (1) Тепловая энергия: 5.123 кВт⋅час\n");
    // When no pipe has a positive value the total is still written, as 0.00 and not as a copy of
    // one of the zeros.
    row("heat pipes without heat", 4, "84 00 03 00 00 00 00 84 10 03 00 00 00 00", 0,
        {"2,4,0.000,1,1", "2,4,0.000,1,2", "2,4,0.00,1,0"});
    // The text "ab" goes through scaling as "0.ab" and fails only when the tariffs are added, with
    // 181. Both records remain, without a total.
    row("electricity tariff not a number", 2, "84 10 04 1A 04 00 00 8D 20 04 02 62 61", 181,
        {"2,2,10.50,0,1", "2,2,0.ab,0,2"});
    // DIFE 40 selects another subunit and so prefix 2. Pipes are combined within one prefix only,
    // and here each stands alone.
    row("heat pipes of two prefixes", 4, "84 00 03 03 14 00 00 84 40 03 00 00 00 00", 0,
        {"2,4,5.123,1,1", "2,4,0.000,2,1"});
    // Two positive values already rule out a total, yet the third is still checked and its error
    // reported.
    row("heat value not a number after two positive ones", 4,
        "84 00 03 03 14 00 00 84 10 03 01 00 00 00 8D 20 03 02 62 61", 181,
        {"2,4,5.123,1,1", "2,4,0.001,1,2", "2,4,0.0ab,1,3"});
    // A negative meter reading is refused with 166 but stays in the list. The next row shows that
    // the walk alone accepts it, so the check belongs to the entry.
    row("negative main value", 7, "04 13 FB FF FF FF", 166, {"10,44,-0.005,0,0"});
    QTest::newRow("negative main value, walk only")
        << 7 << abc << 1 << "04 13 FB FF FF FF" << true << 0 << QStringList{"10,44,-0.005,0,0"} << none << none
        << QString() << QString();
    // Makers' quirks
    QTest::newRow("own maker cuts energy") << 2 << "QVR" << 1 << "84 10 04 D2 04 00 00" << true << 0
                                           << QStringList{"2,2,12.3,0,1"} << none << none << QString() << QString();
    // Digits are cut and not rounded, so 20.25 becomes 20.2. The total adds the cut values, 10.5 +
    // 20.2 = 30.70, and not the exact ones.
    QTest::newRow("partner maker total") << 2 << "BTR" << 1 << "84 10 04 1A 04 00 00 84 20 04 E9 07 00 00" << false << 0
                                         << QStringList{"2,2,10.5,0,1", "2,2,20.2,0,2", "2,2,30.70,0,0"} << none << none
                                         << QString() << QString();
    // Maker, version and type together decide the unit. This maker's type 4 with version 0 is read
    // as 0.001 Gcal; the same bytes with version 1, or from type 12 in the last row, give 1000 kJ.
    QTest::newRow("own heat meter in Gcal") << 4 << "QVR" << 0 << "04 0E 01 00 00 00" << false << 0
                                            << QStringList{"9,4,0.001,0,0"} << none << none << QString() << QString();
    QTest::newRow("own heat meter with version in kJ")
        << 4 << "QVR" << 1 << "04 0E 01 00 00 00" << false << 0 << QStringList{"6,4,1000,0,0"} << none << none
        << QString() << QString();
    QTest::newRow("own heat meter of type 12 in kJ")
        << 12 << "BTR" << 0 << "04 0E 01 00 00 00" << false << 0 << QStringList{"6,4,1000,0,0"} << none << none
        << QString() << QString();
}

void TestRecordDecoder::records()
{
    QFETCH(int, type);
    QFETCH(QString, maker);
    QFETCH(int, version);
    QFETCH(QString, hex);
    QFETCH(bool, walkOnly);
    QFETCH(int, result);
    QFETCH(QStringList, values);
    QFETCH(QStringList, other);
    QFETCH(QStringList, flags);
    QFETCH(QString, traceHas);
    QFETCH(QString, time);

    Outputs out;
    const DevStruct dev = testDevice(type, maker, version);
    const int code =
        walkOnly ? talvix::decodeDataRecords(bytesOf(hex), dev, out.time, out.values, out.flags, out.trace, out.other)
                 : talvix::decodeDataRecords(vectorOf(hex), dev, out.time, out.values, out.flags, out.trace, out.other);
    QCOMPARE(code, result);
    QCOMPARE(describeRecords(out.values), values);
    QCOMPARE(describeRecords(out.other), other);
    QCOMPARE(describeFlags(out.flags), flags);
    if (!traceHas.isEmpty())
        QVERIFY2(out.trace.contains(traceHas), qPrintable(out.trace));
    // The entry discards the earlier text and the walk keeps it. A two-byte row through the entry
    // would fail here, because the entry returns before touching the trace; see
    // entryKeepsOutputsOnShortData.
    QCOMPARE(out.trace.startsWith(QLatin1String("earlier text")), walkOnly);
    const QDateTime expected = time.isEmpty() ? QDateTime::fromSecsSinceEpoch(0, Qt::UTC)
                                              : QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Comparing the ISO texts also covers the time spec, since a UTC time is printed with a "Z".
    // Comparing two QDateTime values would accept any spec for the same instant.
    QCOMPARE(out.time.toString(Qt::ISODate),
             QDateTime(expected.date(), expected.time(), Qt::UTC).toString(Qt::ISODate));

    if (walkOnly)
        return;
    // Without a trace the same records come out.
    Outputs quiet;
    QCOMPARE(talvix::decodeDataRecords(vectorOf(hex), dev, quiet.time, quiet.values, quiet.flags, quiet.other), result);
    QCOMPARE(describeRecords(quiet.values), values);
    QCOMPARE(describeRecords(quiet.other), other);
    QCOMPARE(describeFlags(quiet.flags), flags);
    // The first run already matched the expected time, so the two runs only have to agree with
    // each other.
    QCOMPARE(quiet.time, out.time);
}

void TestRecordDecoder::firstTraceLine()
{
    Outputs out;
    QCOMPARE(talvix::decodeDataRecords(vectorOf("04 13 39 30 00 00"), testDevice(7), out.time, out.values, out.flags,
                                       out.trace, out.other),
             0);
    // The whole trace is compared, so spacing and line breaks count. VAL is printed with the high
    // byte first, the reverse of the order on the wire.
    QCOMPARE(out.trace, QStringLiteral("   DIB: 0x04   VIB: 0x13   VAL: 0x00003039\n"
                                       "   Объем воды: 12.345 м³\n"));
}

// Two bytes can't hold a record, so the entry returns 165 before it resets anything. Callers find
// their old trace and time unchanged, which differs from errors met later in the walk.
void TestRecordDecoder::entryKeepsOutputsOnShortData()
{
    Outputs out;
    const QDateTime before = out.time;
    QCOMPARE(talvix::decodeDataRecords(vectorOf("04 13"), testDevice(7), out.time, out.values, out.flags, out.trace,
                                       out.other),
             165);
    QCOMPARE(out.trace, QStringLiteral("earlier text\n"));
    QCOMPARE(out.time, before);
}

// Splits the work of the entry into its steps: the walk yields the two tariffs alone, and
// addDerivedTotals, called separately, appends 10.50 + 20.25 = 30.75 behind them.
void TestRecordDecoder::walkKeepsTraceAndSkipsTotals()
{
    Outputs out;
    const QByteArray bytes = bytesOf("84 10 04 1A 04 00 00 84 20 04 E9 07 00 00");
    QCOMPARE(talvix::decodeDataRecords(bytes, testDevice(2), out.time, out.values, out.flags, out.trace, out.other), 0);
    QVERIFY(out.trace.startsWith(QLatin1String("earlier text\n   DIB: 0x84 0x10 ")));
    QCOMPARE(out.values.size(), 2);
    QCOMPARE(talvix::addDerivedTotals(testDevice(2), out.values, out.trace), 0);
    QCOMPARE(describeRecords(out.values).last(), QStringLiteral("2,2,30.75,0,0"));
}

// A flag record, a date and a good value stand before a BCD error. The code reports the failure,
// but what was decoded up to then stays in the outputs, so callers must not take an error to mean
// empty lists.
void TestRecordDecoder::recordsBeforeAnErrorStay()
{
    Outputs out;
    // Put in beforehand to show that values are appended. The entry replaces the trace but does
    // not clear this list.
    out.values.append(talvix::ValueRecord{10, 5, QStringLiteral("1"), 0, 0});
    const int code = talvix::decodeDataRecords(vectorOf("02 FD 17 01 02 04 6D 1E 2A 0F 33 01 22 05 0A 22 3A 12"),
                                               testDevice(7), out.time, out.values, out.flags, out.trace, out.other);
    QCOMPARE(code, 232);
    QCOMPARE(describeRecords(out.values), (QStringList{"10,5,1,0,0", "17,7,5,0,0"}));
    QCOMPARE(out.flags.size(), 1);
    QCOMPARE(out.time, QDateTime(QDate(2024, 3, 15), QTime(10, 30), Qt::UTC));
    QVERIFY(out.trace.endsWith(QLatin1String("   DIB: 0x0A   VIB: 0x22   VAL: 0x123A\n")));
}

// With two positive pipes, 5.123 and 0.001, the decoder can't tell which one is the heat, so it
// adds no total. This is no error, and only the heading of the calculation is left at the end of
// the trace.
void TestRecordDecoder::heatTotalWithTwoPositiveValues()
{
    Outputs out;
    const int code = talvix::decodeDataRecords(vectorOf("84 00 03 03 14 00 00 84 10 03 01 00 00 00"), testDevice(4),
                                               out.time, out.values, out.flags, out.trace, out.other);
    QCOMPARE(code, 0);
    QCOMPARE(out.values.size(), 2);
    QVERIFY2(out.trace.endsWith(QStringLiteral("   Расчет тепловой энергии...\n")), qPrintable(out.trace));
}

void TestRecordDecoder::devHeader_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("trace");

    // D2 46 is 0x46D2, three letters of five bits each: 17, 22 and 18, counted from A = 1, give
    // QVR.
    QTest::newRow("valid") << "D2 46 78 56 34 12 01 07" << 0
                           << "   wmbManId: 0x46D2 (QVR)\n   wmbIdentNum: 12345678\n"
                              "   wmbVer: 0x01\n   wmbDevType: 0x07 - Вода (счетчик)\n";
    // Zero bits decode to "@", the character before "A". Parsing stops at the maker, so the trace
    // has a single line.
    QTest::newRow("bad manufacturer") << "00 00 78 56 34 12 01 07" << 14 << "   wmbManId: 0x0000 (@@@)\n";
    // The low digit of 7A is no decimal digit. The number is traced first and then refused with
    // 15.
    QTest::newRow("identification not BCD")
        << "D2 46 7A 56 34 12 01 07" << 15 << "   wmbManId: 0x46D2 (QVR)\n   wmbIdentNum: 1234567A\n";
    // The length is tested before any field is read, and the trace comes back empty.
    QTest::newRow("short") << "D2 46 78 56 34 12 01" << 165 << "";
}

void TestRecordDecoder::devHeader()
{
    QFETCH(QString, hex);
    QFETCH(int, result);
    QFETCH(QString, trace);
    DevStruct dev;
    // The old text must be gone afterwards, even in the row that fails at once, because
    // parseDevHeader replaces the trace.
    QString text = QStringLiteral("old");
    QCOMPARE(talvix::parseDevHeader(bytesOf(hex), dev, text), result);
    QCOMPARE(text, trace);
    // Only a successful parse promises the fields, so they aren't examined after an error.
    if (result == 0) {
        QCOMPARE(dev.manId, quint16(0x46D2));
        QCOMPARE(dev.identNum, quint32(0x12345678));
        QCOMPARE(dev.ver, quint8(1));
        QCOMPARE(dev.devType, quint8(7));
    }
}

void TestRecordDecoder::indexOfValueRecord()
{
    const QVector<talvix::ValueRecord> records = {
        {2, 2, QStringLiteral("1"), 0, 1},
        {2, 2, QStringLiteral("2"), 0, 2},
        {2, 2, QStringLiteral("3"), 0, 2},
    };
    // The value takes no part in the search: "9" matches the records with postfix 2, and the first
    // of the two is returned.
    QCOMPARE(talvix::indexOfValueRecord(records, {2, 2, QStringLiteral("9"), 0, 2}), 1);
    QCOMPARE(talvix::indexOfValueRecord(records, {2, 2, QString(), 0, 1}), 0);
    // A different first field, or a different prefix as in the next line, is enough for no match,
    // even though the value is the same.
    QCOMPARE(talvix::indexOfValueRecord(records, {34, 2, QStringLiteral("1"), 0, 1}), -1);
    QCOMPARE(talvix::indexOfValueRecord(records, {2, 2, QStringLiteral("1"), 1, 1}), -1);
}

// No application object is created, so tests added here can't rely on an event loop or on timers.
QTEST_APPLESS_MAIN(TestRecordDecoder)
#include "TestRecordDecoder.moc"
