#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace vexa {

// The one place that decides the colours code gives single cells of a view (stripes,
// marks of rows and values, coloured texts). Callers name the colour of the light look,
// the one the lists have always shown; in a light look it is used as it is. Under a dark
// skin (the view's text lighter than its base) the stripes are the view's own base and
// alternate base, and any other colour keeps its hue at a lightness dark enough for the
// skin's text (texts: light enough on the base), so nothing shows light text on a light cell.
class CellColours
{
public:
    // The colours of the view as its style sheet makes them (it is polished first); a null
    // view takes the application's palette.
    explicit CellColours(const QWidget *view);
    explicit CellColours(const QPalette &palette);

    static const QRgb kFirstStripe = 0xFFFFFFFF;
    static const QRgb kSecondStripe = 0xFFF0F0F0;
    // The lowest contrast of text on a cell that these colours keep under a dark skin.
    static constexpr double kMinimumContrast = 4.5;

    bool isDark() const { return dark; }
    // Stripe 0 (white) and 1 (light grey), by the parity of the number: in the light look,
    // and as the view shows it.
    static QRgb lightStripe(int number) { return number % 2 == 0 ? kFirstStripe : kSecondStripe; }
    QRgb stripe(int number) const;
    QRgb background(QRgb light) const;
    QRgb text(QRgb light) const;

    // The contrast ratio of two colours, 1 (same lightness) to 21 (black on white).
    static double contrast(QRgb first, QRgb second);

private:
    QRgb darkBackground(QRgb light) const;

    QPalette palette;
    bool dark = false;
};

} // namespace vexa
