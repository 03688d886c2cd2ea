/*
 * Checks the table rules without saving a workbook: the functions for numbers and sizes are called
 * on sample input, and the ready-made cell formats are compared property by property or with
 * formats built anew. Each data function fills a table of inputs and expected results, and Qt Test
 * calls the function of the same name without _data once per row. The last test needs no table: it
 * starts from the base format and applies the expected changes to copies of it.
 */
#include "xlsx/XlsxTableFormats.h"
#include "xlsx/XlsxTableRules.h"

#include <QtTest>

// Which cell texts a table export stores as numbers, how pixel sizes become workbook
// sizes, and the look of a table's cells.
class TestXlsxTableRules : public QObject
{
    Q_OBJECT

private slots:
    void plainDecimal_data();
    void plainDecimal();
    void sizes_data();
    void sizes();
    void textRowHeight_data();
    void textRowHeight();
    void cellFormatByAlignment_data();
    void cellFormatByAlignment();
    void formatsDifferOnlyWhereTheyShould();
};

void TestXlsxTableRules::plainDecimal_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    QTest::addColumn<double>("value");
    QTest::newRow("integer") << QStringLiteral("42") << true << 42.0;
    QTest::newRow("zero") << QStringLiteral("0") << true << 0.0;
    QTest::newRow("negative fraction") << QStringLiteral("-0.75") << true << -0.75;
    QTest::newRow("fraction with zeros") << QStringLiteral("10.050") << true << 10.05;
    // Fifteen significant digits are as many as a double, and Excel, keep without loss. This value
    // has exactly fifteen and counts as a number; 1234567890123456 below has sixteen and stays a
    // text, so its last digit is not lost.
    QTest::newRow("fifteen significant digits") << QStringLiteral("123456789012.345") << true << 123456789012.345;
    QTest::newRow("small fraction, zeros not significant")
        << QStringLiteral("0.000000000000000012345") << true << 0.000000000000000012345;
    // As a number a code would lose its leading zeros: 00012345 would come back as 12345.
    QTest::newRow("leading zero code") << QStringLiteral("00012345") << false << 0.0;
    QTest::newRow("leading zero before point digits") << QStringLiteral("01.5") << false << 0.0;
    QTest::newRow("exponent") << QStringLiteral("1e5") << false << 0.0;
    QTest::newRow("infinity") << QStringLiteral("inf") << false << 0.0;
    QTest::newRow("not a number") << QStringLiteral("nan") << false << 0.0;
    QTest::newRow("sixteen digits") << QStringLiteral("1234567890123456") << false << 0.0;
    QTest::newRow("long serial") << QStringLiteral("123456789012345678") << false << 0.0;
    QTest::newRow("plus sign") << QStringLiteral("+5") << false << 0.0;
    QTest::newRow("blank around") << QStringLiteral(" 5") << false << 0.0;
    QTest::newRow("comma") << QStringLiteral("12,5") << false << 0.0;
    QTest::newRow("two points") << QStringLiteral("1.2.3") << false << 0.0;
    QTest::newRow("date") << QStringLiteral("01.02.2021") << false << 0.0;
    QTest::newRow("point first") << QStringLiteral(".5") << false << 0.0;
    QTest::newRow("point last") << QStringLiteral("5.") << false << 0.0;
    QTest::newRow("minus alone") << QStringLiteral("-") << false << 0.0;
    QTest::newRow("empty") << QString() << false << 0.0;
    QTest::newRow("formula") << QStringLiteral("=1+2") << false << 0.0;
    QTest::newRow("hexadecimal") << QStringLiteral("0x1F") << false << 0.0;
}

void TestXlsxTableRules::plainDecimal()
{
    QFETCH(QString, text);
    QFETCH(bool, number);
    QFETCH(double, value);
    // No sample has the value -1, so an output argument left unwritten fails the comparison. It is
    // compared for accepted texts alone, and the second call shows that the argument may be left
    // out with the same answer.
    double read = -1;
    QCOMPARE(vexa::isPlainDecimal(text, &read), number);
    QCOMPARE(vexa::isPlainDecimal(text), number);
    if (number)
        QCOMPARE(read, value);
}

void TestXlsxTableRules::sizes_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<double>("points");
    QTest::addColumn<double>("characters");
    // The expected sizes follow pixels / 1.2 + 1.2 for row heights and pixels / 7.2 + 1.2 for
    // column widths. For 30 pixels that is 25 + 1.2 = 26.2 and 4.1667 + 1.2 = 5.3667; zero pixels
    // still give 1.2.
    QTest::newRow("zero") << 0 << 1.2 << 1.2;
    QTest::newRow("default row") << 30 << 26.2 << 5.366666666666667;
    QTest::newRow("wide column") << 144 << 121.2 << 21.2;
}

