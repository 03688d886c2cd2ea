/*
 * Checks the wireless M-Bus frame code from its parts up to the whole path: CRC and length
 * arithmetic first, then assembly, building, parsing and record splitting. Most tests get their
 * input from buildFrame through the build helper, then damage, cut or join the bytes before
 * passing them to FrameAssembler or parseFrame. Feed plays the receiving side, pushing a stream in
 * byte by byte and collecting frames and log lines. The round trip test joins all the stages, so
 * records go through builder, assembler and parser and must come back equal. Fixed offsets in the
 * tests follow one layout: a first block of 10 bytes plus CRC, then blocks of up to 16 bytes plus
 * CRC.
 */
#include "wmbus/Frame.h"
#include "wmbus/FrameAssembler.h"
#include "wmbus/FrameBuilder.h"
#include "wmbus/FrameParser.h"

#include <QtTest>

namespace {

// Takes hex text, while the QByteArray overload below copies raw bytes. Passing a QByteArray that
// holds hex digits would therefore give the digits' character codes, not the decoded values.
QVector<quint8> bytes(const char* hex)
{
    const QByteArray raw = QByteArray::fromHex(hex);
    // The range constructor copies the bytes, so the result does not depend on raw, which goes
    // away on return.
    return QVector<quint8>(reinterpret_cast<const quint8*>(raw.constData()),
                           reinterpret_cast<const quint8*>(raw.constData()) + raw.size());
}

QVector<quint8> bytes(const QByteArray& raw)
{
    return QVector<quint8>(reinterpret_cast<const quint8*>(raw.constData()),
                           reinterpret_cast<const quint8*>(raw.constData()) + raw.size());
}

// The three arguments are hex text for the DIB, the VIB and the data. For a variable-length record
// the LVAR byte belongs to data.
DataStruct record(const char* dib, const char* vib, const char* data)
{
    return DataStruct{bytes(dib), bytes(vib), bytes(data)};
}

// The identity a driver in direct mode sends with.
DevStruct directIdentity()
{
    // The order is ident, manufacturer, version, type. In a frame the numbers go low byte first,
    // so this identity becomes C2 56 00 00 88 88 02 36, manufacturer ahead of ident.
    return DevStruct{0x88880000u, 0x56C2, 0x02, 0x36};
}

// A header of 0 stands for C field 44 with the CI field of the header kind.
QByteArray build(const DataVector& records, bool longHeader = false, quint16 config = 0, quint32 header = 0)
{
    // The header packs four bytes from the low end up: C field, CI field, access number, status.
    // 0x99885B53 means C 53, CI 5B, access number 88 and status 99.
    if (header == 0)
        header = longHeader ? 0x00007244 : 0x00007A44;
    wmbus::FrameRequest request;
    request.own = directIdentity();
    request.header = header;
    request.config = config;
    request.longHeader = longHeader;
    request.slaveIdent = 0x12345678;
    // Manufacturer sits in the low 16 bits, version above it and type on top: 0x07031234 is
    // manufacturer 1234, version 03, type 07.
    request.slaveManVerType = 0x07031234;
    QByteArray frame;
    QString error;
    // QVERIFY returns without a value on failure, so it cannot be used in a function that returns
    // a frame. qFatal ends the whole run instead, since no test can go on without its input.
    if (!wmbus::buildFrame(request, records, frame, error))
        qFatal("frame not built: %s", qPrintable(error));
    return frame;
}

// A record whose data is count bytes, coded with a variable-length LVAR.
DataStruct sized(int count)
{
    DataStruct r{{0x0D}, {0x7C}, {}};
    // LVAR counts the bytes after itself, so count includes it and must be at least 1: sized(9) is
    // LVAR 08 plus 8 bytes. With the DIB and VIB bytes the record adds count + 2 bytes to the
    // frame.
    r.data.append(quint8(count - 1));
    // Varying values make lost, repeated or swapped bytes show up in a comparison, which equal
    // filler bytes would hide.
    for (int i = 1; i < count; ++i)
        r.data.append(quint8(i * 7));
    return r;
}

// A variable-length record of count bytes, all zero after the LVAR byte.
DataStruct zeros(int count)
{
    DataStruct r{{0x0D}, {0x13}, QVector<quint8>(count, 0)};
    // This writes to the first element, so count must not be 0.
    r.data[0] = quint8(count - 1);
    return r;
}

QString hex4(int value)
{
    // Four upper-case digits with leading zeros, the form in which the assembler's log prints a
    // CRC.
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// Feeds a stream to an assembler the way the driver does and collects the frames.
struct Feed
{
    QList<QVector<quint8>> frames;
    QStringList log;

    explicit Feed(const QByteArray& stream, bool withLog = true)
    {
        wmbus::FrameAssembler assembler;
        // The sink writes into this object's log. The assembler is local to the constructor, so
        // the captured pointer is not used after construction ends.
        if (withLog)
            assembler.setLogSink([this](const QString& line) { log.append(line); });
        for (char c : stream) {
            // addByte returns true on the byte that completes a frame. The frame has to be copied
            // out before clear, and clear has to come before the next byte so that back-to-back
            // frames start afresh.
            if (assembler.addByte(quint8(c))) {
                frames.append(assembler.frame());
                assembler.clear();
            }
        }
    }
};

} // namespace

// QtTest runs each private slot as a test and pairs it by name with the slot ending in _data,
// which supplies its rows. Renaming one of a pair without the other breaks that link, and QFETCH
// then finds no columns.
class FrameTest : public QObject
{
    Q_OBJECT

private slots:
    void crcRange_data();
    void crcRange();
    void lengths_data();
    void lengths();
    void assembly_data();
    void assembly();
    void assemblyLog();
    void badBlocksAreLogged_data();
    void badBlocksAreLogged();
    void builtRequestBytes();
    void buildEmpty_data();
    void buildEmpty();
    void buildErrors_data();
    void buildErrors();
    void configByteOrder();
    void parseHeaders();
    void parseRejects_data();
    void parseRejects();
    void split_data();
    void split();
    void roundTrip_data();
    void roundTrip();
};

void FrameTest::crcRange_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("crc");

