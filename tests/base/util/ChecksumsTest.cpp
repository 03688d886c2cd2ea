/*
 * Checks a family of 8, 16 and 32-bit CRC functions, the helpers that work backwards from a
 * CRC-16, and a lookup of slots by signature. One data-driven test picks the functions by name and
 * runs the same bytes through their byte array, vector and pointer forms, which must agree. The
 * patch and table-index tests take their reference values from a bitwise step, so an error in a
 * lookup table cannot hide itself. The slot test queries a small QObject made for the purpose.
 */
#include "util/Checksums.h"

#include <QRandomGenerator>
#include <QtTest>

#include <functional>

using namespace vexa;

namespace {

// Every form of one CRC, widened to 32 bits so one table can hold them all.
struct CrcForms
{
    std::function<quint32(const QByteArray &)> bytes;
    std::function<quint32(const QVector<quint8> &)> vector;
    // An empty std::function throws std::bad_function_call when called, so crc() tests this member
    // before using it.
    std::function<quint32(const quint8 *, int)> pointer; // empty for CRC-16/ARC
};

// Lambdas wrap the calls because the overloaded names cannot be converted to std::function
// directly. A name that matches none of the tests falls through to CRC-32, so a misspelt table row
// shows up as a wrong value, not as an unknown name.
CrcForms formsOf(const QString &name)
{
    if (name == QLatin1String("crc8Maxim"))
        return {[](const QByteArray &d) { return crc8Maxim(d); }, [](const QVector<quint8> &d) { return crc8Maxim(d); },
                [](const quint8 *d, int n) { return crc8Maxim(d, n); }};
    if (name == QLatin1String("crc8Nrsc5"))
        return {[](const QByteArray &d) { return crc8Nrsc5(d); }, [](const QVector<quint8> &d) { return crc8Nrsc5(d); },
                [](const quint8 *d, int n) { return crc8Nrsc5(d, n); }};
    if (name == QLatin1String("crc16Ccitt"))
        return {[](const QByteArray &d) { return crc16Ccitt(d); },
                [](const QVector<quint8> &d) { return crc16Ccitt(d); },
                [](const quint8 *d, int n) { return crc16Ccitt(d, n); }};
    if (name == QLatin1String("crc16Arc"))
        return {
            [](const QByteArray &d) { return crc16Arc(d); }, [](const QVector<quint8> &d) { return crc16Arc(d); }, {}};
    if (name == QLatin1String("crc16Modbus"))
        return {[](const QByteArray &d) { return crc16Modbus(d); },
                [](const QVector<quint8> &d) { return crc16Modbus(d); },
                [](const quint8 *d, int n) { return crc16Modbus(d, n); }};
    if (name == QLatin1String("crc16En13757"))
        return {[](const QByteArray &d) { return crc16En13757(d); },
                [](const QVector<quint8> &d) { return crc16En13757(d); },
                [](const quint8 *d, int n) { return crc16En13757(d, n); }};
    return {[](const QByteArray &d) { return crc32(d); }, [](const QVector<quint8> &d) { return crc32(d); },
            [](const quint8 *d, int n) { return crc32(d, n); }};
}

QVector<quint8> toVector(const QByteArray &data)
{
    // Converting char by char to quint8 keeps the bit pattern, so '\x80' arrives as 0x80 even
    // where char is signed.
    return QVector<quint8>(data.cbegin(), data.cend());
}

// One CRC-16/ARC step (reflected 0xA001), written out bit by bit, independent of the table.
quint16 arcStep(quint16 reg, quint8 byte)
{
    // Traced for register 0 and byte 1: the eight rounds give A001, F001, D801, CC01, C601, C301,
    // C181 and finally C0C1, which is entry 1 of the reflected table.
    reg ^= byte;
    for (int bit = 0; bit < 8; ++bit)
        reg = (reg & 1) ? quint16((reg >> 1) ^ 0xA001) : quint16(reg >> 1);
    return reg;
}

// Exists for its meta-object: moc records the slot in normalized form as take(QString,int),
// without the const reference, and slotCheck() searches for that text.
class SlotHolder : public QObject
{
    Q_OBJECT
public slots:
    void take(const QString &, int) { }
};

} // namespace

class ChecksumsTest : public QObject
{
    Q_OBJECT

private slots:
    void crc_data();
    void crc();
    void patchBytes();
    void tableIndex();
    void slotCheck();
};

