/*
 * Checks helpers that read colours from JSON or bytes and draw shapes, text and images through a
 * QPainter. Each drawing test paints on a transparent image inside an inner block, so the painter
 * has finished by the time the pixels are read. Shapes and images are checked at chosen pixels,
 * and text by the bounding box of its ink, since the exact glyph pixels depend on the font. The
 * helpers report by a bool whether they drew, and a null painter gives false.
 */
#include "widgets/PainterHelpers.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace vexa;

namespace {

QImage canvas(int width = 200, int height = 100)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; without the fill, leftovers would count as ink.
    image.fill(Qt::transparent);
    return image;
}

// The bounding box of every pixel that is not fully transparent.
QRect inkBounds(const QImage &image, QRgb only = 0)
{
    // Starts as a null rectangle and grows by one pixel at a time. If nothing matches it stays
    // null, and isEmpty() is true for the caller.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // With 0 for the colour any visible pixel counts. Otherwise the colours are compared
            // with both alphas set to 255, so a half-transparent blue edge pixel still counts as
            // blue.
            if (qAlpha(pixel) > 0 && (only == 0 || (pixel | 0xFF000000) == (only | 0xFF000000)))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

} // namespace

class PainterHelpersTest : public QObject
{
    Q_OBJECT

private slots:
    void colorFromJsonRule_data();
    void colorFromJsonRule();
    void colorFromBytesRule();
    void nullPainter();
    void roundedRectCorners();
    void circle();
    void textAnchors_data();
    void textAnchors();
    void textShadow();
    void images();
};

void PainterHelpersTest::colorFromJsonRule_data()
{
    QTest::addColumn<QJsonArray>("array");
    QTest::addColumn<QColor>("color");
    QTest::newRow("red") << QJsonArray{255, 0, 0} << QColor(255, 0, 0, 255);
    // Numbers keep their low eight bits: 300 - 256 = 44, and -1 becomes 255. The missing blue is 0
    // and the missing alpha is 255.
    QTest::newRow("low bits") << QJsonArray{300, -1} << QColor(44, 255, 0, 255);
    QTest::newRow("empty") << QJsonArray() << QColor(0, 0, 0, 255);
    // An element that is not a number counts as 0 and keeps its place, so 5, 6 and 7 stay green,
    // blue and alpha.
    QTest::newRow("text element") << QJsonArray{"x", 5, 6, 7} << QColor(0, 5, 6, 7);
    QTest::newRow("extra element") << QJsonArray{1, 2, 3, 4, 5} << QColor(1, 2, 3, 4);
}

void PainterHelpersTest::colorFromJsonRule()
{
    QFETCH(QJsonArray, array);
    QFETCH(QColor, color);
    QCOMPARE(colorFromJson(array), color);
}

void PainterHelpersTest::colorFromBytesRule()
{
    // 0x0a is 10 and 0x14 is 20; missing bytes follow the same rule as missing JSON elements, 0
    // for a colour and 255 for alpha.
    QCOMPARE(colorFromBytes(QByteArray("\x0a\x14", 2)), QColor(10, 20, 0, 255));
    // The length is given because the second byte is zero and would end a plain C string there.
    QCOMPARE(colorFromBytes(QByteArray("\xff\x00\x80\x40", 4)), QColor(255, 0, 128, 64));
    QCOMPARE(colorFromBytes(QByteArray()), QColor(0, 0, 0, 255));
}

void PainterHelpersTest::nullPainter()
{
    // The rectangle, circle and text helpers exist for QColor and for JSON colours, and both forms
    // must refuse a null painter.
    const QJsonArray red{255, 0, 0};
    QVERIFY(!drawImage(nullptr, QImage(2, 2, QImage::Format_ARGB32), 0, 0, 1, 1));
    QVERIFY(!drawImageFile(nullptr, "x.png", QRectF(0, 0, 1, 1)));
    QVERIFY(!drawRoundedRect(nullptr, QRectF(0, 0, 1, 1), Qt::red, Qt::red, 1, 0, 0));
    QVERIFY(!drawRoundedRect(nullptr, 0, 0, 1, 1, red, red, 1, 0, 0));
    QVERIFY(!drawCircle(nullptr, QPoint(1, 1), 1, Qt::red, Qt::red, 1));
    QVERIFY(!drawCircle(nullptr, 1, 1, 1, red, red, 1));
    QVERIFY(!drawText(nullptr, 0, 0, "t", "Sans", 10, 0.5, Qt::black, 0, Qt::black, 1, 1));
    QVERIFY(!drawText(nullptr, QPointF(0, 0), "t", "Sans", 10, 0.5, red, 0, red, 1, 1));
}