    const QByteArray digits("123456789");
    // A count of 0 means up to the end of the data, and a count that reaches too far is clipped to
    // it, so 0, 9 and 50 all cover the same nine digits.
    QTest::newRow("check value, to the end") << digits << 0 << 0 << 0xC2B7;
    QTest::newRow("check value, exact count") << digits << 0 << 9 << 0xC2B7;
    QTest::newRow("end clipped") << digits << 0 << 50 << 0xC2B7;
    QTest::newRow("inner range") << QByteArray("xx123456789yy") << 2 << 9 << 0xC2B7;
    // The error value -1 lies outside the 16-bit range and so cannot be mistaken for a CRC. Start
    // 9 is already past the end, because the last digit has index 8.
    QTest::newRow("start past the end") << digits << 9 << 0 << -1;
    QTest::newRow("empty data") << QByteArray() << 0 << 0 << -1;
    QTest::newRow("negative start") << digits << -1 << 3 << -1;
}

void FrameTest::crcRange()
{
    QFETCH(QByteArray, data);
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(int, crc);
    QCOMPARE(talvix::crc16En13757(data, start, count), crc);
    QCOMPARE(talvix::crc16En13757(bytes(data), start, count), crc);
    // The pointer overload has no start argument and cannot know where the data ends, so it is
    // checked only for rows from index 0, with the count resolved here: both 0 and 50 become 9.
    if (crc >= 0 && start == 0) {
        const int length = qMin(count == 0 ? data.size() : count, data.size());
        QCOMPARE(talvix::crc16En13757(reinterpret_cast<const quint8*>(data.constData()), length), crc);
    }
}

