/*
 * Writes sheets through libxlsxwriter into a file in a temporary folder and copies it to its
 * destination on save. The cell writers act on the sheet added last, and take rows and columns
 * counted from 1. In row-order mode the rows pass through a SheetDataStore, which is asked for
 * failures after the library's calls, since a lost write may show only there. The first save
 * assembles the workbook and ends all changes; later saves only copy the assembled file again.
 */
#include "xlsx/XlsxWorkbook.h"

#include "xlsx/SheetDataStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vexa {

namespace {

const char *const errorContext = "vexa::XlsxWorkbook";
const QString forbiddenSheetNameCharacters = QStringLiteral("[]:*?/\\");
const QString defaultDateFormat = QStringLiteral("yyyy-mm-dd");
const QDate firstDate(1900, 1, 1);
// Small enough to add little to the memory a row-order export keeps low.
const qint64 copyChunkSize = 1 << 16;

QString tr(const char *text)
{
    return QCoreApplication::translate(errorContext, text);
}

// Excel reads "_xHHHH_" inside a text as an escaped character; a literal one has its
// underscore escaped so the text comes back as written.
QString protectEscapes(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    QString result = text;
    // The code 005F is the underscore itself: "_x000D_" becomes "_x005F_x000D_", which Excel shows
    // as "_x000D_".
    return result.replace(escape, QStringLiteral("_x005F_\\1"));
}

// Cuts to at most length UTF-16 units without splitting a surrogate pair.
QString cut(const QString &text, int length)
{
    if (text.size() <= length)
        return text;
    // A high surrogate in the last place kept would lose its other half, so the cut moves back by
    // one: a letter followed by an emoji, cut to 2 units, leaves just the letter.
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

QString cleanSheetName(const QString &name)
{
    QString clean = name;
    for (QChar &c : clean) {
        if (forbiddenSheetNameCharacters.contains(c))
            c = QLatin1Char('_');
    }
    // The cut comes before the apostrophe tests because it can bring an apostrophe from inside the
    // name to its end.
    clean = cut(clean, XlsxWorkbook::maxSheetNameLength);
    // Excel refuses a name that starts or ends with an apostrophe.
    if (clean.startsWith(QLatin1Char('\'')))
        clean[0] = QLatin1Char('_');
    // An empty name fails this test, so the index below it is never -1.
    if (clean.endsWith(QLatin1Char('\'')))
        clean[clean.size() - 1] = QLatin1Char('_');
    return clean;
}

// Black arrives here as 0, because XlsxFormat drops the alpha byte of its colours.
lxw_color_t colorOf(QRgb rgb)
{
    // libxlsxwriter reads 0 as "no colour"; black has its own value.
    return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : rgb;
}

uint8_t horizontalAlignmentOf(XlsxFormat::HorizontalAlignment alignment)
{
    // With no default case, a compiler that warns about switches can report an enumerator added
    // later and not handled here.
    switch (alignment) {
    case XlsxFormat::HorizontalAlignment::Left:
        return LXW_ALIGN_LEFT;
    case XlsxFormat::HorizontalAlignment::Center:
        return LXW_ALIGN_CENTER;
    case XlsxFormat::HorizontalAlignment::Right:
        return LXW_ALIGN_RIGHT;
    }
    return LXW_ALIGN_NONE;
}

uint8_t verticalAlignmentOf(XlsxFormat::VerticalAlignment alignment)
{
    switch (alignment) {
    case XlsxFormat::VerticalAlignment::Bottom:
        return LXW_ALIGN_VERTICAL_BOTTOM;
    case XlsxFormat::VerticalAlignment::Center:
        return LXW_ALIGN_VERTICAL_CENTER;
    }
    return LXW_ALIGN_NONE;
}

uint8_t borderOf(XlsxFormat::BorderStyle style)
{
    return style == XlsxFormat::BorderStyle::Thin ? LXW_BORDER_THIN : LXW_BORDER_NONE;
}

} // namespace

XlsxWorkbook::XlsxWorkbook(Mode mode)
    : m_mode(mode)
{
    // After a failure the constructor returns without a workbook; checkWritable() then refuses
    // every change and leaves the message set here in place.
    if (!m_tempDir.isValid()) {
        fail(tr("Cannot create a temporary folder: %1").arg(m_tempDir.errorString()));
        return;
    }
    m_tempDirPath = QFile::encodeName(m_tempDir.path());
    m_assembledPath = m_tempDir.filePath(QStringLiteral("workbook.xlsx"));
    // The store exists in row-order mode only, and the other methods test m_store to tell the
    // modes apart.
    if (mode == Mode::RowOrder) {
        m_store = std::make_unique<SheetDataStore>(m_tempDir.filePath(QStringLiteral("sheets.dat")));
        if (m_store->failed()) {
            fail(m_store->lastError());
            return;
        }
    }
    lxw_workbook_options options = {};
    options.constant_memory = mode == Mode::RowOrder ? LXW_TRUE : LXW_FALSE;
    // The options hold a bare pointer, so the encoded path lives in a member; a temporary would be
    // gone before workbook_new_opt() reads it.
    options.tmpdir = m_tempDirPath.data();
    m_workbook = workbook_new_opt(QFile::encodeName(m_assembledPath).constData(), &options);
    if (!m_workbook)
        fail(tr("Cannot create the workbook"));
}

// finish() sets m_workbook to null once the workbook has been freed, so this frees only one that
// was never assembled.
XlsxWorkbook::~XlsxWorkbook()
{
    // The row streams of an unsaved workbook are closed by the store.
    if (m_workbook)
        lxw_workbook_free(m_workbook);
}

bool XlsxWorkbook::addSheet(const QString &name)
{
    if (!checkWritable())
        return false;
    // The store's streams share one write buffer, so the previous sheet must hand over its last
    // row before a new stream is opened and written.
    if (m_sheet && m_store)
        closeRows(m_sheet);
    if (!checkStore())
        return false;
    const QString sheetName = uniqueSheetName(name);
    lxw_worksheet *sheet = workbook_add_worksheet(m_workbook, sheetName.toUtf8().constData());
    if (!sheet)
        return fail(tr("Cannot add the sheet \"%1\"").arg(sheetName));
    if (!attachStore(sheet))
        return false;
    m_sheet = sheet;
    m_sheetNames.append(sheetName);
    m_foldedSheetNames.insert(sheetName.toCaseFolded());
    // Overlaps matter within one sheet only, so the list starts afresh.
    m_merges.clear();
    return true;
}

bool XlsxWorkbook::writeString(int row, int column, const QString &text, const XlsxFormat &format)
{
    if (!checkCell(row, column))
        return false;
    // size() counts UTF-16 units, so an emoji outside the basic plane counts as two.
    if (text.size() > maxTextLength)
        return fail(tr("A cell text is longer than %1 characters").arg(maxTextLength));
    // The library counts from 0: cell (1, 1) goes out as (0, 0). The UTF-8 temporary lives until
    // the whole call has returned.
    return check(worksheet_write_string(m_sheet, row - 1, column - 1, protectEscapes(text).toUtf8().constData(),
                                        formatFor(format)));
}

bool XlsxWorkbook::writeNumber(int row, int column, double value, const XlsxFormat &format)
{
    if (!checkCell(row, column))
        return false;
    // A number cell has no form for NaN or infinity.
    if (!std::isfinite(value))
        return fail(tr("A cell number is not finite"));
    return check(worksheet_write_number(m_sheet, row - 1, column - 1, value, formatFor(format)));
}

bool XlsxWorkbook::writeDate(int row, int column, const QDate &date, const XlsxFormat &format)
{
    if (!checkCell(row, column))
        return false;
    // 1900-01-01 and 9999-12-31 are the first and last dates accepted.
    if (!date.isValid() || date < firstDate || date.year() > 9999)
        return fail(tr("The date %1 cannot be stored in a workbook").arg(date.toString(Qt::ISODate)));
    XlsxFormat dateFormat = format;
    // Excel stores a date as a serial number, which would show as a bare number without a date
    // format. The default goes into a copy, so the caller's format stays as it was.
    if (!format.numberFormat())
        dateFormat.setNumberFormat(defaultDateFormat);
    // Zeroing the struct leaves the time at midnight.
    lxw_datetime value = {};
    value.year = date.year();
    value.month = date.month();
    value.day = date.day();
    return check(worksheet_write_datetime(m_sheet, row - 1, column - 1, &value, formatFor(dateFormat)));
}

bool XlsxWorkbook::mergeRange(int firstRow, int firstColumn, int lastRow, int lastColumn, const QString &text,
                              const XlsxFormat &format)
{
    if (!checkCell(firstRow, firstColumn) || !checkCell(lastRow, lastColumn))
        return false;
    if (lastRow < firstRow || lastColumn < firstColumn || (firstRow == lastRow && firstColumn == lastColumn))
        return fail(tr("A merged range needs at least two cells, first to last"));
    for (const Range &merged : qAsConst(m_merges)) {
        // Two ranges overlap when they share both a row and a column, ends included. Rows 1 to 2
        // and rows 2 to 3 of one column meet in row 2: 1 <= 3 and 2 <= 2.
        if (firstRow <= merged.lastRow && merged.firstRow <= lastRow && firstColumn <= merged.lastColumn
            && merged.firstColumn <= lastColumn)
            return fail(tr("Merged ranges must not overlap"));
    }
    if (text.size() > maxTextLength)
        return fail(tr("A cell text is longer than %1 characters").arg(maxTextLength));
    if (!check(worksheet_merge_range(m_sheet, firstRow - 1, firstColumn - 1, lastRow - 1, lastColumn - 1,
                                     protectEscapes(text).toUtf8().constData(), formatFor(format))))
        return false;
    // Recorded only once the library has accepted the range, so a refused one does not block later
    // merges.
    m_merges.append({firstRow, firstColumn, lastRow, lastColumn});
    return true;
}

bool XlsxWorkbook::setRowHeight(int row, double points)
{
    if (!checkCell(row, 1))
        return false;
    // NaN is not below 0, so the sign test alone would let it pass.
    if (!std::isfinite(points) || points < 0)
        return fail(tr("A row height must not be negative"));
    return check(worksheet_set_row(m_sheet, row - 1, points, nullptr));
}

bool XlsxWorkbook::setColumnWidth(int column, double characters)
{
    if (!checkCell(1, column))
        return false;
    if (!std::isfinite(characters) || characters < 0)
        return fail(tr("A column width must not be negative"));
    return check(worksheet_set_column(m_sheet, column - 1, column - 1, characters, nullptr));
}

bool XlsxWorkbook::save(const QString &fileName)
{
    if (!finish())
        return false;
    if (!copyTo(fileName))
        return false;
    // Only failures of the store, the assembly or the copy stop a save; the message of an earlier
    // refused call is dropped here.
    m_lastError.clear();
    return true;
}

// Returns false so that callers can report and leave in one statement. The newest error replaces
// the one before, while the store keeps its first.
bool XlsxWorkbook::fail(const QString &error)
{
    m_lastError = error;
    return false;
}

bool XlsxWorkbook::check(int result)
{
    // The library's success is not enough in row-order mode, where the store may have failed
    // meanwhile.
    if (result == LXW_NO_ERROR)
        return checkStore();
    // The library gives this same code for a row above the current one. checkCell() has already
    // tested the sheet's bounds, so here the code is taken to mean the order of rows.
    if (result == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE && m_mode == Mode::RowOrder)
        return fail(tr("Rows must be written top to bottom in this workbook"));
    return fail(QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(result))));
}