void ChecksumsTest::crc_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<quint32>("expected");

    const QByteArray check("123456789");
    // The explicit length keeps the zero byte and what follows it; built from the literal alone
    // the array would end after two bytes.
    const QByteArray high("\x80\xff\x00\x7f\xc3", 5);
    // Check values of the CRC catalogue, the empty-message values, and bytes of 0x80
    // and above with a zero byte among them (values from an independent bitwise model).
    const struct
    {
        const char *name;
        quint32 check, empty, high;
    } rows[] = {
        {"crc8Maxim", 0xA1, 0x00, 0xA6},
        {"crc8Nrsc5", 0xF7, 0xFF, 0x41},
        {"crc16Ccitt", 0x29B1, 0xFFFF, 0x8937},
        {"crc16Arc", 0xBB3D, 0x0000, 0xAB51},
        {"crc16Modbus", 0x4B37, 0xFFFF, 0xAB75},
        {"crc16En13757", 0xC2B7, 0xFFFF, 0x0584},
        {"crc32", 0xCBF43926u, 0x00000000u, 0x030BB74Du},
    };
    // Seven functions with three messages give 21 rows. The empty message exposes the starting
    // register and any final inversion, since no data byte is mixed in.
    for (const auto &row : rows) {
        QTest::addRow("%s check", row.name) << row.name << check << row.check;
        QTest::addRow("%s empty", row.name) << row.name << QByteArray() << row.empty;
        QTest::addRow("%s high bytes", row.name) << row.name << high << row.high;
    }
}

void ChecksumsTest::crc()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(quint32, expected);
    const CrcForms forms = formsOf(name);
    QCOMPARE(forms.bytes(data), expected);
    QCOMPARE(forms.vector(toVector(data)), expected);
    // Skipped for CRC-16/ARC, whose pointer member is empty.
    if (forms.pointer) {
        QCOMPARE(forms.pointer(reinterpret_cast<const quint8 *>(data.constData()), data.size()), expected);
        // Only length bytes count, whatever follows them.
        const QByteArray longer = data + QByteArray("tail");
        QCOMPARE(forms.pointer(reinterpret_cast<const quint8 *>(longer.constData()), data.size()), expected);
    }
}

void ChecksumsTest::patchBytes()
{
    // A fixed seed yields the same pairs on each run, so a failing pair can be reproduced.
    QRandomGenerator random(20261217);
    QVector<QPair<quint16, quint16>> cases = {{0, 0}, {0xFFFF, 0}, {0, 0xFFFF}, {0x1234, 0xBB3D}, {0xFFFF, 0xFFFF}};
    for (int i = 0; i < 2000; ++i)
        cases.append({quint16(random.bounded(0x10000)), quint16(random.bounded(0x10000))});
    for (const auto &c : cases) {
        const quint16 wanted = c.first;
        const quint16 current = c.second;
        const quint16 patch = crc16PatchBytes(wanted, current);
        // The high byte of the patch is fed first. From 0xFFFF to 0 the patch must be 0xFFFF: the
        // first 0xFF clears the low half and eight shifts leave 0x00FF, which the second 0xFF
        // cancels.
        const quint16 reg = arcStep(arcStep(current, quint8(patch >> 8)), quint8(patch & 0xFF));
        QVERIFY2(
            reg == wanted,
            qPrintable(
                QStringLiteral("wanted %1 from %2, got %3").arg(wanted, 4, 16).arg(current, 4, 16).arg(reg, 4, 16)));
    }

    // Patched data really has the wanted CRC under both reflected CRC-16s.
    QByteArray data("meter 0042");
    const quint16 wanted = 0xCAFE;
    const quint16 arcPatch = crc16PatchBytes(wanted, crc16Arc(data));
    // Adding a char appends one byte, again high byte first; swapping the two would miss the
    // wanted value.
    QCOMPARE(crc16Arc(data + char(arcPatch >> 8) + char(arcPatch & 0xFF)), wanted);
    const quint16 modbusPatch = crc16PatchBytes(wanted, crc16Modbus(data));
    QCOMPARE(crc16Modbus(data + char(modbusPatch >> 8) + char(modbusPatch & 0xFF)), wanted);
}

void ChecksumsTest::tableIndex()
{
    QCOMPARE(crc16TableIndex(0), 0);
    // Entry i of the reflected table is arcStep(0, i); its high byte leads back to i.
    QSet<int> seen;
    for (int i = 0; i < 256; ++i) {
        // For i = 1 the entry is 0xC0C1, so the index looked up for 0xC0 must be 1.
        const quint8 high = quint8(arcStep(0, quint8(i)) >> 8);
        QCOMPARE(crc16TableIndex(high), i);
        seen.insert(high);
    }
    // 256 distinct high bytes prove the mapping one-to-one, which is what makes stepping the CRC
    // backwards possible.
    QCOMPARE(seen.size(), 256);
}

void ChecksumsTest::slotCheck()
{
    SlotHolder holder;
    QVERIFY(!hasSlot(nullptr, "take(QString,int)"));
    QVERIFY(hasSlot(&holder, "take(QString,int)"));
    // Blanks, const and the reference must be normalized away before the comparison.
    QVERIFY(hasSlot(&holder, " take ( const QString & , int ) "));
    // Inherited slots count too; this one comes from QObject.
    QVERIFY(hasSlot(&holder, "deleteLater()"));
    QVERIFY(!hasSlot(&holder, "take(int)"));
    QVERIFY(!hasSlot(&holder, "destroyed()")); // a signal, not a slot
}

// Runs the tests under QCoreApplication, without a display. The moc include after it is needed
// because Q_OBJECT classes are defined in a .cpp file.
QTEST_GUILESS_MAIN(ChecksumsTest)
#include "ChecksumsTest.moc"