void FrameTest::lengths_data()
{
    QTest::addColumn<int>("lField");
    QTest::addColumn<int>("packet");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("lastBlock");

    // L counts neither itself nor the CRCs. L = 14 gives 15 bytes, split 10 + 5 into 2 blocks, and
    // with 2 CRC bytes per block the packet is 15 + 4 = 19.
    QTest::newRow("shortest frame") << 14 << 19 << 2 << 5;
    // A last block length of 0 means a full block: 26 bytes split 10 + 16. One more byte opens a
    // third block, which adds its own CRC, so the packet grows by 3, from 30 to 33.
    QTest::newRow("full last block") << 25 << 30 << 2 << 0;
    QTest::newRow("one byte in third block") << 26 << 33 << 3 << 1;
    // 256 bytes are 10 + 15 * 16 + 6, which makes 17 blocks and 256 + 34 = 290 bytes.
    QTest::newRow("largest") << 255 << 290 << 17 << 6;
    // When L does not fill the first block, the last block length goes negative, as L - 9: 8 gives
    // -1 and 0 gives -9. The block count stays at 1.
    QTest::newRow("below the first block") << 8 << 11 << 1 << -1;
    QTest::newRow("zero") << 0 << 3 << 1 << -9;
}

void FrameTest::lengths()
{
    QFETCH(int, lField);
    QTEST(talvix::wmbusPacketLength(quint8(lField)), "packet");
    QTEST(talvix::wmbusBlockCount(quint8(lField)), "blocks");
    QTEST(talvix::wmbusLastBlockLength(quint8(lField)), "lastBlock");
}

void FrameTest::assembly_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QList<QByteArray>>("frames");

    const QByteArray shortest = build({});
    // An empty short-header frame has 15 bytes without CRCs. The record adds 2 + 9 = 11, which
    // makes 26, exactly 10 + 16.
    const QByteArray full = build({sized(9)});               // L = 25: the last block is full
    const QByteArray large = build({sized(100), sized(60)}); // many inner blocks
    QCOMPARE(shortest.size(), 19);
    QCOMPARE(full.size(), 30);

    QByteArray badFirst = shortest;
    // Byte 10 is the high byte of the first block's CRC. The data stays intact, so the CRC check
    // alone has to reject the frame.
    badFirst[10] = char(badFirst[10] ^ 0x01);
    // Zero blocks with a zeroed CRC leave nothing that could start a frame after the bad
    // block, so the next frame is found by sliding over the remaining bytes.
    QByteArray badInner = build({zeros(48)});
    // 15 + 2 + 48 = 65 bytes split into 10 + 16 + 16 + 16 + 7, and five CRCs make 75. The third
    // block is bytes 30 to 47 with its CRC at 46 and 47; the last block has its CRC at 73 and 74.
    QCOMPARE(badInner.size(), 75);
    badInner[46] = 0;
    badInner[47] = 0;
    QByteArray badLast = build({zeros(48)});
    badLast[73] = 0;
    badLast[74] = 0;

    // A frame that begins inside a damaged block is found from the bytes the block leaves.
    const QByteArray inFirst = QByteArray::fromHex("0E00000000") + shortest;
    // Makes sure the false block's CRC really is wrong. If it matched by chance, the row would no
    // longer test recovery.
    QVERIFY(talvix::crc16En13757(inFirst, 0, 10) != ((quint8(inFirst[10]) << 8) | quint8(inFirst[11])));
    // The 12 bytes kept are a valid first block that announces more blocks. The next 18 of the 19
    // bytes of the short frame are then taken as an inner block, and the frame has to be recovered
    // from them once the CRC fails.
    const QByteArray inInner = build({sized(40)}).left(12) + shortest;
    QVERIFY(talvix::crc16En13757(inInner, 12, 16) != ((quint8(inInner[28]) << 8) | quint8(inInner[29])));

    QTest::newRow("shortest frame") << shortest << QList<QByteArray>{shortest};
    QTest::newRow("full last block") << full << QList<QByteArray>{full};
    QTest::newRow("inner blocks") << large << QList<QByteArray>{large};
    QTest::newRow("back to back") << shortest + full + large << QList<QByteArray>{shortest, full, large};
    // All four bytes are below 0E, the L of the shortest frame, so none of them can start one.
    QTest::newRow("small bytes before a frame are dropped")
        << QByteArray::fromHex("00010D0C") + full << QList<QByteArray>{full};
    QTest::newRow("cut frame is never delivered") << large.left(large.size() - 1) << QList<QByteArray>{};
    QTest::newRow("bad first block, then a good frame") << badFirst + full << QList<QByteArray>{full};
    QTest::newRow("bad inner block, then a good frame") << badInner + full << QList<QByteArray>{full};
    QTest::newRow("bad last block, then a good frame") << badLast + shortest << QList<QByteArray>{shortest};
    QTest::newRow("frame inside a bad first block") << inFirst << QList<QByteArray>{shortest};
    QTest::newRow("frame inside a bad inner block") << inInner << QList<QByteArray>{shortest};
}

