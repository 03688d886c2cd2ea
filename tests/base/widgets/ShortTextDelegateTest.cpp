/*
 * Checks a delegate that shows long cell text cut short, first through its static shownText() and
 * then inside a table view. The rows try lengths at and just past the limits on line length and
 * number of lines. The view test compares the size for a huge cell with that of a plain delegate
 * given the already cut text.
 */
#include "widgets/ShortTextDelegate.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using vexa::ShortTextDelegate;

namespace {

// One character, not three dots, so a cut line is one character longer than the limit.
const QChar kEllipsis(0x2026);

} // namespace

class ShortTextDelegateTest : public QObject
{
    Q_OBJECT

private slots:
    void shownText_data();
    void shownText();
    void paintsAndSizesAHugeCellQuickly();
};

void ShortTextDelegateTest::shownText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // The limits are read from the class, so the rows stay right if they change.
    const int length = ShortTextDelegate::kShownLineLength;
    const QString longLine(length, QLatin1Char('x'));
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("short") << QStringLiteral("Вода\n12.5 м³") << QStringLiteral("Вода\n12.5 м³");
    QTest::newRow("a line of the longest length") << longLine << longLine;
    // Two characters over the limit: both go and one ellipsis takes their place.
    QTest::newRow("a line too long") << QString(longLine + QStringLiteral("yz")) << QString(longLine + kEllipsis);
    QTest::newRow("long lines each cut") << QString(longLine + "a\nb\n" + longLine + "c")
                                         << QString(longLine + kEllipsis + "\nb\n" + longLine + kEllipsis);
    QStringList lines;
    for (int line = 0; line < ShortTextDelegate::kShownLines; ++line)
        lines << QString::number(line);
    QTest::newRow("as many lines as shown") << lines.join(QLatin1Char('\n')) << lines.join(QLatin1Char('\n'));
    // The two extra lines become a single line holding the ellipsis.
    QTest::newRow("too many lines") << QString(lines.join(QLatin1Char('\n')) + QStringLiteral("\nmore\nand more"))
                                    << QString(lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + kEllipsis);
    QTest::newRow("a megabyte in one line") << QString(1 << 20, QLatin1Char('x')) << QString(longLine + kEllipsis);
}

void ShortTextDelegateTest::shownText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(ShortTextDelegate::shownText(text), shown);
}

void ShortTextDelegateTest::paintsAndSizesAHugeCellQuickly()
{
    // The model keeps the megabyte; the view measures and paints the cut text only.
    QStandardItemModel model(2, 1);
    // Seven characters repeated 150000 times: 1,050,000 in one line.
    const QString huge = QStringLiteral("строка ").repeated(150000);
    model.setData(model.index(0, 0), huge);
    model.setData(model.index(1, 0), QStringLiteral("короткий текст"));
    QTableView view;
    view.setModel(&model);
    // A view does not own its delegate; the parent given here deletes it.
    view.setItemDelegate(new ShortTextDelegate(&view));
    QStyleOptionViewItem option;
    option.initFrom(&view);
    const QSize cut = view.itemDelegate()->sizeHint(option, model.index(0, 0));
    QStandardItemModel reference(1, 1);
    reference.setData(reference.index(0, 0), ShortTextDelegate::shownText(huge));
    QStyledItemDelegate plain;
    // The same option is used for both, so equal sizes mean that the delegate measured the cut
    // text.
    QCOMPARE(cut, plain.sizeHint(option, reference.index(0, 0)));
    view.resizeColumnsToContents();
    view.resize(800, 400);
    view.show();
    // grab() makes the view paint, so the painting runs as well as the measuring.
    QVERIFY(!view.grab().isNull());
    QCOMPARE(model.data(model.index(0, 0)).toString(), huge);
}

QTEST_MAIN(ShortTextDelegateTest)
#include "ShortTextDelegateTest.moc"
