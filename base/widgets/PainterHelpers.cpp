/*
 * Draws images, rounded rectangles, circles and text through a QPainter that the caller supplies.
 * The overloads convert their arguments to one form, with JSON arrays going through colorFromJson,
 * and end in one function per shape that tests the painter and draws. Nothing is stored here
 * between calls.
 */
#include "widgets/PainterHelpers.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

namespace vexa {

namespace {

// The area a text is measured in: large enough for any single label.
const qreal MeasureExtent = 10000;
const int OpaqueAlpha = 255;

// Only the lowest eight bits of a colour component count (256 gives 0, -1 gives 255).
int component(int value)
{
    // The mask keeps the result in the 0..255 that the QColor setters accept: 300 gives 44.
    return value & 0xFF;
}

// Starts from opaque black and overwrites the components that are present, so [10, 20] gives (10,
// 20, 0, 255) and an empty list gives opaque black. Values after the fourth are ignored.
QColor colorFromComponents(const QVector<int> &values)
{
    QColor color(0, 0, 0, OpaqueAlpha);
    if (values.size() > 0)
        color.setRed(component(values.at(0)));
    if (values.size() > 1)
        color.setGreen(component(values.at(1)));
    if (values.size() > 2)
        color.setBlue(component(values.at(2)));
    if (values.size() > 3)
        color.setAlpha(component(values.at(3)));
    return color;
}

// Moves the top left corner so that the point named by flags falls on the anchor. For x = 100 and
// a width of 40, AlignHCenter gives left = 80, AlignRight gives 60 and neither gives 100. If both
// are set the centre wins; the vertical axis works the same way.
QRectF anchoredRect(qreal x, qreal y, const QSizeF &size, int flags)
{
    qreal left = x;
    if (flags & Qt::AlignHCenter)
        left = x - size.width() / 2;
    else if (flags & Qt::AlignRight)
        left = x - size.width();
    qreal top = y;
    if (flags & Qt::AlignVCenter)
        top = y - size.height() / 2;
    else if (flags & Qt::AlignBottom)
        top = y - size.height();
    return QRectF(QPointF(left, top), size);
}

} // namespace

QColor colorFromJson(const QJsonArray &array)
{
    QVector<int> values;
    // toInt gives 0 for an element that is not a whole number (127.5 or a string), and the element
    // still holds its place, so the later components do not shift.
    for (const QJsonValue &value : array)
        values.append(value.toInt());
    return colorFromComponents(values);
}

QColor colorFromBytes(const QByteArray &bytes)
{
    QVector<int> values;
    // char may be signed; the cast turns the byte 0xFF into 255 rather than -1.
    for (char byte : bytes)
        values.append(static_cast<unsigned char>(byte));
    return colorFromComponents(values);
}

bool drawImage(QPainter *painter, const QImage &image, qreal x, qreal y, qreal width, qreal height)
{
    return drawImage(painter, image, QRectF(x, y, width, height));
}

// The whole image is stretched to target, so its proportions change when the two differ in shape.
bool drawImage(QPainter *painter, const QImage &image, const QRectF &target)
{
    if (!painter)
        return false;
    painter->drawImage(target, image, QRectF(0, 0, image.width(), image.height()), Qt::AutoColor);
    return true;
}

bool drawImageFile(QPainter *painter, const QString &fileName, const QRectF &target)
{
    if (!painter || fileName.isEmpty())
        return false;
    QImage image;
    if (!image.load(fileName))
        return false;
    return drawImage(painter, image, target);
}

bool drawImageFile(QPainter *painter, const QString &fileName, qreal x, qreal y, qreal width, qreal height)
{
    return drawImageFile(painter, fileName, QRectF(x, y, width, height));
}

// Traces the outline from the left end of the top edge down the left side, along the bottom and up
// the right side; closeSubpath then adds the top edge. Each arcTo takes the bounding square of a
// full circle, hence 2 * t and 2 * b. The radii are not limited here: t + b has to fit the height
// and twice the larger one the width, or the outline crosses itself.
bool drawRoundedRect(QPainter *painter, const QRectF &rect, const QColor &fill, const QColor &pen, qreal penWidth,
                     qreal topRadius, qreal bottomRadius)
{
    if (!painter)
        return false;
    const qreal x = rect.x();
    const qreal y = rect.y();
    const qreal w = rect.width();
    const qreal h = rect.height();
    const qreal t = topRadius;
    const qreal b = bottomRadius;
    QPainterPath path;
    path.moveTo(x + t, y);
    // Angles are in degrees, counter-clockwise from three o'clock, so this arc runs from the
    // circle's top to its left: with x = y = 0 and t = 10, from (10, 0) to (0, 10). A radius of 0
    // adds no arc and leaves a square corner.
    path.arcTo(QRectF(x, y, 2 * t, 2 * t), 90, 90);
    path.lineTo(x, y + h - b);
    path.arcTo(QRectF(x, y + h - 2 * b, 2 * b, 2 * b), 180, 90);
    path.lineTo(x + w - b, y + h);
    path.arcTo(QRectF(x + w - 2 * b, y + h - 2 * b, 2 * b, 2 * b), 270, 90);
    path.lineTo(x + w, y + t);
    path.arcTo(QRectF(x + w - 2 * t, y, 2 * t, 2 * t), 0, 90);
    path.closeSubpath();
    painter->setPen(QPen(pen, penWidth));
    painter->setBrush(QBrush(fill));
    painter->fillPath(path, fill);
    painter->drawPath(path);
    return true;
}

bool drawRoundedRect(QPainter *painter, qreal x, qreal y, qreal width, qreal height, const QColor &fill,
                     const QColor &pen, qreal penWidth, qreal topRadius, qreal bottomRadius)
{
    return drawRoundedRect(painter, QRectF(x, y, width, height), fill, pen, penWidth, topRadius, bottomRadius);
}

bool drawRoundedRect(QPainter *painter, qreal x, qreal y, qreal width, qreal height, const QJsonArray &fill,
                     const QJsonArray &pen, qreal penWidth, qreal topRadius, qreal bottomRadius)
{
    return drawRoundedRect(painter, QRectF(x, y, width, height), colorFromJson(fill), colorFromJson(pen), penWidth,
                           topRadius, bottomRadius);
}

bool drawRoundedRect(QPainter *painter, const QRectF &rect, const QJsonArray &fill, const QJsonArray &pen,
                     qreal penWidth, qreal topRadius, qreal bottomRadius)
{
    return drawRoundedRect(painter, rect, colorFromJson(fill), colorFromJson(pen), penWidth, topRadius, bottomRadius);
}

// The pen is centred on the circle's edge, so a radius of 10 with a pen of 4 reaches 12. A
// penWidth of 0 is Qt's cosmetic pen, one pixel wide, rather than no outline.
bool drawCircle(QPainter *painter, const QPointF &centre, qreal radius, const QColor &fill, const QColor &pen,
                qreal penWidth)
{
    if (!painter)
        return false;
    painter->setBrush(QBrush(fill));
    painter->setPen(QPen(pen, penWidth));
    painter->drawEllipse(centre, radius, radius);
    return true;
}

bool drawCircle(QPainter *painter, qreal centreX, qreal centreY, qreal radius, const QColor &fill, const QColor &pen,
                qreal penWidth)
{
    return drawCircle(painter, QPointF(centreX, centreY), radius, fill, pen, penWidth);
}

bool drawCircle(QPainter *painter, const QPoint &centre, qreal radius, const QColor &fill, const QColor &pen,
                qreal penWidth)
{
    return drawCircle(painter, QPointF(centre), radius, fill, pen, penWidth);
}

bool drawCircle(QPainter *painter, qreal centreX, qreal centreY, qreal radius, const QJsonArray &fill,
                const QJsonArray &pen, qreal penWidth)
{
    return drawCircle(painter, QPointF(centreX, centreY), radius, colorFromJson(fill), colorFromJson(pen), penWidth);
}

bool drawCircle(QPainter *painter, const QPoint &centre, qreal radius, const QJsonArray &fill, const QJsonArray &pen,
                qreal penWidth)
{
    return drawCircle(painter, QPointF(centre), radius, colorFromJson(fill), colorFromJson(pen), penWidth);
}

bool drawCircle(QPainter *painter, const QPointF &centre, qreal radius, const QJsonArray &fill, const QJsonArray &pen,
                qreal penWidth)
{
    return drawCircle(painter, centre, radius, colorFromJson(fill), colorFromJson(pen), penWidth);
}

bool drawText(QPainter *painter, qreal x, qreal y, const QString &text, const QString &family, qreal pointSize,
              qreal weight, const QColor &color, int flags, const QColor &shadowColor, int shadowDx, int shadowDy)
{
    if (!painter)
        return false;
    QFont font = painter->font();
    font.setFamily(family);
    font.setPointSizeF(pointSize);
    // Scales to QFont's weights, where 50 is Normal and 75 is Bold.
    font.setWeight(qRound(weight * 100));
    // The font has to be on the painter before boundingRect, which measures with the painter's
    // current font.
    painter->setFont(font);

    const QSizeF size = painter->boundingRect(QRectF(0, 0, MeasureExtent, MeasureExtent), text, QTextOption()).size();
    const QRectF textRect = anchoredRect(x, y, size, flags);
    if (shadowColor.alpha() > 0) {
        QRectF shadowRect = textRect;
        shadowRect.setLeft(textRect.left() + shadowDx);
        shadowRect.setTop(textRect.top() + shadowDy);
        painter->setPen(shadowColor);
        painter->drawText(shadowRect, flags, text);
    }
    painter->setPen(color);
    painter->drawText(textRect, flags, text);
    return true;
}

bool drawText(QPainter *painter, const QPointF &anchor, const QString &text, const QString &family, qreal pointSize,
              qreal weight, const QColor &color, int flags, const QColor &shadowColor, int shadowDx, int shadowDy)
{
    return drawText(painter, anchor.x(), anchor.y(), text, family, pointSize, weight, color, flags, shadowColor,
                    shadowDx, shadowDy);
}

// An empty shadowColor array means opaque black, since alpha then defaults to 255; a text without
// a shadow needs a fourth element of 0.
bool drawText(QPainter *painter, qreal x, qreal y, const QString &text, const QString &family, qreal pointSize,
              qreal weight, const QJsonArray &color, int flags, const QJsonArray &shadowColor, int shadowDx,
              int shadowDy)
{
    return drawText(painter, x, y, text, family, pointSize, weight, colorFromJson(color), flags,
                    colorFromJson(shadowColor), shadowDx, shadowDy);
}

bool drawText(QPainter *painter, const QPointF &anchor, const QString &text, const QString &family, qreal pointSize,
              qreal weight, const QJsonArray &color, int flags, const QJsonArray &shadowColor, int shadowDx,
              int shadowDy)
{
    return drawText(painter, anchor.x(), anchor.y(), text, family, pointSize, weight, colorFromJson(color), flags,
                    colorFromJson(shadowColor), shadowDx, shadowDy);
}

} // namespace vexa