void FrameTest::assembly()
{
    QFETCH(QByteArray, stream);
    QFETCH(QList<QByteArray>, frames);
    const Feed feed(stream);
    // The sizes are compared first because a failed QCOMPARE leaves the function, which keeps
    // at(i) in range below.
    QCOMPARE(feed.frames.size(), frames.size());
    for (int i = 0; i < frames.size(); ++i)
        QCOMPARE(feed.frames.at(i), bytes(frames.at(i)));
    // Logging must not change what is assembled.
    QCOMPARE(Feed(stream, false).frames, feed.frames);
}

void FrameTest::assemblyLog()
{
    // Access number 08 and status 12 are set through the header. The 08 shows that the log pads
    // single digits with a zero.
    const QByteArray frame = build({sized(9)}, false, 0, 0x12087A44);
    const Feed feed(frame);
    QCOMPARE(feed.frames.size(), 1);
    // One line per block: 26 bytes make a first block and a full last one. The CRC bytes appear in
    // the dump but not in the stated length, so 18 bytes are printed as 16 + CRC.
    QCOMPARE(feed.log.size(), 2);
    QString first = QStringLiteral("Получено байт: 10 + CRC - корректный блок 0: [");
    for (int i = 0; i < 12; ++i)
        first += QStringLiteral(" %1").arg(quint8(frame[i]), 2, 16, QLatin1Char('0')).toUpper();
    first += QStringLiteral(" ] Полная длина пакета в байтах: 30");
    QCOMPARE(feed.log.at(0), first);
    QString last = QStringLiteral("Получен последний блок: [");
    for (int i = 12; i < 30; ++i)
        last += QStringLiteral(" %1").arg(quint8(frame[i]), 2, 16, QLatin1Char('0')).toUpper();
    last += QStringLiteral(" ] Длина последнего блока: 16 + CRC");
    QCOMPARE(feed.log.at(1), last);

    // 57 bytes split into 10 + 16 + 16 + 15, so of the four lines the second and third are for
    // inner blocks and the fourth is for a last block of 15.
    const Feed inner(build({sized(40)}));
    QCOMPARE(inner.frames.size(), 1);
    QCOMPARE(inner.log.size(), 4);
    QVERIFY(inner.log.at(1).startsWith(QStringLiteral("Получен очередной блок: [ ")));
    QVERIFY(inner.log.at(1).endsWith(QStringLiteral(" ] Длина блока: 16 + CRC")));
    QVERIFY(inner.log.at(3).endsWith(QStringLiteral(" ] Длина последнего блока: 15 + CRC")));
}

void FrameTest::badBlocksAreLogged_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("prefix");

    // The positions are the low CRC bytes of the three blocks in a 34-byte frame: the CRCs are at
    // 10 and 11, 28 and 29, 32 and 33. A mismatch in the first block is not logged.
    QTest::newRow("first block: silent") << 11 << QString();
    QTest::newRow("inner block") << 29 << QStringLiteral("Неверная контрольная сумма блока. CRC=0x");
    QTest::newRow("last block") << 33 << QStringLiteral("Неверная контрольная сумма последнего блока. CRC=0x");
}