// A row-order sheet writes its earlier rows while later ones are added: a failed write
// (a full disk, a file size limit) shows in the store.
bool XlsxWorkbook::checkStore()
{
    if (m_store && m_store->failed())
        return fail(m_store->lastError());
    return true;
}

// Ends the writing of a row-order sheet: its last row goes to the store now, while it is
// still the one being written, so the store keeps each sheet's bytes together; and the
// sheet's row of cell slots (16,384 pointers, 128 KiB) is given back, which would
// otherwise be held for every sheet until the workbook is saved. Nothing reads it once
// the last row is written.
void XlsxWorkbook::closeRows(lxw_worksheet *sheet)
{
    lxw_worksheet_write_single_row(sheet);
    free(sheet->array);
    // The sheet lives on until the workbook is freed and must not keep a pointer to freed memory.
    sheet->array = nullptr;
    // The result can be ignored because a failure stays in the store: addSheet() and finish() ask
    // for it right after.
    m_store->endStream(sheet->optimize_tmpfile);
}

// Swaps the sheet's own temporary row file for a stream of the shared store.
bool XlsxWorkbook::attachStore(lxw_worksheet *sheet)
{
    if (!m_store)
        return true;
    FILE *stream = m_store->openStream();
    if (!stream)
        return fail(m_store->lastError());
    // The stream is opened first, so that on failure the sheet still has its own file. Closing
    // that file gives its handle back at once.
    fclose(sheet->optimize_tmpfile);
    // The library keeps the row file in both fields; one left unchanged would point to the closed
    // FILE.
    sheet->optimize_tmpfile = stream;
    sheet->file = stream;
    return true;
}