void PainterHelpersTest::roundedRectCorners()
{
    QImage image = canvas(100, 100);
    {
        QPainter painter(&image);
        QVERIFY(drawRoundedRect(&painter, 10, 10, 80, 60, QJsonArray{255, 0, 0}, QJsonArray{255, 0, 0}, 1, 10, 0));
        // The helper leaves its pen and brush set on the painter, so callers that draw on must set
        // their own.
        QCOMPARE(painter.pen().widthF(), 1.0);
        QCOMPARE(painter.pen().capStyle(), Qt::SquareCap);
        QCOMPARE(painter.brush().color(), QColor(Qt::red));
    }
    // Rounded top corners leave their very corner empty; square bottom corners are filled.
    QCOMPARE(qAlpha(image.pixel(11, 11)), 0);
    // The rectangle spans x 10 to 90 and y 10 to 70 with a top radius of 10, so this corner curves
    // round (80, 20). The pixel's middle (88.5, 11.5) is about 12 away from there, beyond the
    // radius and half the pen.
    QCOMPARE(qAlpha(image.pixel(88, 11)), 0);
    QCOMPARE(image.pixelColor(11, 69), QColor(Qt::red));
    QCOMPARE(image.pixelColor(88, 69), QColor(Qt::red));
    QCOMPARE(image.pixelColor(50, 40), QColor(Qt::red));
    // Row 75 is below the bottom edge at 70, so nothing may be drawn there.
    QCOMPARE(qAlpha(image.pixel(50, 75)), 0);
}

void PainterHelpersTest::circle()
{
    QImage image = canvas(100, 100);
    {
        QPainter painter(&image);
        QVERIFY(drawCircle(&painter, QPoint(50, 50), 20, Qt::green, Qt::blue, 2));
    }
    QCOMPARE(image.pixelColor(50, 50), QColor(Qt::green));
    // The top of the circle, 50 - 20 = 30, lies on the outline and so has the pen's colour.
    QCOMPARE(image.pixelColor(50, 30), QColor(Qt::blue));
    QCOMPARE(qAlpha(image.pixel(75, 50)), 0);
    // Inside the square around the circle but about 22.6 from its centre, beyond the radius of 20
    // and half the pen: this tells a circle from a square.
    QCOMPARE(qAlpha(image.pixel(66, 34)), 0);
}

void PainterHelpersTest::textAnchors_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("where");
    QTest::newRow("centre") << int(Qt::AlignHCenter | Qt::AlignVCenter) << "centre";
    // Without flags the point is the top left corner of the text's box, so the ink goes right and
    // down from it.
    QTest::newRow("none") << 0 << "top-left";
    QTest::newRow("right bottom") << int(Qt::AlignRight | Qt::AlignBottom) << "bottom-right";
}

void PainterHelpersTest::textAnchors()
{
    QFETCH(int, flags);
    QFETCH(QString, where);
    QImage image = canvas();
    {
        QPainter painter(&image);
        QVERIFY(drawText(&painter, QPointF(100, 50), "MMMM", "DejaVu Sans", 12, 0.75, Qt::black, flags, Qt::transparent,
                         2, 2));
        // The weight is given as a fraction, and 0.75 must come out as Qt's bold. The font, too,
        // stays set on the painter.
        QCOMPARE(painter.font().weight(), int(QFont::Bold));
        QCOMPARE(painter.font().pointSizeF(), 12.0);
    }
    const QRect ink = inkBounds(image);
    QVERIFY(!ink.isEmpty());
    // The ink lies inside the text's box, a few pixels in from its edges.
    if (where == "centre") {
        QVERIFY2(qAbs(ink.center().x() - 100) <= 3, qPrintable(QString::number(ink.center().x())));
        QVERIFY(ink.top() < 50 && ink.bottom() > 50);
    } else if (where == "top-left") {
        QVERIFY(ink.left() >= 100 && ink.left() <= 104);
        QVERIFY(ink.top() >= 50 && ink.top() <= 62);
    } else {
        QVERIFY(ink.right() <= 100 && ink.right() >= 95);
        // The vertical limit is wider than the horizontal one, since "MMMM" has nothing below the
        // baseline and the box keeps room there.
        QVERIFY(ink.bottom() <= 50 && ink.bottom() >= 40);
    }
}