void FrameTest::badBlocksAreLogged()
{
    QFETCH(int, position);
    QFETCH(QString, prefix);
    QByteArray frame = build({record("02", "FF10", "FFFF")}, true);
    QCOMPARE(frame.size(), 34);
    const QByteArray good = frame;
    // Inverting every bit guarantees a different CRC and leaves the high byte at position - 1 as
    // it was.
    frame[position] = char(frame[position] ^ 0xFF);
    const Feed feed(frame);
    QVERIFY(feed.frames.isEmpty());
    const QStringList bad = feed.log.filter(QStringLiteral("Неверная"));
    if (prefix.isEmpty()) {
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join('\n')));
        return;
    }
    QCOMPARE(bad.size(), 1);
    QVERIFY2(bad.first().startsWith(prefix), qPrintable(bad.first()));
    // The message names the received CRC first, then the computed one. Since the data was not
    // touched, the computed value equals the CRC in the undamaged frame.
    const int received = (quint8(frame[position - 1]) << 8) | quint8(frame[position]);
    const int computed = (quint8(good[position - 1]) << 8) | quint8(good[position]);
    QCOMPARE(bad.first(), prefix + hex4(received) + QStringLiteral(", ожидается 0x") + hex4(computed));
}

void FrameTest::builtRequestBytes()
{
    const QByteArray frame = build({record("02", "FF10", "FFFF")}, true, 0, 0x00005B53);
    // Spells out the layout: L = 1B for 27 bytes after it, numbers low byte first, and the record
    // split after its VIB because the second block is full there. The FFFF pairs at 10, 28 and 32
    // hold places for the CRCs; the pair at 30 is the record's data.
    QByteArray expected = QByteArray::fromHex("1B53C256000088880236"
                                              "FFFF"
                                              "5B78563412341203070000000002FF10"
                                              "FFFF"
                                              "FFFF"
                                              "FFFF");
    const int crc0 = talvix::crc16En13757(expected, 0, 10);
    // The CRC goes high byte first, unlike the other multi-byte fields of this frame.
    expected[10] = char(crc0 >> 8);
    expected[11] = char(crc0);
    const int crc1 = talvix::crc16En13757(expected, 12, 16);
    expected[28] = char(crc1 >> 8);
    expected[29] = char(crc1);
    const int crc2 = talvix::crc16En13757(expected, 30, 2);
    expected[32] = char(crc2 >> 8);
    expected[33] = char(crc2);
    QCOMPARE(frame.toHex(' '), expected.toHex(' '));
}

void FrameTest::buildEmpty_data()
{
    QTest::addColumn<bool>("longHeader");
    QTest::addColumn<int>("size");
    // Without records there are 15 bytes with the short header and 23 with the long one. Both need
    // two blocks, so 4 CRC bytes bring them to 19 and 27.
    QTest::newRow("short header") << false << 19;
    QTest::newRow("long header") << true << 27;
}

void FrameTest::buildEmpty()
{
    QFETCH(bool, longHeader);
    QFETCH(int, size);
    const QByteArray frame = build({}, longHeader);
    QCOMPARE(frame.size(), size);
    QCOMPARE(talvix::wmbusPacketLength(quint8(frame[0])), size);
    QCOMPARE(Feed(frame).frames.size(), 1);
}

