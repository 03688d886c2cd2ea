/*
 * Checks that cell colours chosen for a light look stay as they are on a light palette and become
 * readable ones on a dark palette. A CellColours is built from a palette or a widget, tells
 * whether that is dark, and maps stripes, backgrounds and text colours to match. Readable means a
 * contrast of at least kMinimumContrast.
 */
#include "widgets/CellColours.h"

#include <QTableWidget>
#include <QtTest>

using vexa::CellColours;

class CellColoursTest : public QObject
{
    Q_OBJECT

private slots:
    void lightLookKeepsColours();
    void darkSkinReadable_data();
    void darkSkinReadable();
    void styleSheetDecides();
};

namespace {

// These three values are repeated in the style sheet of styleSheetDecides() and must be changed
// there too.
const QRgb kDarkBase = 0xFF1F2329;
const QRgb kDarkAlternate = 0xFF262B32;
const QRgb kLightText = 0xFFE3E7EB;

QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Base, QColor::fromRgba(kDarkBase));
    palette.setColor(QPalette::AlternateBase, QColor::fromRgba(kDarkAlternate));
    palette.setColor(QPalette::Text, QColor::fromRgba(kLightText));
    return palette;
}

QPalette lightPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xF7, 0xF7, 0xF7));
    palette.setColor(QPalette::Text, Qt::black);
    return palette;
}

} // namespace

void CellColoursTest::lightLookKeepsColours()
{
    const CellColours colours(lightPalette());
    QVERIFY(!colours.isDark());
    QCOMPARE(colours.stripe(0), 0xFFFFFFFFu);
    // The light stripe is F0F0F0, not the palette's alternate F7F7F7; rows 1 and 7 share it
    // because both are odd.
    QCOMPARE(colours.stripe(1), 0xFFF0F0F0u);
    QCOMPARE(colours.stripe(7), 0xFFF0F0F0u);
    for (QRgb colour : {0xFFEEE4BCu, 0xFFFFCCCCu, 0xFFE9E2FFu})
        QCOMPARE(colours.background(colour), colour);
    QCOMPARE(colours.text(0xFF800000u), 0xFF800000u);
}

void CellColoursTest::darkSkinReadable_data()
{
    QTest::addColumn<QRgb>("light");
    // Stripes, object marks, faults and sums as the lists and tables give them.
    for (QRgb colour : {0xFFFFFFFFu, 0xFFF0F0F0u, 0xFFEEE4BCu, 0xFFFFF6D1u, 0xFFD6FDFFu, 0xFFBCEEF1u, 0xFFF0D0F5u,
                        0xFFE8C0EEu, 0xFFFFCCCCu, 0xFFFFBBBBu, 0xFFE9E2FFu, 0xFFBEFECDu, 0xFFB2F6C2u})
        QTest::newRow(qPrintable(QColor::fromRgba(colour).name())) << colour;
}

void CellColoursTest::darkSkinReadable()
{
    QFETCH(QRgb, light);
    const CellColours colours(darkPalette());
    QVERIFY(colours.isDark());
    const QRgb shown = colours.background(light);
    QVERIFY2(CellColours::contrast(shown, kLightText) >= CellColours::kMinimumContrast,
             qPrintable(QColor::fromRgba(shown).name()));
    const QColor source = QColor::fromRgba(light);
    // Greys have no hue (hslHue() is -1), so only coloured sources are compared; 2 degrees allow
    // for rounding to 8-bit channels.
    if (source.hslSaturation() > 0)
        QVERIFY(qAbs(QColor::fromRgba(shown).hslHue() - source.hslHue()) <= 2);
}

// The stripes are the view's own colours as the skin's style sheet sets them; coloured
// texts stay readable on its base.
void CellColoursTest::styleSheetDecides()
{
    QTableWidget table;
    table.setStyleSheet(QStringLiteral("QTableWidget { background-color: #1f2329; alternate-background-color: "
                                       "#262b32; color: #e3e7eb; }"));
    const CellColours colours(&table);
    QVERIFY(colours.isDark());
    QCOMPARE(colours.stripe(0), kDarkBase);
    QCOMPARE(colours.stripe(1), kDarkAlternate);
    // The light stripe colour, passed as a background, must come out as exactly the view's own
    // alternate colour.
    QCOMPARE(colours.background(0xFFF0F0F0u), kDarkAlternate);
    // Dark reds and black would hardly show on this base, so text() has to return a colour with
    // more contrast.
    for (QRgb text : {0xFF800000u, 0xFF330000u, 0xFF000000u})
        QVERIFY(CellColours::contrast(colours.text(text), kDarkBase) >= CellColours::kMinimumContrast);
    QTableWidget plain;
    QVERIFY(!CellColours(&plain).isDark());
}

// QTableWidget needs a QApplication, which the guiless variant of this macro does not create.
QTEST_MAIN(CellColoursTest)
#include "CellColoursTest.moc"
