#pragma once

#include "xlsx/XlsxFormat.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <memory>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace vexa {

class SheetDataStore;

// An .xlsx workbook that is filled sheet by sheet and saved once it is complete.
// Rows and columns count from 1. Every call returns false and leaves a text in
// lastError() when it cannot do what was asked; nothing is thrown.
//
// Cells go to the sheet added last. Texts are always stored as texts, so a value
// such as "=A1+1" never becomes a formula. The workbook is assembled in a private
// temporary folder and copied under its final name through a temporary file in the
// target folder that is renamed at the end: a failed save leaves no partial file and
// an earlier file of that name untouched.
class XlsxWorkbook
{
public:
    enum class Mode {
        // Cells may be written in any order.
        AnyOrder,
        // Rows go to disk as soon as a later row is written, which keeps large exports
        // small in memory; each sheet's rows must then be written top to bottom. All
        // sheets share one temporary file, so the number of sheets needs no file handles.
        RowOrder,
    };

    static constexpr int maxRows = 1048576;
    static constexpr int maxColumns = 16384;
    static constexpr int maxSheetNameLength = 31;
    static constexpr int maxTextLength = 32767;

    explicit XlsxWorkbook(Mode mode = Mode::AnyOrder);
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook &) = delete;
    XlsxWorkbook &operator=(const XlsxWorkbook &) = delete;

    // Adds a sheet that receives the following cells. A name the workbook format does
    // not accept is made acceptable: forbidden characters become "_", it is cut to 31
    // characters and, when another sheet already has it, numbered.
    bool addSheet(const QString &name);
    QStringList sheetNames() const { return m_sheetNames; }

    bool writeString(int row, int column, const QString &text, const XlsxFormat &format = {});
    bool writeNumber(int row, int column, double value, const XlsxFormat &format = {});
    // A date cell; a format without a number format shows it as yyyy-mm-dd.
    bool writeDate(int row, int column, const QDate &date, const XlsxFormat &format = {});
    // Merges the range and puts the text, with the format, into its first cell.
    bool mergeRange(int firstRow, int firstColumn, int lastRow, int lastColumn, const QString &text,
                    const XlsxFormat &format = {});

    bool setRowHeight(int row, double points);
    bool setColumnWidth(int column, double characters);

    // Writes the workbook under the file name. After the first call the workbook
    // takes no more cells; it can still be saved under other names.
    bool save(const QString &fileName);

    QString lastError() const { return m_lastError; }

private:
    struct Range
    {
        int firstRow, firstColumn, lastRow, lastColumn;
    };

    bool fail(const QString &error);
    bool check(int result);
    bool checkStore();
    bool attachStore(lxw_worksheet *sheet);
    void closeRows(lxw_worksheet *sheet);
    bool checkWritable();
    bool checkCell(int row, int column);
    QString uniqueSheetName(const QString &requested) const;
    bool sheetNameTaken(const QString &name) const;
    lxw_format *formatFor(const XlsxFormat &format);
    bool finish();
    bool copyTo(const QString &fileName);

    Mode m_mode;
    QTemporaryDir m_tempDir;
    QByteArray m_tempDirPath;
    QString m_assembledPath;
    std::unique_ptr<SheetDataStore> m_store;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    QStringList m_sheetNames;
    QSet<QString> m_foldedSheetNames;
    QVector<Range> m_merges;
    QHash<XlsxFormat, lxw_format *> m_formats;
    bool m_finished = false;
    QString m_finishError;
    QString m_lastError;
};

} // namespace vexa