void FrameTest::buildErrors_data()
{
    QTest::addColumn<DataVector>("records");
    QTest::addColumn<QString>("error");

    const DataStruct ok = record("02", "FF10", "FFFF");
    // The number in the message is the record's index counted from 0, so a fault in the second
    // record reports 1.
    QTest::newRow("DIB of 12 bytes") << DataVector{record("828282828282828282828202", "10", "00")}
                                     << QStringLiteral("Размер 0 блока DIB больше 11.");
    QTest::newRow("VIB of 12 bytes in the second record")
        << DataVector{ok, record("01", "FFFFFFFFFFFFFFFFFFFFFF10", "00")}
        << QStringLiteral("Размер 1 блока VIB больше 11.");
    // L is 14 for the empty short-header frame, plus 202 and 40 for the records: 256, one too many
    // for a single byte. With 37 in place of 38 it is exactly 255.
    QTest::newRow("L above 255") << DataVector{sized(200), sized(38)}
                                 << QStringLiteral("Размер данных превышает допустимый для WMBus.");
}

void FrameTest::buildErrors()
{
    QFETCH(DataVector, records);
    QFETCH(QString, error);
    wmbus::FrameRequest request;
    QByteArray frame;
    QString text;
    QVERIFY(!wmbus::buildFrame(request, records, frame, text));
    QCOMPARE(text, error);
    // The largest frame that fits still builds: L = 255.
    QVERIFY(wmbus::buildFrame(request, {sized(200), sized(37)}, frame, text));
    QCOMPARE(quint8(frame[0]), quint8(255));
    QCOMPARE(frame.size(), 290);
}

void FrameTest::configByteOrder()
{
    // Sent low byte first, read high byte first: both orders are what the concentrators use.
    const QByteArray sent = build({}, false, 0x0510);
    // In a short-header frame CI is byte 12, followed by access number, status and the two config
    // bytes at 15 and 16.
    QCOMPARE(quint8(sent[15]), quint8(0x10));
    QCOMPARE(quint8(sent[16]), quint8(0x05));
    // The builder sends 0x1005 as 05 10, which the parser reads as 0x0510. A config value
    // therefore comes back with its bytes swapped, and a test that builds and parses must expect
    // this.
    const QByteArray line = build({}, false, 0x1005);
    wmbus::ParsedFrame parsed;
    QCOMPARE(wmbus::parseFrame(bytes(line), parsed), wmbus::ParseResult::Parsed);
    QCOMPARE(parsed.fields.config, quint16(0x0510));
}

void FrameTest::parseHeaders()
{
    const QByteArray frame =
        build({record("02", "FF10", "FFFF"), record("04", "13", "01020304")}, true, 0x2211, 0x99885B53);
    wmbus::ParsedFrame parsed;
    QCOMPARE(wmbus::parseFrame(bytes(frame), parsed), wmbus::ParseResult::Parsed);
    QCOMPARE(parsed.fields.cField, quint8(0x53));
    QCOMPARE(parsed.fields.ciField, quint8(0x5B));
    QCOMPARE(parsed.fields.accessNum, quint8(0x88));
    QCOMPARE(parsed.fields.status, quint8(0x99));
    QCOMPARE(parsed.fields.config, quint16(0x1122));
    QCOMPARE(parsed.devMain, directIdentity());
    QVERIFY(parsed.devSlaveExists);
    QCOMPARE(parsed.devSlave, (DevStruct{0x12345678, 0x1234, 0x03, 0x07}));
    QCOMPARE(parsed.dataBytes, bytes("02FF10FFFF041301020304"));
    QVERIFY(parsed.ok);
    QCOMPARE(parsed.records.size(), 2);
    QCOMPARE(parsed.records.at(1), record("04", "13", "01020304"));

    // The same ParsedFrame is used again on purpose: the slave and data left from the long-header
    // frame must be reset by the second call.
    QCOMPARE(wmbus::parseFrame(bytes(build({}, false)), parsed), wmbus::ParseResult::Parsed);
    QVERIFY(!parsed.devSlaveExists);
    QCOMPARE(parsed.devSlave, DevStruct());
    QVERIFY(parsed.dataBytes.isEmpty());
    // A frame without records counts as a successful parse, not as an error.
    QVERIFY(parsed.ok);
}

