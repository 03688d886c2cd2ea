/*
 * Keeps a cell's look as nine optional properties and lets formats be merged, compared and hashed.
 * The setters fill single properties, colours first passing through rgbOf(). operator== and
 * qHash() cover the same nine, which is what lets a format serve as a hash key. A property added
 * to the class has to join mergeFormat() and operator== as well, or it would be lost in merging
 * and two different looks would count as equal.
 */
#include "xlsx/XlsxFormat.h"

#include <QHash>

namespace vexa {

namespace {

std::optional<QRgb> rgbOf(const QColor &color)
{
    if (!color.isValid())
        return std::nullopt;
    // rgb() returns the top byte as 0xFF; the mask leaves 0xRRGGBB. Black, 0xFF000000, becomes 0,
    // which still counts as set.
    return color.rgb() & 0xFFFFFFu;
}

template <typename T> void takeIfSet(std::optional<T> &target, const std::optional<T> &source)
{
    // Tests whether a value is present, not what it is: bold set to false replaces bold set to
    // true.
    if (source)
        target = source;
}

template <typename T> uint hashOf(const std::optional<T> &value, uint seed)
{
    using ::qHash;
    // An unset property passes the seed on unchanged. The XOR keeps a value whose qHash() gives
    // back the seed, as 0 may, apart from an unset one.
    return value ? qHash(*value, seed) ^ 0x9e3779b9u : seed;
}

// Turns a scoped enum into an int for hashOf(), keeping unset apart from the enumerator with value
// 0.
template <typename E> std::optional<int> asInt(const std::optional<E> &value)
{
    if (!value)
        return std::nullopt;
    return static_cast<int>(*value);
}

} // namespace

void XlsxFormat::setFontBold(bool bold)
{
    m_fontBold = bold;
}
void XlsxFormat::setFontSize(double points)
{
    m_fontSize = points;
}
void XlsxFormat::setFontColor(const QColor &color)
{
    m_fontColor = rgbOf(color);
}
void XlsxFormat::setTextWrap(bool wrap)
{
    m_textWrap = wrap;
}
void XlsxFormat::setHorizontalAlignment(HorizontalAlignment alignment)
{
    m_horizontalAlignment = alignment;
}
void XlsxFormat::setVerticalAlignment(VerticalAlignment alignment)
{
    m_verticalAlignment = alignment;
}
void XlsxFormat::setBorderStyle(BorderStyle style)
{
    m_borderStyle = style;
}
void XlsxFormat::setPatternBackgroundColor(const QColor &color)
{
    m_patternBackgroundColor = rgbOf(color);
}
void XlsxFormat::setNumberFormat(const QString &format)
{
    m_numberFormat = format;
}

void XlsxFormat::mergeFormat(const XlsxFormat &other)
{
    takeIfSet(m_fontBold, other.m_fontBold);
    takeIfSet(m_fontSize, other.m_fontSize);
    takeIfSet(m_fontColor, other.m_fontColor);
    takeIfSet(m_textWrap, other.m_textWrap);
    takeIfSet(m_horizontalAlignment, other.m_horizontalAlignment);
    takeIfSet(m_verticalAlignment, other.m_verticalAlignment);
    takeIfSet(m_borderStyle, other.m_borderStyle);
    takeIfSet(m_patternBackgroundColor, other.m_patternBackgroundColor);
    takeIfSet(m_numberFormat, other.m_numberFormat);
}

bool XlsxFormat::isEmpty() const
{
    return *this == XlsxFormat();
}

bool XlsxFormat::operator==(const XlsxFormat &other) const
{
    // An unset optional equals only another unset one, so bold set to false differs from bold
    // never set.
    return m_fontBold == other.m_fontBold && m_fontSize == other.m_fontSize && m_fontColor == other.m_fontColor
           && m_textWrap == other.m_textWrap && m_horizontalAlignment == other.m_horizontalAlignment
           && m_verticalAlignment == other.m_verticalAlignment && m_borderStyle == other.m_borderStyle
           && m_patternBackgroundColor == other.m_patternBackgroundColor && m_numberFormat == other.m_numberFormat;
}

uint qHash(const XlsxFormat &format, uint seed)
{
    uint h = seed;
    h = hashOf(format.fontBold(), h);
    h = hashOf(format.fontSize(), h);
    h = hashOf(format.fontColor(), h);
    h = hashOf(format.textWrap(), h);
    h = hashOf(asInt(format.horizontalAlignment()), h);
    h = hashOf(asInt(format.verticalAlignment()), h);
    h = hashOf(asInt(format.borderStyle()), h);
    h = hashOf(format.patternBackgroundColor(), h);
    return hashOf(format.numberFormat(), h);
}

} // namespace vexa