void PainterHelpersTest::textShadow()
{
    const QRgb blue = qRgb(0, 0, 255);
    QImage without = canvas();
    {
        QPainter painter(&without);
        // The shadow's alpha is 0, which turns it off although its offset is 4. This image then
        // serves as the plain text for the comparisons below.
        drawText(&painter, 20, 20, "Тень", "DejaVu Sans", 14, 0.5, QJsonArray{255, 0, 0}, 0, QJsonArray{0, 0, 255, 0},
                 4, 4);
    }
    QVERIFY(inkBounds(without, blue).isEmpty());

    QImage shadowOnly = canvas();
    {
        QPainter painter(&shadowOnly);
        // A transparent text leaves the shadow as the sole ink, so its bounds can be measured
        // alone.
        drawText(&painter, 20, 20, "Тень", "DejaVu Sans", 14, 0.5, Qt::transparent, 0, Qt::blue, 4, 4);
    }
    // The shadow is the text moved by (dx, dy) inside the text's box, whose right and
    // bottom edges it keeps.
    const QRect shadowInk = inkBounds(shadowOnly);
    const QRect textInk = inkBounds(without);
    QVERIFY(qAbs(shadowInk.left() - (textInk.left() + 4)) <= 1);
    QVERIFY(qAbs(shadowInk.top() - (textInk.top() + 4)) <= 1);
    // Without the cut at the box's edge the shadow would reach about 4 pixels further than the
    // text.
    QVERIFY(shadowInk.right() <= textInk.right() + 1);

    QImage with = canvas();
    {
        QPainter painter(&with);
        drawText(&painter, 20, 20, "Тень", "DejaVu Sans", 14, 0.5, Qt::red, 0, Qt::blue, 4, 4);
    }
    QVERIFY(!inkBounds(with, blue).isEmpty());
    // The red bounds are the same with and without a shadow, so the shadow neither moves the text
    // nor covers its outer edges.
    QCOMPARE(inkBounds(with, qRgb(255, 0, 0)), inkBounds(without, qRgb(255, 0, 0)));

    // An alpha of 1 still draws the shadow: with a transparent text only the shadow shows.
    QImage faint = canvas();
    {
        QPainter painter(&faint);
        drawText(&painter, 20, 20, "Тень", "DejaVu Sans", 14, 0.5, Qt::transparent, 0, QColor(0, 0, 255, 1), 4, 4);
    }
    QVERIFY(!inkBounds(faint).isEmpty());
}

void PainterHelpersTest::images()
{
    QTemporaryDir dir;
    QImage source(2, 2, QImage::Format_ARGB32);
    source.fill(Qt::red);
    const QString file = dir.filePath("red.png");
    QVERIFY(source.save(file));

    QImage image = canvas(40, 40);
    {
        QPainter painter(&image);
        // A missing file and an empty path both give false and leave the canvas untouched, as the
        // empty ink bounds confirm.
        QVERIFY(!drawImageFile(&painter, dir.filePath("missing.png"), QRectF(0, 0, 40, 40)));
        QVERIFY(!drawImageFile(&painter, QString(), 0, 0, 40, 40));
    }
    QVERIFY(inkBounds(image).isEmpty());
    {
        QPainter painter(&image);
        // The 2 by 2 source is stretched over the target: one copy fills the top left quarter, the
        // other the bottom right, and (30, 10) in the top right must stay empty.
        QVERIFY(drawImageFile(&painter, file, 0, 0, 20, 20));
        QVERIFY(drawImage(&painter, source, QRectF(20, 20, 20, 20)));
    }
    QCOMPARE(image.pixelColor(10, 10), QColor(Qt::red));
    QCOMPARE(image.pixelColor(30, 30), QColor(Qt::red));
    QCOMPARE(qAlpha(image.pixel(30, 10)), 0);
}

QTEST_MAIN(PainterHelpersTest)
#include "PainterHelpersTest.moc"