void FrameTest::parseRejects_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("result");

    QByteArray unknown = build({});
    // Only the CI byte changes and the block's CRC is left as it was, yet the result has to name
    // the CI problem.
    unknown[12] = char(0x51);
    QByteArray shortLong = build({});
    // CI 72 announces a long header, which needs at least 27 bytes, but the frame has just 19.
    shortLong[12] = char(0x72);
    QTest::newRow("unknown CI") << unknown << int(wmbus::ParseResult::UnknownType);
    QTest::newRow("long CI in a short frame") << shortLong << int(wmbus::ParseResult::BadLength);
    // The first case is one byte short of the smallest short-header frame. The next one ends after
    // the first block, so there is no byte 12 to read a CI from.
    QTest::newRow("short CI, 18 bytes") << build({}).left(18) << int(wmbus::ParseResult::BadLength);
    QTest::newRow("no CI at all") << build({}).left(12) << int(wmbus::ParseResult::BadLength);
}

void FrameTest::parseRejects()
{
    QFETCH(QByteArray, frame);
    wmbus::ParsedFrame parsed;
    QTEST(int(wmbus::parseFrame(bytes(frame), parsed)), "result");
}

void FrameTest::split_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("error");

    QTest::newRow("two records") << QByteArray::fromHex("02FF10FFFF0413AABBCCDD") << 2 << QString();
    // A set high bit means another byte follows: 84 40 is the DIB and FD 17 the VIB. The low digit
    // 4 of the first byte asks for four data bytes.
    QTest::newRow("extended DIB and VIB") << QByteArray::fromHex("8440FD1701020304") << 1 << QString();
    QTest::newRow("DIB cut, 1 byte") << QByteArray::fromHex("84") << 0
                                     << QStringLiteral("Неожиданный обрыв блока DIB.");
    QTest::newRow("DIB cut, 3 bytes") << QByteArray::fromHex("848080") << 0
                                      << QStringLiteral("Неожиданный обрыв блока DIB.");
    QTest::newRow("DIB complete at the end")
        << QByteArray::fromHex("02FF10FFFF8440") << 1 << QStringLiteral("Отсутствует VIB.");
    // Eleven bytes 81 and a closing 01 make 12. The row after it has one 81 less and is accepted,
    // which fixes the limit at 11 inclusive.
    QTest::newRow("DIB of 12 bytes") << QByteArray::fromHex("8181818181818181818181011300") << 0
                                     << QStringLiteral("Длина DIB больше 11.");
    QTest::newRow("DIB of 11 bytes") << QByteArray::fromHex("818181818181818181810113AA") << 1 << QString();
    QTest::newRow("VIB cut") << QByteArray::fromHex("02FD") << 0 << QStringLiteral("Неожиданный обрыв блока VIB.");
    QTest::newRow("no data") << QByteArray::fromHex("0213") << 0 << QStringLiteral("Отсутствует блок данных.");
    QTest::newRow("VIB of 12 bytes") << QByteArray::fromHex("01FFFFFFFFFFFFFFFFFFFFFF1000") << 0
                                     << QStringLiteral("Длина VIB больше 11.");
    // The first record, 01 13 05, is complete and stays in the list. The next DIB, 00, is refused
    // as an unknown type, so records found before an error are kept.
    QTest::newRow("unknown coding after a record")
        << QByteArray::fromHex("011305001300") << 1 << QStringLiteral("Неизвестный тип данных.");
    QTest::newRow("data cut") << QByteArray::fromHex("0413AABB") << 0
                              << QStringLiteral("Неожиданный обрыв блока данных.");
    QTest::newRow("LVAR text") << QByteArray::fromHex("0D7C03414243") << 1 << QString();
    // For C2 and D2 the low digit is the number of bytes that follow, here two, and E1 is followed
    // by one. CA and DF, with low digits above 9, are refused.
    QTest::newRow("LVAR positive BCD") << QByteArray::fromHex("0D13C21234") << 1 << QString();
    QTest::newRow("LVAR negative BCD") << QByteArray::fromHex("0D13D21234") << 1 << QString();
    QTest::newRow("LVAR binary") << QByteArray::fromHex("0D13E1AA") << 1 << QString();
    // F8 takes four bytes here, so the low digit is not a byte count in this range. F0 is refused.
    QTest::newRow("LVAR F8") << QByteArray::fromHex("0D13F801020304") << 1 << QString();
    QTest::newRow("LVAR DF") << QByteArray::fromHex("0D13DF00") << 0 << QStringLiteral("Неизвестный тип данных.");
    QTest::newRow("LVAR CA") << QByteArray::fromHex("0D13CA00") << 0 << QStringLiteral("Неизвестный тип данных.");
    QTest::newRow("LVAR F0") << QByteArray::fromHex("0D13F000") << 0 << QStringLiteral("Неизвестный тип данных.");
    QTest::newRow("LVAR past the end") << QByteArray::fromHex("0D130501") << 0
                                       << QStringLiteral("Неожиданный обрыв блока данных.");
}

