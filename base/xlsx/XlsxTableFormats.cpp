/*
 * Builds six formats in the constructor by copying one and overriding what differs: the title,
 * column header and centred cell start from the base, the left and right cells from the centred
 * one. cellFormat() then picks among the three data cell formats and returns a reference into this
 * object, valid only as long as the object lives.
 */
#include "xlsx/XlsxTableFormats.h"

namespace vexa {

namespace {

const double baseFontSize = 10;
const double titleFontSize = 11;
const QRgb headerBackground = 0xFFC8EBFF;

} // namespace

XlsxTableFormats::XlsxTableFormats()
{
    m_base.setFontColor(Qt::black);
    m_base.setFontSize(baseFontSize);
    m_base.setTextWrap(true);
    m_base.setHorizontalAlignment(XlsxFormat::HorizontalAlignment::Left);
    m_base.setVerticalAlignment(XlsxFormat::VerticalAlignment::Center);
    m_base.setPatternBackgroundColor(Qt::white);

    // The copies are by value, so the base must be complete before this step.
    m_title = m_base;
    m_title.setFontBold(true);
    m_title.setFontSize(titleFontSize);

    m_columnHeader = m_base;
    m_columnHeader.setFontBold(true);
    m_columnHeader.setHorizontalAlignment(XlsxFormat::HorizontalAlignment::Center);
    m_columnHeader.setBorderStyle(XlsxFormat::BorderStyle::Thin);
    m_columnHeader.setPatternBackgroundColor(QColor::fromRgba(headerBackground));

    m_centreCell = m_base;
    m_centreCell.setHorizontalAlignment(XlsxFormat::HorizontalAlignment::Center);
    m_centreCell.setBorderStyle(XlsxFormat::BorderStyle::Thin);

    // Copying the centred cell brings the thin border along.
    m_leftCell = m_centreCell;
    m_leftCell.setHorizontalAlignment(XlsxFormat::HorizontalAlignment::Left);

    m_rightCell = m_centreCell;
    m_rightCell.setHorizontalAlignment(XlsxFormat::HorizontalAlignment::Right);
}

const XlsxFormat &XlsxTableFormats::cellFormat(Qt::Alignment alignment) const
{
    if (alignment & Qt::AlignHCenter)
        return m_centreCell;
    if (alignment & Qt::AlignRight)
        return m_rightCell;
    // Also reached by justified text and by flags with no horizontal part.
    return m_leftCell;
}

} // namespace vexa
