#pragma once

#include "xlsx/XlsxFormat.h"

namespace vexa {

// The look of a table written to a workbook, shared by every table export: black 10-point
// wrapped text, left and vertically centred, on white; the title bold at 11 points; the
// column and row headers bold, centred and framed on light blue; the data cells framed
// and aligned as in the table.
class XlsxTableFormats
{
public:
    XlsxTableFormats();

    const XlsxFormat &base() const { return m_base; }
    const XlsxFormat &title() const { return m_title; }
    const XlsxFormat &columnHeader() const { return m_columnHeader; }
    const XlsxFormat &centreCell() const { return m_centreCell; }
    const XlsxFormat &leftCell() const { return m_leftCell; }
    const XlsxFormat &rightCell() const { return m_rightCell; }

    // The data cell format for a cell's horizontal alignment: centred when it holds the
    // centre flag, else right when it holds the right flag, else left.
    const XlsxFormat &cellFormat(Qt::Alignment alignment) const;

private:
    XlsxFormat m_base;
    XlsxFormat m_title;
    XlsxFormat m_columnHeader;
    XlsxFormat m_centreCell;
    XlsxFormat m_leftCell;
    XlsxFormat m_rightCell;
};

} // namespace vexa