void TestXlsxTableRules::sizes()
{
    QFETCH(int, pixels);
    QFETCH(double, points);
    QFETCH(double, characters);
    QCOMPARE(vexa::xlsxRowHeight(pixels), points);
    QCOMPARE(vexa::xlsxColumnWidth(pixels), characters);
}

void TestXlsxTableRules::textRowHeight_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("points");
    QTest::newRow("one line") << QStringLiteral("Отчёт") << 50.0;
    QTest::newRow("two lines by CR LF") << QStringLiteral("a\r\nb") << 100.0;
    // The height is 50 points for each part between CR LF pairs. This text splits into "a" and two
    // empty parts, so 3 * 50 = 150; a CR or LF standing alone does not split.
    QTest::newRow("empty parts count") << QStringLiteral("a\r\n\r\n") << 150.0;
    QTest::newRow("line feeds alone are one part") << QStringLiteral("a\nb\nc") << 50.0;
    QTest::newRow("lone CR is one part") << QStringLiteral("a\rb") << 50.0;
}

void TestXlsxTableRules::textRowHeight()
{
    QFETCH(QString, text);
    QFETCH(double, points);
    QCOMPARE(vexa::xlsxTextRowHeight(text), points);
}

void TestXlsxTableRules::cellFormatByAlignment_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("horizontal");
    using H = vexa::XlsxFormat::HorizontalAlignment;
    // With no flag set, and for justified text, the left format is expected; the vertical flags in
    // the next two rows make no difference.
    QTest::newRow("none") << 0 << int(H::Left);
    QTest::newRow("left") << int(Qt::AlignLeft | Qt::AlignVCenter) << int(H::Left);
    QTest::newRow("right") << int(Qt::AlignRight | Qt::AlignVCenter) << int(H::Right);
    QTest::newRow("centre") << int(Qt::AlignHCenter) << int(H::Center);
    QTest::newRow("centre wins over right") << int(Qt::AlignHCenter | Qt::AlignRight) << int(H::Center);
    QTest::newRow("justify is left") << int(Qt::AlignJustify) << int(H::Left);
}

void TestXlsxTableRules::cellFormatByAlignment()
{
    QFETCH(int, alignment);
    QFETCH(int, horizontal);
    const vexa::XlsxTableFormats formats;
    const vexa::XlsxFormat& format = formats.cellFormat(Qt::Alignment(alignment));
    QCOMPARE(int(*format.horizontalAlignment()), horizontal);
    QCOMPARE(*format.borderStyle(), vexa::XlsxFormat::BorderStyle::Thin);
}

// Each format is built from an earlier one; only the properties named for it change.
void TestXlsxTableRules::formatsDifferOnlyWhereTheyShould()
{
    using H = vexa::XlsxFormat::HorizontalAlignment;
    const vexa::XlsxTableFormats formats;
    const vexa::XlsxFormat& base = formats.base();
    QCOMPARE(*base.fontColor(), QRgb(0x000000));
    QCOMPARE(*base.fontSize(), 10.0);
    QCOMPARE(*base.textWrap(), true);
    QCOMPARE(*base.horizontalAlignment(), H::Left);
    QCOMPARE(*base.verticalAlignment(), vexa::XlsxFormat::VerticalAlignment::Center);
    QCOMPARE(*base.patternBackgroundColor(), QRgb(0xFFFFFF));
    // Unset properties are empty optionals. The base has neither a border nor boldness, so the
    // formats compared below must add these themselves.
    QVERIFY(!base.borderStyle() && !base.fontBold());

    // The expected formats start as copies of base, and comparing whole formats also catches a
    // property that was changed without need.
    vexa::XlsxFormat title = base;
    title.setFontBold(true);
    title.setFontSize(11);
    QCOMPARE(formats.title(), title);

    vexa::XlsxFormat header = base;
    header.setFontBold(true);
    header.setHorizontalAlignment(H::Center);
    header.setBorderStyle(vexa::XlsxFormat::BorderStyle::Thin);
    header.setPatternBackgroundColor(QColor(0xc8, 0xeb, 0xff));
    QCOMPARE(formats.columnHeader(), header);

    vexa::XlsxFormat centre = base;
    centre.setHorizontalAlignment(H::Center);
    centre.setBorderStyle(vexa::XlsxFormat::BorderStyle::Thin);
    QCOMPARE(formats.centreCell(), centre);
    // The same object is changed step by step: the three cell formats differ in horizontal
    // alignment alone.
    centre.setHorizontalAlignment(H::Left);
    QCOMPARE(formats.leftCell(), centre);
    centre.setHorizontalAlignment(H::Right);
    QCOMPARE(formats.rightCell(), centre);
}

QTEST_APPLESS_MAIN(TestXlsxTableRules)
#include "tst_XlsxTableRules.moc"