bool XlsxWorkbook::checkWritable()
{
    // Tested before m_workbook, which is null after finish() too; otherwise a write after saving
    // would fail without a message of its own.
    if (m_finished)
        return fail(tr("The workbook has been saved and takes no more changes"));
    if (!m_workbook)
        return false; // lastError already tells why the workbook could not be made
    return true;
}

bool XlsxWorkbook::checkCell(int row, int column)
{
    if (!checkWritable())
        return false;
    if (!m_sheet)
        return fail(tr("No sheet has been added"));
    if (row < 1 || row > maxRows || column < 1 || column > maxColumns)
        return fail(tr("The cell (%1, %2) lies outside a sheet").arg(row).arg(column));
    return true;
}

QString XlsxWorkbook::uniqueSheetName(const QString &requested) const
{
    QString base = cleanSheetName(requested);
    // With two sheets present an empty name becomes "Sheet3". That name may itself be taken, so it
    // goes through the loop as well.
    if (base.isEmpty())
        base = QStringLiteral("Sheet%1").arg(m_sheetNames.size() + 1);
    QString name = base;
    for (int n = 2; sheetNameTaken(name); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        // Cuts the base, not the last attempt, so suffixes do not pile up: "Data" leads to "Data
        // (2)", then "Data (3)". The base gives up as many units as the suffix needs to stay
        // within the limit.
        name = cut(base, maxSheetNameLength - suffix.size()) + suffix;
    }
    return name;
}

