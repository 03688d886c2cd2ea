#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace vexa {

// The look of a workbook cell. Only the properties that were set take part: a format
// merged over another replaces just those, and an empty format leaves the cell plain.
// Formats are plain values; the workbook turns each distinct one into a style once.
class XlsxFormat
{
public:
    enum class HorizontalAlignment { Left, Center, Right };
    enum class VerticalAlignment { Bottom, Center };
    enum class BorderStyle { None, Thin };

    void setFontBold(bool bold);
    void setFontSize(double points);
    // Colours are taken without their alpha; an invalid colour unsets the property.
    void setFontColor(const QColor &color);
    void setTextWrap(bool wrap);
    void setHorizontalAlignment(HorizontalAlignment alignment);
    void setVerticalAlignment(VerticalAlignment alignment);
    // The same line on all four sides of the cell.
    void setBorderStyle(BorderStyle style);
    // A solid fill of the cell's background.
    void setPatternBackgroundColor(const QColor &color);
    // An Excel number format code such as "# ##0.###" or "dd.MM.yyyy".
    void setNumberFormat(const QString &format);

    // Takes over every property that other has set.
    void mergeFormat(const XlsxFormat &other);

    bool isEmpty() const;

    std::optional<bool> fontBold() const { return m_fontBold; }
    std::optional<double> fontSize() const { return m_fontSize; }
    std::optional<QRgb> fontColor() const { return m_fontColor; }
    std::optional<bool> textWrap() const { return m_textWrap; }
    std::optional<HorizontalAlignment> horizontalAlignment() const { return m_horizontalAlignment; }
    std::optional<VerticalAlignment> verticalAlignment() const { return m_verticalAlignment; }
    std::optional<BorderStyle> borderStyle() const { return m_borderStyle; }
    std::optional<QRgb> patternBackgroundColor() const { return m_patternBackgroundColor; }
    std::optional<QString> numberFormat() const { return m_numberFormat; }

    bool operator==(const XlsxFormat &other) const;
    bool operator!=(const XlsxFormat &other) const { return !(*this == other); }

private:
    std::optional<bool> m_fontBold;
    std::optional<double> m_fontSize;
    std::optional<QRgb> m_fontColor;
    std::optional<bool> m_textWrap;
    std::optional<HorizontalAlignment> m_horizontalAlignment;
    std::optional<VerticalAlignment> m_verticalAlignment;
    std::optional<BorderStyle> m_borderStyle;
    std::optional<QRgb> m_patternBackgroundColor;
    std::optional<QString> m_numberFormat;
};

uint qHash(const XlsxFormat &format, uint seed = 0);

} // namespace vexa