void FrameTest::split()
{
    QFETCH(QByteArray, data);
    QFETCH(int, records);
    QFETCH(QString, error);
    DataVector list;
    QString text;
    // The return value must agree with the text: true goes with an empty error, false with a
    // message.
    QCOMPARE(wmbus::splitRecords(bytes(data), list, text), error.isEmpty());
    QCOMPARE(list.size(), records);
    QCOMPARE(text, error);
    // A record's bytes are the frame's bytes, in order and without gaps.
    QVector<quint8> joined;
    for (const DataStruct& r : list)
        joined << r.dib << r.vib << r.data;
    // Only a prefix is compared, because rows with an error stop before the end of the data.
    QCOMPARE(joined, bytes(data).mid(0, joined.size()));
}

void FrameTest::roundTrip_data()
{
    QTest::addColumn<bool>("longHeader");
    QTest::addColumn<int>("firstSize");
    QTest::addColumn<int>("secondSize");

    for (bool longHeader : {false, true}) {
        // The sizes lie on both sides of 8 and 16, so that record boundaries fall before, on and
        // after block edges. The larger ones make records span several blocks.
        for (int first : {1, 2, 7, 8, 9, 15, 16, 17, 33, 100}) {
            for (int second : {1, 5, 16, 60}) {
                QTest::addRow("%s %d+%d", longHeader ? "long" : "short", first, second)
                    << longHeader << first << second;
            }
        }
    }
}

void FrameTest::roundTrip()
{
    QFETCH(bool, longHeader);
    QFETCH(int, firstSize);
    QFETCH(int, secondSize);
    const DataVector records{record("8740", "FD17", "0102030405060708"), sized(firstSize), sized(secondSize)};
    DataVector sent = records;
    // 07 40 must go out as 87 40 and 7D 17 as FD 17, since each byte but the last of a DIB or VIB
    // carries the high bit. The parsed record is therefore compared with records, not with sent.
    sent[0].dib = bytes("0740"); // extension bits come from the builder, not the caller
    sent[0].vib = bytes("7D17");
    const QByteArray frame = build(sent, longHeader);
    // The first byte is L, so this ties the builder's block and CRC layout to the length function
    // tested above.
    QCOMPARE(frame.size(), talvix::wmbusPacketLength(quint8(frame[0])));
    const Feed feed(frame);
    QCOMPARE(feed.frames.size(), 1);
    wmbus::ParsedFrame parsed;
    QCOMPARE(wmbus::parseFrame(feed.frames.first(), parsed), wmbus::ParseResult::Parsed);
    QVERIFY2(parsed.ok, qPrintable(parsed.error));
    QCOMPARE(parsed.records.size(), 3);
    QCOMPARE(parsed.records.at(0), records.at(0));
    QCOMPARE(parsed.records.at(1), records.at(1));
    QCOMPARE(parsed.records.at(2), records.at(2));
}

// Runs the tests on a QCoreApplication, so no display is needed. The moc include that follows is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(FrameTest)
#include "FrameTest.moc"
