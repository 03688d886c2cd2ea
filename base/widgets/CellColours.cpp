#include "widgets/CellColours.h"

#include <QApplication>
#include <QHash>
#include <QWidget>

#include <cmath>

namespace vexa {

namespace {

const int kLightnessStep = 4;

double channelLuminance(int value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb colour)
{
    return 0.2126 * channelLuminance(qRed(colour)) + 0.7152 * channelLuminance(qGreen(colour))
           + 0.0722 * channelLuminance(qBlue(colour));
}

QPalette paletteOf(const QWidget *view)
{
    if (!view)
        return QApplication::palette();
    view->ensurePolished();
    return view->palette();
}

// The colour's hue at another lightness; a grey takes the hue of the reference instead,
// so greys under a bluish skin stay bluish.
QColor withLightness(const QColor &colour, const QColor &reference, int lightness)
{
    const QColor source = colour.hslSaturation() == 0 ? reference : colour;
    return QColor::fromHsl(source.hslHue(), source.hslSaturation(), qBound(0, lightness, 255));
}

// The dark backgrounds found so far under a skin of that base and text. Large tables and
// cells that take their colour whenever they are painted ask for the same few marks again
// and again.
QHash<QRgb, QRgb> &knownBackgrounds(QRgb base, QRgb text)
{
    static QHash<quint64, QHash<QRgb, QRgb>> known;
    return known[(quint64(base) << 32) | text];
}

} // namespace

CellColours::CellColours(const QWidget *view)
    : CellColours(paletteOf(view))
{
}

CellColours::CellColours(const QPalette &viewPalette)
    : palette(viewPalette)
    , dark(viewPalette.color(QPalette::Text).lightness() > viewPalette.color(QPalette::Base).lightness())
{
}

QRgb CellColours::stripe(int number) const
{
    if (!dark)
        return lightStripe(number);
    return palette.color(number % 2 == 0 ? QPalette::Base : QPalette::AlternateBase).rgba();
}

// Under a dark skin a mark is as much lighter than the base as it was darker than white.
QRgb CellColours::background(QRgb light) const
{
    if (!dark)
        return light;
    if (light == kFirstStripe || light == kSecondStripe)
        return stripe(light == kFirstStripe ? 0 : 1);
    QHash<QRgb, QRgb> &backgrounds =
        knownBackgrounds(palette.color(QPalette::Base).rgba(), palette.color(QPalette::Text).rgba());
    auto known = backgrounds.constFind(light);
    if (known == backgrounds.constEnd())
        known = backgrounds.insert(light, darkBackground(light));
    return known.value();
}

QRgb CellColours::darkBackground(QRgb light) const
{
    const QColor base = palette.color(QPalette::Base);
    const QColor source = QColor::fromRgba(light);
    const QRgb text = palette.color(QPalette::Text).rgba();
    int lightness = base.lightness() + (255 - source.lightness());
    QColor result = withLightness(source, base, lightness);
    while (contrast(result.rgba(), text) < kMinimumContrast && lightness > 0) {
        lightness -= kLightnessStep;
        result = withLightness(source, base, lightness);
    }
    return result.rgba();
}

QRgb CellColours::text(QRgb light) const
{
    if (!dark)
        return light;
    const QColor base = palette.color(QPalette::Base);
    const QColor source = QColor::fromRgba(light);
    int lightness = qMax(source.lightness(), 255 - source.lightness());
    QColor result = withLightness(source, palette.color(QPalette::Text), lightness);
    while (contrast(result.rgba(), base.rgba()) < kMinimumContrast && lightness < 255) {
        lightness += kLightnessStep;
        result = withLightness(source, palette.color(QPalette::Text), lightness);
    }
    return result.rgba();
}

double CellColours::contrast(QRgb first, QRgb second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    return (qMax(a, b) + 0.05) / (qMin(a, b) + 0.05);
}

} // namespace vexa