bool XlsxWorkbook::sheetNameTaken(const QString &name) const
{
    // Excel tells sheet names apart without regard to case.
    return m_foldedSheetNames.contains(name.toCaseFolded());
}

lxw_format *XlsxWorkbook::formatFor(const XlsxFormat &format)
{
    // A null format leaves the cell with the workbook's default look.
    if (format.isEmpty())
        return nullptr;
    // A new key gets a null entry, filled through this reference. Nothing may be inserted into
    // m_formats while the reference is in use, as a growing hash can move its entries.
    lxw_format *&made = m_formats[format];
    if (made)
        return made;
    made = workbook_add_format(m_workbook);
    if (format.fontBold().value_or(false))
        format_set_bold(made);
    if (format.fontSize())
        format_set_font_size(made, *format.fontSize());
    if (format.fontColor())
        format_set_font_color(made, colorOf(*format.fontColor()));
    if (format.textWrap().value_or(false))
        format_set_text_wrap(made);
    // The library keeps horizontal and vertical alignment apart, so the second format_set_align()
    // call does not undo the first.
    if (format.horizontalAlignment())
        format_set_align(made, horizontalAlignmentOf(*format.horizontalAlignment()));
    if (format.verticalAlignment())
        format_set_align(made, verticalAlignmentOf(*format.verticalAlignment()));
    if (format.borderStyle())
        format_set_border(made, borderOf(*format.borderStyle()));
    if (format.patternBackgroundColor()) {
        format_set_pattern(made, LXW_PATTERN_SOLID);
        format_set_bg_color(made, colorOf(*format.patternBackgroundColor()));
    }
    if (format.numberFormat())
        format_set_num_format(made, format.numberFormat()->toUtf8().constData());
    return made;
}

// Assembles the workbook in the temporary folder, once.
bool XlsxWorkbook::finish()
{
    if (!m_finished) {
        if (!m_workbook)
            return false;
        // Set before the work starts, so a failed assembly is not tried again; later saves report
        // the stored m_finishError.
        m_finished = true;
        if (m_sheet && m_store)
            closeRows(m_sheet);
        // Rows that did not all reach the disk would make a sheet that ends mid-element.
        if (m_store && m_store->failed()) {
            m_finishError = m_store->lastError();
            // Frees the workbook without assembling it, whereas workbook_close() would build a
            // file from the incomplete rows.
            lxw_workbook_free(m_workbook);
        } else {
            // Must come before workbook_close(), which reads the row streams back.
            if (m_store)
                m_store->prepareReading();
            const lxw_error result = workbook_close(m_workbook);
            // A read that fails during the assembly is recorded in the store, so the store is
            // asked even when the library reports success.
            if (result != LXW_NO_ERROR)
                m_finishError = tr("Cannot assemble the workbook: %1").arg(QString::fromUtf8(lxw_strerror(result)));
            else if (m_store && m_store->failed())
                m_finishError = m_store->lastError();
        }
        // The workbook and its sheets are freed on both paths, workbook_close() doing so itself;
        // neither pointer may be used again.
        m_workbook = nullptr;
        m_sheet = nullptr;
    }
    if (!m_finishError.isEmpty())
        return fail(m_finishError);
    return true;
}

bool XlsxWorkbook::copyTo(const QString &fileName)
{
    QFile source(m_assembledPath);
    if (!source.open(QIODevice::ReadOnly))
        return fail(tr("Cannot read the assembled workbook: %1").arg(source.errorString()));
    // QSaveFile writes beside the target and replaces it on commit(), so a failed copy leaves an
    // existing file as it was.
    QSaveFile target(fileName);
    if (!target.open(QIODevice::WriteOnly))
        return fail(tr("Cannot create the file %1: %2").arg(fileName, target.errorString()));
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(copyChunkSize);
        // An empty chunk before the end means that reading failed; without this test the loop
        // would never end.
        if (chunk.isEmpty() || target.write(chunk) != chunk.size()) {
            const QString reason = chunk.isEmpty() ? source.errorString() : target.errorString();
            target.cancelWriting();
            return fail(tr("Cannot write the file %1: %2").arg(fileName, reason));
        }
    }
    if (!target.commit())
        return fail(tr("Cannot write the file %1: %2").arg(fileName, target.errorString()));
    return true;
}

} // namespace vexa
