#pragma once

#include <QColor>
#include <QJsonArray>
#include <QPointF>
#include <QRectF>
#include <QString>

class QImage;
class QPainter;

// One-call drawing on a QPainter. Each returns false for a null painter (and drawImageFile
// also when there is no image to draw), true after drawing; the pen, brush and font they
// set stay on the painter. Colour arrays are [red, green, blue, alpha] (colorFromJson).
namespace vexa {

// Reads each present element as an integer and keeps its lowest eight bits; missing
// elements give 0 for red, green and blue and 255 for alpha.
QColor colorFromJson(const QJsonArray &array);
QColor colorFromBytes(const QByteArray &bytes);

bool drawImage(QPainter *painter, const QImage &image, qreal x, qreal y, qreal width, qreal height);
bool drawImage(QPainter *painter, const QImage &image, const QRectF &target);
bool drawImageFile(QPainter *painter, const QString &fileName, const QRectF &target);
bool drawImageFile(QPainter *painter, const QString &fileName, qreal x, qreal y, qreal width, qreal height);

// A rectangle whose top corners have the radius topRadius and bottom corners bottomRadius.
bool drawRoundedRect(QPainter *painter, const QRectF &rect, const QColor &fill, const QColor &pen, qreal penWidth,
                     qreal topRadius, qreal bottomRadius);
bool drawRoundedRect(QPainter *painter, qreal x, qreal y, qreal width, qreal height, const QColor &fill,
                     const QColor &pen, qreal penWidth, qreal topRadius, qreal bottomRadius);
bool drawRoundedRect(QPainter *painter, qreal x, qreal y, qreal width, qreal height, const QJsonArray &fill,
                     const QJsonArray &pen, qreal penWidth, qreal topRadius, qreal bottomRadius);
bool drawRoundedRect(QPainter *painter, const QRectF &rect, const QJsonArray &fill, const QJsonArray &pen,
                     qreal penWidth, qreal topRadius, qreal bottomRadius);

bool drawCircle(QPainter *painter, const QPointF &centre, qreal radius, const QColor &fill, const QColor &pen,
                qreal penWidth);
bool drawCircle(QPainter *painter, qreal centreX, qreal centreY, qreal radius, const QColor &fill, const QColor &pen,
                qreal penWidth);
bool drawCircle(QPainter *painter, const QPoint &centre, qreal radius, const QColor &fill, const QColor &pen,
                qreal penWidth);
bool drawCircle(QPainter *painter, qreal centreX, qreal centreY, qreal radius, const QJsonArray &fill,
                const QJsonArray &pen, qreal penWidth);
bool drawCircle(QPainter *painter, const QPoint &centre, qreal radius, const QJsonArray &fill, const QJsonArray &pen,
                qreal penWidth);
bool drawCircle(QPainter *painter, const QPointF &centre, qreal radius, const QJsonArray &fill, const QJsonArray &pen,
                qreal penWidth);

// Text placed by its anchor: the alignment flags say which point of the text's bounding
// rectangle lies on the anchor (centre, right/bottom edge, otherwise left/top). The weight
// is on the scale 0..1 (0.5 normal, 0.75 bold). A shadow colour that is not fully
// transparent draws a shadow shifted by (shadowDx, shadowDy) first.
bool drawText(QPainter *painter, qreal x, qreal y, const QString &text, const QString &family, qreal pointSize,
              qreal weight, const QColor &color, int flags, const QColor &shadowColor, int shadowDx, int shadowDy);
bool drawText(QPainter *painter, const QPointF &anchor, const QString &text, const QString &family, qreal pointSize,
              qreal weight, const QColor &color, int flags, const QColor &shadowColor, int shadowDx, int shadowDy);
bool drawText(QPainter *painter, qreal x, qreal y, const QString &text, const QString &family, qreal pointSize,
              qreal weight, const QJsonArray &color, int flags, const QJsonArray &shadowColor, int shadowDx,
              int shadowDy);
bool drawText(QPainter *painter, const QPointF &anchor, const QString &text, const QString &family, qreal pointSize,
              qreal weight, const QJsonArray &color, int flags, const QJsonArray &shadowColor, int shadowDx,
              int shadowDy);

} // namespace vexa
