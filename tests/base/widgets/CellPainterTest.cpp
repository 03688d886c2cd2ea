#include "widgets/CellPainter.h"
#include "widgets/TableHelpers.h"

#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

using vexa::CellColours;
using vexa::CellPainter;

class CellPainterTest : public QObject
{
    Q_OBJECT

private slots:
    void lookChangeRecolours_data();
    void lookChangeRecolours();
    void rowSwapKeepsLightColourWithRow();
};

namespace {

const char kDarkSheet[] = "QTableWidget { background-color: #1f2329; alternate-background-color: #262b32; "
                          "color: #e3e7eb; }";
const QRgb kMark = 0xFFFFCCCC;
const QRgb kDarkRed = 0xFF800000;

QRgb background(const QTableWidget& table, int row, int column)
{
    return table.item(row, column)->background().color().rgba();
}

QRgb foreground(const QTableWidget& table, int row, int column)
{
    return table.item(row, column)->foreground().color().rgba();
}

} // namespace

void CellPainterTest::lookChangeRecolours_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("light to dark") << QString() << QString::fromLatin1(kDarkSheet);
    QTest::newRow("dark to light") << QString::fromLatin1(kDarkSheet) << QString();
}

// A table filled under one look and then given another shows every painted cell in the
// colours the new look gives it, without telling listeners of its edits; a cell nobody
// painted keeps what it had.
void CellPainterTest::lookChangeRecolours()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QTableWidget table(2, 3);
    table.setStyleSheet(before);
    const CellPainter painter(&table);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column)
            table.setItem(row, column, new QTableWidgetItem(QStringLiteral("x")));
        painter.setStripe(table.item(row, 0), row);
        painter.setBackground(table.item(row, 1), kMark);
        painter.setText(table.item(row, 1), kDarkRed);
    }
    const QColor own(0x12, 0x34, 0x56);
    table.item(0, 2)->setBackground(own);
    QCOMPARE(background(table, 0, 1), painter.colours().background(kMark));

    QSignalSpy edits(&table, &QTableWidget::itemChanged);
    table.setStyleSheet(after);
    QCoreApplication::processEvents();

    const CellColours now(&table);
    QCOMPARE(now.isDark(), !after.isEmpty());
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(background(table, row, 0), now.stripe(row));
        QCOMPARE(background(table, row, 1), now.background(kMark));
        QCOMPARE(foreground(table, row, 1), now.text(kDarkRed));
        QVERIFY(CellColours::contrast(background(table, row, 1), foreground(table, row, 1))
                >= CellColours::kMinimumContrast);
    }
    QCOMPARE(table.item(0, 2)->background().color(), own);
    QCOMPARE(edits.count(), 0);
}

// Rows swapped keep their backgrounds in place; so a later look change gives each row the
// colour of its own light mark, not the one of the row it was swapped with.
void CellPainterTest::rowSwapKeepsLightColourWithRow()
{
    QTableWidget table(2, 1);
    const CellPainter painter(&table);
    table.setItem(0, 0, new QTableWidgetItem(QStringLiteral("a")));
    table.setItem(1, 0, new QTableWidgetItem(QStringLiteral("b")));
    painter.setBackground(table.item(0, 0), kMark);
    painter.setStripe(table.item(1, 0), 1);
    vexa::swapTableRows(&table, 0, 1);
    QCOMPARE(table.item(0, 0)->text(), QStringLiteral("b"));
    table.setStyleSheet(QString::fromLatin1(kDarkSheet));
    QCoreApplication::processEvents();
    const CellColours now(&table);
    QCOMPARE(background(table, 0, 0), now.background(kMark));
    QCOMPARE(background(table, 1, 0), now.stripe(1));
}

QTEST_MAIN(CellPainterTest)
#include "CellPainterTest.moc"
