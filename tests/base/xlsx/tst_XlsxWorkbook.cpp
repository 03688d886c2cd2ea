/*
 * Builds workbooks with XlsxWorkbook, saves them into a fresh temporary folder and reads them
 * back, so the tests judge the file on disk and not the object in memory. The usual path is a data
 * row with a mode, a workbook in that mode, saveAndRead(), and comparisons on the XlsxReader it
 * returns. Tests of failing saves also look at what is left in the folder. Two tests need a
 * process limit that must not stay in force for the others, so inChild() runs their work in a
 * forked process and passes back a text.
 */
#include "XlsxReader.h"

#include "testkit/WithoutPermissionOverride.h"
#include "xlsx/XlsxTableFormats.h"
#include "xlsx/XlsxWorkbook.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <functional>
#include <limits>

using vexa::XlsxFormat;
using vexa::XlsxWorkbook;
using Operation = std::function<bool(XlsxWorkbook &)>;

// Makes the two types usable as columns of a test data table; addColumn() and QFETCH compile for
// declared types, so this must stand before the first use.
Q_DECLARE_METATYPE(XlsxWorkbook::Mode)
Q_DECLARE_METATYPE(Operation)

namespace {

const char *modeName(XlsxWorkbook::Mode mode)
{
    return mode == XlsxWorkbook::Mode::AnyOrder ? "any order" : "row order";
}

// Data functions loop over this list, so a mode added here is tested by them too. modeName() then
// needs a name for it, since it calls whatever is not AnyOrder "row order".
const XlsxWorkbook::Mode modes[] = {XlsxWorkbook::Mode::AnyOrder, XlsxWorkbook::Mode::RowOrder};

// Runs the work in a forked child with the given resource limit and returns what it
// reported: its lastError() text, or "ok". The limit and what the work does to the
// process stay in the child.
QString inChild(int resource, rlim_t limit, const std::function<QString()> &work)
{
    // The pipe carries the report from child to parent: channel[0] is the end to read, channel[1]
    // the end to write. It must exist before fork() so that both processes share it.
    int channel[2];
    if (pipe(channel) != 0)
        return QStringLiteral("pipe failed");
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // The soft and the hard limit are the same, and they are set before the work starts. If
        // that fails, the work is not run and the report says so.
        const rlimit bounds{limit, limit};
        signal(SIGXFSZ, SIG_IGN); // an over-long write fails instead of ending the process
        QByteArray report = setrlimit(resource, &bounds) == 0 ? work().toUtf8() : QByteArray("setrlimit failed");
        if (write(channel[1], report.constData(), size_t(report.size())) < 0)
            _exit(2);
        // Ends the child at once. Returning would go on with the parent's test run, and exit()
        // would run its exit handlers and flush a second copy of its buffered output.
        _exit(0);
    }
    // The parent has to give up its own copy of the write end, or read() would wait for ever after
    // the child is gone: end of file comes when the last copy is closed.
    close(channel[1]);
    QByteArray report;
    char buffer[4096];
    // Reading goes before waitpid(): a report larger than the pipe holds blocks the child until
    // someone reads, and a parent already waiting for its end would hang with it.
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, int(n));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal, or one that could not send its report (exit code 2), must not
    // pass as a normal answer. The raw wait status is put in the message with whatever text had
    // arrived.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("the child ended abnormally (%1): %2").arg(status).arg(QString::fromUtf8(report));
    return QString::fromUtf8(report);
}

// Runs unzip with the given arguments and hands back its output, or an empty array when the exit
// code is not 0. There is no separate error for the caller; the checks on the content fail
// instead.
QByteArray unzipped(const QStringList &arguments)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), arguments);
    unzip.waitForFinished(120000);
    return unzip.exitCode() == 0 ? unzip.readAllStandardOutput() : QByteArray();
}

} // namespace

class TestXlsxWorkbook : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void textsStayTexts_data();
    void textsStayTexts();
    void numbers_data();
    void numbers();
    void dates_data();
    void dates();
    void formatsReadBack_data();
    void formatsReadBack();
    void mergedFormatTakesOnlySetProperties();
    void layout_data();
    void layout();
    void sheetNames_data();
    void sheetNames();
    void rejectedCalls_data();
    void rejectedCalls();
    void rowOrderNeedsRowsTopToBottom_data();
    void rowOrderNeedsRowsTopToBottom();
    void saveReplacesEarlierFile();
    void failedSaveLeavesNoFile_data();
    void failedSaveLeavesNoFile();
    void unwritableFolderKeepsEarlierFile();
    void savedWorkbookTakesNoMoreCells();
    void workbookWithoutSheetsHasOneEmptySheet();
    void unsavedWorkbookKeepsNoFilesOpen_data();
    void unsavedWorkbookKeepsNoFilesOpen();
    void manySheetsUnderFileLimit();
    void failedRowWriteFailsTheSave();

private:
    XlsxReader saveAndRead(XlsxWorkbook &workbook);
    void addModeRows(const char *name);

    QScopedPointer<QTemporaryDir> m_dir;
};

// Qt Test calls this before each test function and again before each of its data rows. Replacing
// the folder deletes the earlier one, so a test may count on an empty folder, as the checks with
// entryList() do.
void TestXlsxWorkbook::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

// Saves as out.xlsx and reads that file. A failed save gives a warning but no test failure by
// itself; the file is then missing and the reader invalid, which is why callers check isValid()
// first. After a successful save the workbook takes no more cells.
XlsxReader TestXlsxWorkbook::saveAndRead(XlsxWorkbook &workbook)
{
    const QString fileName = m_dir->filePath(QStringLiteral("out.xlsx"));
    if (!workbook.save(fileName))
        qWarning("save failed: %s", qPrintable(workbook.lastError()));
    return XlsxReader(fileName);
}

// A data table with one case in each mode.
void TestXlsxWorkbook::addModeRows(const char *name)
{
    QTest::addColumn<XlsxWorkbook::Mode>("mode");
    for (XlsxWorkbook::Mode mode : modes)
        QTest::addRow("%s, %s", name, modeName(mode)) << mode;
}

void TestXlsxWorkbook::textsStayTexts_data()
{
    QTest::addColumn<XlsxWorkbook::Mode>("mode");
    QTest::addColumn<QString>("text");
    // Texts that a spreadsheet or an XML reader might change. A leading =, +, - or @ could turn
    // into a formula. XML 1.0 does not allow character 1 and turns a raw CR LF into LF, so these
    // have to be stored escaped; a text that already looks like an escape must be escaped itself,
    // or _x0041_ would be read back as A. The longest text uses a letter of two bytes in UTF-8,
    // which shows that the limit does not count bytes.
    const QList<QPair<const char *, QString>> texts = {
        {"plain", QStringLiteral("Показание")},
        {"formula", QStringLiteral("=1+2")},
        {"function", QStringLiteral("=HYPERLINK(\"http://x\",\"y\")")},
        {"plus sign", QStringLiteral("+7")},
        {"minus sign", QStringLiteral("-7")},
        {"at sign", QStringLiteral("@SUM(A1:A2)")},
        {"number-like", QStringLiteral("12.5")},
        {"markup characters", QStringLiteral("a & b < c > \"d\" 'e'")},
        {"outer blanks", QStringLiteral("  x  ")},
        {"line breaks", QStringLiteral("one\r\ntwo\tthree")},
        {"control character", QStringLiteral("a") + QChar(1) + QStringLiteral("b")},
        {"escape-like", QStringLiteral("_x0041_ and _x005F_")},
        {"longest", QString(XlsxWorkbook::maxTextLength, QChar(0x0416))},
    };
    for (const auto &text : texts) {
        for (XlsxWorkbook::Mode mode : modes)
            QTest::addRow("%s, %s", text.first, modeName(mode)) << mode << text.second;
    }
}

void TestXlsxWorkbook::textsStayTexts()
{
    QFETCH(XlsxWorkbook::Mode, mode);
    QFETCH(QString, text);
    XlsxWorkbook workbook(mode);
    QVERIFY(workbook.addSheet(QStringLiteral("Texts")));
    // The row comes first and both count from 1, so row 2, column 3 is cell C2.
    QVERIFY2(workbook.writeString(2, 3, text), qPrintable(workbook.lastError()));
    XlsxReader reader = saveAndRead(workbook);
    QVERIFY2(reader.isValid(), qPrintable(reader.error()));
    const XlsxReader::Cell cell = reader.sheets.value(0).cells.value(QStringLiteral("C2"));
    // A text may be stored in the shared table or in the cell itself, and either will do. Type n
    // would mean that "12.5" or "-7" had become a number.
    QVERIFY2(cell.type == QLatin1String("s") || cell.type == QLatin1String("inlineStr"), qPrintable(cell.type));
    QCOMPARE(cell.text, text);
    // A formula would be written as an f element, so its absence shows that "=1+2" was stored as a
    // text.
    QVERIFY(!reader.part(QStringLiteral("xl/worksheets/sheet1.xml")).contains("<f>"));
}

void TestXlsxWorkbook::numbers_data()
{
    QTest::addColumn<XlsxWorkbook::Mode>("mode");
    QTest::addColumn<double>("value");
    const QList<QPair<const char *, double>> values = {
        {"fraction", 12.345}, {"negative", -3}, {"zero", 0}, {"large", 1e15}, {"small", 0.001}};
    for (const auto &value : values) {
        for (XlsxWorkbook::Mode mode : modes)
            QTest::addRow("%s, %s", value.first, modeName(mode)) << mode << value.second;
    }
}

void TestXlsxWorkbook::numbers()
{
    QFETCH(XlsxWorkbook::Mode, mode);
    QFETCH(double, value);
    XlsxFormat number;
    number.setNumberFormat(QStringLiteral("# ##0.###"));
    XlsxWorkbook workbook(mode);
    QVERIFY(workbook.addSheet(QStringLiteral("Numbers")));
    QVERIFY2(workbook.writeNumber(1, 1, value, number), qPrintable(workbook.lastError()));
    XlsxReader reader = saveAndRead(workbook);
    QVERIFY2(reader.isValid(), qPrintable(reader.error()));
    const XlsxReader::Cell cell = reader.sheets.value(0).cells.value(QStringLiteral("A1"));
    QCOMPARE(cell.type, QStringLiteral("n"));
    bool ok = false;
    QCOMPARE(cell.text.toDouble(&ok), value);
    QVERIFY(ok);
    QCOMPARE(reader.styles.value(cell.style).numberFormat, QStringLiteral("# ##0.###"));
}

void TestXlsxWorkbook::dates_data()
{
    QTest::addColumn<XlsxWorkbook::Mode>("mode");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("numberFormat");
    QTest::addColumn<double>("serial");
    QTest::addColumn<QString>("shownFormat");
    struct Case
    {
        const char *name;
        QDate date;
        QString format;
        double serial;
        QString shown;
    };
    // The serial is a day count with 1 January 1900 as day 1. By that count 28 February 1900 is 31
    // + 28 = 59, the day that never was takes 60, and 1 March is 61. The last case sets no number
    // format and expects the one the workbook supplies.
    const QList<Case> cases = {
        {"day first", QDate(2021, 7, 26), QStringLiteral("dd.MM.yyyy"), 44403, QStringLiteral("dd.MM.yyyy")},
        {"first day", QDate(1900, 1, 1), QStringLiteral("yyyy-MM-dd"), 1, QStringLiteral("yyyy-MM-dd")},
        // Excel counts a 29 February 1900 that never was, so later dates are one higher.
        {"after 1900 leap day", QDate(1900, 3, 1), QStringLiteral("yyyyMMdd"), 61, QStringLiteral("yyyyMMdd")},
        {"last day", QDate(9999, 12, 31), QStringLiteral("dd.MM.yyyy"), 2958465, QStringLiteral("dd.MM.yyyy")},
        {"no number format", QDate(2021, 7, 26), QString(), 44403, QStringLiteral("yyyy-mm-dd")},
    };
    for (const Case &c : cases) {
        for (XlsxWorkbook::Mode mode : modes)
            QTest::addRow("%s, %s", c.name, modeName(mode)) << mode << c.date << c.format << c.serial << c.shown;
    }
}

void TestXlsxWorkbook::dates()
{
    QFETCH(XlsxWorkbook::Mode, mode);
    QFETCH(QDate, date);
    QFETCH(QString, numberFormat);
    QFETCH(double, serial);
    QFETCH(QString, shownFormat);
    XlsxFormat format;
    format.setFontBold(true);
    // An empty column value means that no format is set at all, which is the case where
    // writeDate() must supply yyyy-mm-dd. The bold font set above has to survive that addition.
    if (!numberFormat.isEmpty())
        format.setNumberFormat(numberFormat);
    XlsxWorkbook workbook(mode);
    QVERIFY(workbook.addSheet(QStringLiteral("Dates")));
    QVERIFY2(workbook.writeDate(3, 2, date, format), qPrintable(workbook.lastError()));
    XlsxReader reader = saveAndRead(workbook);
    QVERIFY2(reader.isValid(), qPrintable(reader.error()));
    const XlsxReader::Cell cell = reader.sheets.value(0).cells.value(QStringLiteral("B3"));
    QCOMPARE(cell.type, QStringLiteral("n"));
    QCOMPARE(cell.text.toDouble(), serial);
    const XlsxReader::Style style = reader.styles.value(cell.style);
    QCOMPARE(style.numberFormat, shownFormat);
    QVERIFY(style.bold);
}

void TestXlsxWorkbook::formatsReadBack_data()
{
    addModeRows("table formats");
}

void TestXlsxWorkbook::formatsReadBack()
{
    QFETCH(XlsxWorkbook::Mode, mode);
    const vexa::XlsxTableFormats formats;
    XlsxWorkbook workbook(mode);
    QVERIFY(workbook.addSheet(QStringLiteral("Formats")));
    const QList<QPair<QString, XlsxFormat>> cells = {
        {QStringLiteral("A1"), formats.base()},         {QStringLiteral("B1"), formats.title()},
        {QStringLiteral("C1"), formats.columnHeader()}, {QStringLiteral("D1"), formats.centreCell()},
        {QStringLiteral("E1"), formats.leftCell()},     {QStringLiteral("F1"), formats.rightCell()},
    };
    // Cells A1 to F1 get one format each and hold their own reference as text; list entry i goes
    // to column i + 1.
    for (int i = 0; i < cells.size(); ++i)
        QVERIFY(workbook.writeString(1, i + 1, cells.at(i).first, cells.at(i).second));
    XlsxReader reader = saveAndRead(workbook);
    QVERIFY2(reader.isValid(), qPrintable(reader.error()));
    const XlsxReader::Sheet sheet = reader.sheets.value(0);
    auto styleOf = [&](const char *reference) {
        return reader.styles.value(sheet.cells.value(QLatin1String(reference)).style);
    };
    // A cell without borders still refers to a border entry with four sides, whose style
    // attributes are missing and read as empty strings.
    const QStringList noBorders = {QString(), QString(), QString(), QString()};
    const QStringList thin = {QStringLiteral("thin"), QStringLiteral("thin"), QStringLiteral("thin"),
                              QStringLiteral("thin")};
    struct Expected
    {
        const char *reference;
        bool bold;
        double size;
        QString fill;
        QStringList borders;
        QString horizontal;
    };
    // Colours in the file have an alpha byte in front: the header's background c8, eb, ff is
    // stored as FFC8EBFF.
    const QList<Expected> expected = {
        {"A1", false, 10, QStringLiteral("FFFFFFFF"), noBorders, QStringLiteral("left")},
        {"B1", true, 11, QStringLiteral("FFFFFFFF"), noBorders, QStringLiteral("left")},
        {"C1", true, 10, QStringLiteral("FFC8EBFF"), thin, QStringLiteral("center")},
        {"D1", false, 10, QStringLiteral("FFFFFFFF"), thin, QStringLiteral("center")},
        {"E1", false, 10, QStringLiteral("FFFFFFFF"), thin, QStringLiteral("left")},
        {"F1", false, 10, QStringLiteral("FFFFFFFF"), thin, QStringLiteral("right")},
    };
    for (const Expected &e : expected) {
        const XlsxReader::Style style = styleOf(e.reference);
        QVERIFY2(style.bold == e.bold, e.reference);
        QCOMPARE(style.fontSize, e.size);
        // Font colour, solid fill, vertical centring and wrapping come from the base format, so
        // the same values hold for the six cells.
        QCOMPARE(style.fontColor, QStringLiteral("FF000000"));
        QCOMPARE(style.fillPattern, QStringLiteral("solid"));
        QCOMPARE(style.fillColor, e.fill);
        QCOMPARE(style.borders, e.borders);
        QCOMPARE(style.horizontal, e.horizontal);
        QCOMPARE(style.vertical, QStringLiteral("center"));
        QVERIFY(style.wrap);
    }
}

void TestXlsxWorkbook::mergedFormatTakesOnlySetProperties()
{
    const vexa::XlsxTableFormats formats;
    // mergeFormat() lays the set properties of its argument over the object. Left and centre cells
    // set the same properties, so after the merge nothing of the left one remains.
    XlsxFormat merged = formats.leftCell();
    merged.mergeFormat(formats.centreCell());
    QCOMPARE(merged, formats.centreCell());

    // Here the argument sets boldness alone, so alignment and border must stay those of the right
    // cell.
    XlsxFormat bold;
    bold.setFontBold(true);
    merged = formats.rightCell();
    merged.mergeFormat(bold);
    QCOMPARE(merged.horizontalAlignment(), formats.rightCell().horizontalAlignment());
    QCOMPARE(merged.fontBold(), std::optional<bool>(true));
    QCOMPARE(merged.borderStyle(), formats.rightCell().borderStyle());
    QVERIFY(merged != formats.rightCell());

    merged = formats.title();
    merged.mergeFormat(XlsxFormat());
    QCOMPARE(merged, formats.title());
    QVERIFY(XlsxFormat().isEmpty());
    QVERIFY(!formats.base().isEmpty());
    // An invalid colour counts as no colour: the property stays unset and the format empty.
    XlsxFormat noColour;
    noColour.setFontColor(QColor());
    QVERIFY(noColour.isEmpty());
}

void TestXlsxWorkbook::layout_data()
{
    addModeRows("title, header text and table");
}

// The layout of a table export: a merged title, a merged two-line header text, the
// column header and the data, with heights and widths from pixel sizes.
void TestXlsxWorkbook::layout()
{
    QFETCH(XlsxWorkbook::Mode, mode);
    const vexa::XlsxTableFormats formats;
    XlsxWorkbook workbook(mode);
    QVERIFY(workbook.addSheet(QStringLiteral("Показания приборов учета")));
    QVERIFY(workbook.mergeRange(1, 1, 1, 5, QStringLiteral("Показания"), formats.title()));
    // Rows are filled from top to bottom, heights included, because the same calls must also be
    // accepted in row order.
    QVERIFY(workbook.setRowHeight(2, 100));
    QVERIFY(workbook.mergeRange(2, 1, 2, 5, QStringLiteral("Организация: А\r\nАдрес: Б"), formats.base()));
    // The height for 30 pixels: 30 / 1.2 + 1.2 = 26.2, which is compared below.
    QVERIFY(workbook.setRowHeight(3, 30 / 1.2 + 1.2));
    QVERIFY(workbook.writeString(3, 1, QStringLiteral("Прибор"), formats.columnHeader()));
    QVERIFY(workbook.setRowHeight(4, 39.676));
    // The widths are set again in each of the three rounds, when rows have already been written.
    // The file must still have two column entries, so a repeated call replaces the width and adds
    // no entry.
    for (int row = 4; row <= 6; ++row) {
        QVERIFY(workbook.setColumnWidth(1, 200 / 7.2 + 1.2));
        QVERIFY(workbook.setColumnWidth(2, 100 / 7.2 + 1.2));
        QVERIFY(workbook.writeNumber(row, 2, row, formats.rightCell()));
    }
    XlsxReader reader = saveAndRead(workbook);
    QVERIFY2(reader.isValid(), qPrintable(reader.error()));
    const XlsxReader::Sheet sheet = reader.sheets.value(0);
    QCOMPARE(sheet.name, QStringLiteral("Показания приборов учета"));
    QCOMPARE(sheet.merges, QStringList({QStringLiteral("A1:E1"), QStringLiteral("A2:E2")}));
    QCOMPARE(sheet.cells.value(QStringLiteral("A1")).text, QStringLiteral("Показания"));
    QVERIFY(reader.styles.value(sheet.cells.value(QStringLiteral("A1")).style).bold);
    QCOMPARE(sheet.cells.value(QStringLiteral("A2")).text, QStringLiteral("Организация: А\r\nАдрес: Б"));
    QCOMPARE(sheet.rowHeights.value(2), 100.0);
    QCOMPARE(sheet.rowHeights.value(3), 26.2);
    QCOMPARE(sheet.rowHeights.value(4), 39.676);
    QCOMPARE(sheet.cells.value(QStringLiteral("B6")).text, QStringLiteral("6"));
    QCOMPARE(sheet.columns.size(), 2);
    const double expectedWidths[] = {200 / 7.2 + 1.2, 100 / 7.2 + 1.2};
    // Each column has an entry of its own, with min equal to max. The wanted widths are about
    // 28.98 and 15.09 characters; the stored value includes padding, which shownWidth() takes off
    // before the comparison.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(sheet.columns.at(i).min, i + 1);
        QCOMPARE(sheet.columns.at(i).max, i + 1);
        // Widths are stored to the pixel: 1/7 of a character.
        QVERIFY2(std::abs(XlsxReader::shownWidth(sheet.columns.at(i).width) - expectedWidths[i]) < 1.0 / 7,
                 qPrintable(QString::number(sheet.columns.at(i).width)));
    }
}

void TestXlsxWorkbook::sheetNames_data()
{
    QTest::addColumn<QStringList>("requested");
    QTest::addColumn<QStringList>("expected");
    // Excel allows 31 characters in a sheet name; this one fills the limit exactly.
    const QString thirtyOne(31, QLatin1Char('a'));
    QTest::newRow("address with slash") << QStringList{QStringLiteral("(1)ул. Ленина, 5/1")}
                                        << QStringList{QStringLiteral("(1)ул. Ленина, 5_1")};
    QTest::newRow("forbidden characters")
        << QStringList{QStringLiteral("a[b]c:d*e?f/g\\h")} << QStringList{QStringLiteral("a_b_c_d_e_f_g_h")};
    // The cut leaves 31 characters: 4 for "(12)" and 27 letters.
    QTest::newRow("too long") << QStringList{QStringLiteral("(12)") + QString(40, QChar(0x0414))}
                              << QStringList{QStringLiteral("(12)") + QString(27, QChar(0x0414))};
    // The last character takes two UTF-16 units, so the name has 32. A cut at 31 would leave half
    // of the pair, which is no valid character; the whole pair goes and 30 remain.
    QTest::newRow("cut inside a surrogate pair")
        << QStringList{QString(30, QLatin1Char('x')) + QString::fromUcs4(U"\U0001F600")}
        << QStringList{QString(30, QLatin1Char('x'))};
    // Excel treats names that differ in case alone as the same, so the second one needs a number.
    // Cyrillic letters show that the comparison is not limited to ASCII.
    QTest::newRow("same name in another case") << QStringList{QStringLiteral("Лист"), QStringLiteral("ЛИСТ")}
                                               << QStringList{QStringLiteral("Лист"), QStringLiteral("ЛИСТ (2)")};
    // The three names differ at character 32 and become equal when cut. The number has to fit into
    // the limit as well: 27 letters and the 4 characters of " (2)" make 31.
    QTest::newRow("same after cutting") << QStringList{thirtyOne + QStringLiteral("1"), thirtyOne + QStringLiteral("2"),
                                                       thirtyOne + QStringLiteral("3")}
                                        << QStringList{thirtyOne,
                                                       QString(27, QLatin1Char('a')) + QStringLiteral(" (2)"),
                                                       QString(27, QLatin1Char('a')) + QStringLiteral(" (3)")};
    QTest::newRow("apostrophes at the ends")
        << QStringList{QStringLiteral("'Итог'")} << QStringList{QStringLiteral("_Итог_")};
    // An empty name is replaced by "Sheet" and the position of the sheet, here 2.
    QTest::newRow("empty") << QStringList{QStringLiteral("A"), QString()}
                           << QStringList{QStringLiteral("A"), QStringLiteral("Sheet2")};
}

void TestXlsxWorkbook::sheetNames()
{
    QFETCH(QStringList, requested);
    QFETCH(QStringList, expected);
    XlsxWorkbook workbook;
    for (const QString &name : requested) {
        QVERIFY2(workbook.addSheet(name), qPrintable(workbook.lastError()));
        // The requested name is stored in A1, so the check after reading ties each final name to
        // the sheet it was asked for, and not just to a place in a list.
        QVERIFY(workbook.writeString(1, 1, name));
    }
    QCOMPARE(workbook.sheetNames(), expected);
    XlsxReader reader = saveAndRead(workbook);
    QVERIFY2(reader.isValid(), qPrintable(reader.error()));
    QCOMPARE(reader.sheets.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(reader.sheets.at(i).name, expected.at(i));
        QCOMPARE(reader.sheets.at(i).cells.value(QStringLiteral("A1")).text, requested.at(i));
    }
}

void TestXlsxWorkbook::rejectedCalls_data()
{
    QTest::addColumn<XlsxWorkbook::Mode>("mode");
    QTest::addColumn<Operation>("operation");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The operations with a valid row use row 2 or 3, between the accepted rows 1 and 5 of
    // rejectedCalls(). In row order a refusal therefore comes from the bad argument and not from
    // the order of rows.
    const QList<QPair<const char *, Operation>> operations = {
        {"row 0", [](XlsxWorkbook &w) { return w.writeString(0, 1, QStringLiteral("x")); }},
        {"column 0", [](XlsxWorkbook &w) { return w.writeNumber(2, 0, 1); }},
        {"row past the last",
         [](XlsxWorkbook &w) { return w.writeString(XlsxWorkbook::maxRows + 1, 1, QStringLiteral("x")); }},
        {"column past the last", [](XlsxWorkbook &w) { return w.writeNumber(2, XlsxWorkbook::maxColumns + 1, 1); }},
        {"not a number", [nan](XlsxWorkbook &w) { return w.writeNumber(2, 1, nan); }},
        {"infinite number", [infinity](XlsxWorkbook &w) { return w.writeNumber(2, 1, -infinity); }},
        {"invalid date", [](XlsxWorkbook &w) { return w.writeDate(2, 1, QDate()); }},
        {"date before 1900", [](XlsxWorkbook &w) { return w.writeDate(2, 1, QDate(1899, 12, 31)); }},
        {"text too long",
         [](XlsxWorkbook &w) {
             return w.writeString(2, 1, QString(XlsxWorkbook::maxTextLength + 1, QLatin1Char('x')));
         }},
        {"merge of one cell", [](XlsxWorkbook &w) { return w.mergeRange(2, 1, 2, 1, QStringLiteral("x")); }},
        {"merge backwards", [](XlsxWorkbook &w) { return w.mergeRange(2, 3, 2, 1, QStringLiteral("x")); }},
        {"overlapping merge",
         [](XlsxWorkbook &w) {
             // The first range is A2:B3 and is accepted; the second, B3:D3, shares B3 with it and
             // must be refused. The result is then that of the second call.
             return w.mergeRange(2, 1, 3, 2, QStringLiteral("x")) && w.mergeRange(3, 2, 3, 4, QStringLiteral("y"));
         }},
        {"negative row height", [](XlsxWorkbook &w) { return w.setRowHeight(2, -1); }},
        {"negative column width", [](XlsxWorkbook &w) { return w.setColumnWidth(2, -1); }},
    };
    for (const auto &operation : operations) {
        for (XlsxWorkbook::Mode mode : modes)
            QTest::addRow("%s, %s", operation.first, modeName(mode)) << mode << operation.second;
    }
}

// A call that cannot be carried out says why and leaves the workbook as it was.
void TestXlsxWorkbook::rejectedCalls()
{
    QFETCH(XlsxWorkbook::Mode, mode);
    QFETCH(Operation, operation);
    XlsxWorkbook workbook(mode);
    // Without a sheet there is nowhere to write, and the call must fail with a reason rather than
    // make a sheet.
    QVERIFY(!workbook.writeString(1, 1, QStringLiteral("no sheet yet")));
    QVERIFY(!workbook.lastError().isEmpty());
    QVERIFY(workbook.addSheet(QStringLiteral("Sheet1")));
    QVERIFY(workbook.writeString(1, 1, QStringLiteral("before")));
    QVERIFY(!operation(workbook));
    QVERIFY(!workbook.lastError().isEmpty());
    // An accepted write after the refusal shows that the workbook can still be used. Once it has
    // been saved, no error text of the refused call may remain.
    QVERIFY(workbook.writeString(5, 1, QStringLiteral("after")));
    XlsxReader reader = saveAndRead(workbook);
    QVERIFY2(reader.isValid(), qPrintable(reader.error()));
    QVERIFY(workbook.lastError().isEmpty());
    const XlsxReader::Sheet sheet = reader.sheets.value(0);
    QCOMPARE(sheet.cells.value(QStringLiteral("A1")).text, QStringLiteral("before"));
    QCOMPARE(sheet.cells.value(QStringLiteral("A5")).text, QStringLiteral("after"));
    QVERIFY(sheet.merges.size() <= 1);
    // The negative height was meant for row 2, so an entry there would mean that the refused call
    // left a trace.
    QVERIFY(!sheet.rowHeights.contains(2));
    // Only the overlapping-merge case has a first merge that was accepted.
    QStringList expected = {QStringLiteral("A1"), QStringLiteral("A5")};
    if (!sheet.merges.isEmpty()) {
        QCOMPARE(sheet.merges, QStringList{QStringLiteral("A2:B3")});
        expected << QStringLiteral("A2");
    }
    // Cells covered by a merge may exist without a value. A blank cell is therefore allowed
    // anywhere, while a value outside the expected list is a leftover of the refused call.
    for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it)
        QVERIFY2(expected.contains(it.key()) || it.value().type == QLatin1String("blank"), qPrintable(it.key()));
}

void TestXlsxWorkbook::rowOrderNeedsRowsTopToBottom_data()
{
    QTest::addColumn<XlsxWorkbook::Mode>("mode");
    QTest::addColumn<bool>("earlierRowWritten");
    QTest::newRow("any order") << XlsxWorkbook::Mode::AnyOrder << true;
    QTest::newRow("row order") << XlsxWorkbook::Mode::RowOrder << false;
}

void TestXlsxWorkbook::rowOrderNeedsRowsTopToBottom()
{
    QFETCH(XlsxWorkbook::Mode, mode);
    QFETCH(bool, earlierRowWritten);
    XlsxWorkbook workbook(mode);
    QVERIFY(workbook.addSheet(QStringLiteral("First")));
    QVERIFY(workbook.writeString(5, 1, QStringLiteral("row 5")));
    // A second cell in row 5 is no step back: the current row still takes cells until a later one
    // begins.
    QVERIFY(workbook.writeString(5, 2, QStringLiteral("row 5 again")));
    // In row order rows 2 and 3 come too late after row 5, for a height as much as for a cell, and
    // lastError() then gives a reason. In any order both calls succeed and it is empty.
    QCOMPARE(workbook.writeString(2, 1, QStringLiteral("row 2")), earlierRowWritten);
    QCOMPARE(workbook.setRowHeight(3, 20), earlierRowWritten);
    QCOMPARE(workbook.lastError().isEmpty(), earlierRowWritten);
    // Each sheet starts again at the top, and column widths may come at any time.
    QVERIFY(workbook.addSheet(QStringLiteral("Second")));
    QVERIFY(workbook.writeString(1, 1, QStringLiteral("top")));
    QVERIFY(workbook.setColumnWidth(1, 20));
    XlsxReader reader = saveAndRead(workbook);
    QVERIFY2(reader.isValid(), qPrintable(reader.error()));
    QCOMPARE(reader.sheets.size(), 2);
    QCOMPARE(reader.sheets.at(0).cells.value(QStringLiteral("B5")).text, QStringLiteral("row 5 again"));
    QCOMPARE(reader.sheets.at(0).cells.contains(QStringLiteral("A2")), earlierRowWritten);
    QCOMPARE(reader.sheets.at(1).cells.value(QStringLiteral("A1")).text, QStringLiteral("top"));
    QCOMPARE(reader.sheets.at(1).columns.size(), 1);
}

void TestXlsxWorkbook::saveReplacesEarlierFile()
{
    const QString fileName = m_dir->filePath(QStringLiteral("report.xlsx"));
    QFile earlier(fileName);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    // The old content is not a workbook, so a reader that accepts the file afterwards proves that
    // it was replaced and not kept or added to.
    earlier.write("an earlier export");
    earlier.close();
    XlsxWorkbook workbook;
    QVERIFY(workbook.addSheet(QStringLiteral("New")));
    QVERIFY(workbook.writeString(1, 1, QStringLiteral("new")));
    QVERIFY2(workbook.save(fileName), qPrintable(workbook.lastError()));
    XlsxReader reader(fileName);
    QVERIFY2(reader.isValid(), qPrintable(reader.error()));
    QCOMPARE(reader.sheets.value(0).cells.value(QStringLiteral("A1")).text, QStringLiteral("new"));
    // The final name must be the one file listed, so a file written under another name while
    // saving has to be renamed or removed.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("report.xlsx")});
}

void TestXlsxWorkbook::failedSaveLeavesNoFile_data()
{
    // One target lies in a folder that does not exist, the other is the name of the folder the
    // test makes first; neither can become a file.
    QTest::addColumn<QString>("target");
    QTest::newRow("missing folder") << QStringLiteral("missing/report.xlsx");
    QTest::newRow("name of a folder") << QStringLiteral("folder");
}

void TestXlsxWorkbook::failedSaveLeavesNoFile()
{
    QFETCH(QString, target);
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder")));
    XlsxWorkbook workbook;
    QVERIFY(workbook.addSheet(QStringLiteral("Sheet1")));
    QVERIFY(workbook.writeString(1, 1, QStringLiteral("x")));
    QVERIFY(!workbook.save(m_dir->filePath(target)));
    QVERIFY(!workbook.lastError().isEmpty());
    // Hidden entries are listed as well, so a leftover temporary file would be seen whatever its
    // name.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("folder")});
    QVERIFY(QDir(m_dir->filePath(QStringLiteral("folder")))
                .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // The assembled workbook is kept, so another name can still be tried.
    QVERIFY2(workbook.save(m_dir->filePath(QStringLiteral("second.xlsx"))), qPrintable(workbook.lastError()));
    QVERIFY(XlsxReader(m_dir->filePath(QStringLiteral("second.xlsx"))).isValid());
}

void TestXlsxWorkbook::unwritableFolderKeepsEarlierFile()
{
    const QString folder = m_dir->filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(folder));
    const QString fileName = folder + QStringLiteral("/report.xlsx");
    QFile earlier(fileName);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier export");
    earlier.close();
    // Read and search permission without write permission: the earlier file can be read, but
    // nothing can be created, renamed or removed in the folder.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    XlsxWorkbook workbook;
    QVERIFY(workbook.addSheet(QStringLiteral("Sheet1")));
    QVERIFY(workbook.writeString(1, 1, QStringLiteral("x")));
    // The result is kept and checked after the permissions are back. A failing QVERIFY returns
    // from the function at once, and a folder still locked could not be emptied when m_dir is
    // removed.
    bool saved;
    {
        talvix::test::WithoutPermissionOverride asUser;
        saved = workbook.save(fileName);
    }
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(!saved);
    QVERIFY(workbook.lastError().contains(fileName));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("an earlier export"));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("report.xlsx")});
}

void TestXlsxWorkbook::savedWorkbookTakesNoMoreCells()
{
    XlsxWorkbook workbook;
    QVERIFY(workbook.addSheet(QStringLiteral("Sheet1")));
    // The first save closes the workbook to changes. A further save is allowed and must write the
    // same state, which is why b.xlsx has one sheet and no cell although both calls in between
    // tried to add something.
    QVERIFY(workbook.save(m_dir->filePath(QStringLiteral("a.xlsx"))));
    QVERIFY(!workbook.writeString(1, 1, QStringLiteral("late")));
    QVERIFY(!workbook.lastError().isEmpty());
    QVERIFY(!workbook.addSheet(QStringLiteral("Late")));
    QVERIFY(workbook.save(m_dir->filePath(QStringLiteral("b.xlsx"))));
    XlsxReader reader(m_dir->filePath(QStringLiteral("b.xlsx")));
    QVERIFY2(reader.isValid(), qPrintable(reader.error()));
    QCOMPARE(reader.sheets.size(), 1);
    QVERIFY(reader.sheets.at(0).cells.isEmpty());
}

// Excel opens no workbook without a sheet.
void TestXlsxWorkbook::workbookWithoutSheetsHasOneEmptySheet()
{
    XlsxWorkbook workbook;
    QVERIFY2(workbook.save(m_dir->filePath(QStringLiteral("empty.xlsx"))), qPrintable(workbook.lastError()));
    XlsxReader reader(m_dir->filePath(QStringLiteral("empty.xlsx")));
    QVERIFY2(reader.isValid(), qPrintable(reader.error()));
    QCOMPARE(reader.sheets.size(), 1);
    QVERIFY(reader.sheets.at(0).cells.isEmpty());
}

void TestXlsxWorkbook::unsavedWorkbookKeepsNoFilesOpen_data()
{
    addModeRows("three sheets");
}

// An export that fails is dropped unsaved; a long-running program must not collect
// the files the workbook had open.
void TestXlsxWorkbook::unsavedWorkbookKeepsNoFilesOpen()
{
    QFETCH(XlsxWorkbook::Mode, mode);
    // Counts the entries of /proc/self/fd, one for each open descriptor of this process, which
    // ties the test to Linux. QDir::System is needed to list links that point to no real file,
    // such as those of pipes. Listing the folder opens a descriptor itself, but it does so in both
    // counts and cancels out.
    auto openFiles = [] {
        return QDir(QStringLiteral("/proc/self/fd"))
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
            .size();
    };
    const int before = openFiles();
    {
        // The inner block ends the workbook's life before the second count; no save is made, so
        // closing the files is left to its destruction.
        XlsxWorkbook workbook(mode);
        for (int sheet = 1; sheet <= 3; ++sheet) {
            QVERIFY(workbook.addSheet(QStringLiteral("(%1)").arg(sheet)));
            QVERIFY(workbook.writeString(1, 1, QStringLiteral("x")));
        }
    }
    QCOMPARE(openFiles(), before);
}

// A row-order workbook of 10,000 sheets of 50 rows, made under the usual limit of
// 1,024 open files, is complete: every sheet, each with its last row.
void TestXlsxWorkbook::manySheetsUnderFileLimit()
{
    const int sheets = 10000;
    const int rows = 50;
    const QString fileName = m_dir->filePath(QStringLiteral("city.xlsx"));
    // The limit is set in a child because the test itself, and the unzip processes it starts,
    // would otherwise be bound by it too. The file goes to the shared folder, so the parent can
    // examine it once the report is "ok".
    const QString report = inChild(RLIMIT_NOFILE, 1024, [&] {
        XlsxWorkbook workbook(XlsxWorkbook::Mode::RowOrder);
        for (int sheet = 1; sheet <= sheets; ++sheet) {
            if (!workbook.addSheet(QStringLiteral("(%1)").arg(sheet)))
                return workbook.lastError();
            for (int row = 1; row <= rows; ++row) {
                // A row has a text and a number that name their place: sheet 2, row 50 holds s2r50
                // and 2 * 1000 + 50 = 2050. With 50 rows the numbers of two sheets cannot meet.
                if (!workbook.writeString(row, 1, QStringLiteral("s%1r%2").arg(sheet).arg(row))
                    || !workbook.writeNumber(row, 2, sheet * 1000 + row))
                    return workbook.lastError();
            }
        }
        return workbook.save(fileName) ? QStringLiteral("ok") : workbook.lastError();
    });
    QCOMPARE(report, QStringLiteral("ok"));
    // XlsxReader is not used here, as it would start an unzip process for each of the 10,000
    // sheets. The listing has one name per line and is enough to count the parts.
    const QList<QByteArray> parts = unzipped({QStringLiteral("-Z1"), fileName}).split('\n');
    QCOMPARE(std::count_if(parts.cbegin(), parts.cend(),
                           [](const QByteArray &part) { return part.startsWith("xl/worksheets/sheet"); }),
             std::ptrdiff_t(sheets));
    // The first two sheets and the last one stand for the rest. A closing worksheet tag at the
    // very end shows that the part was not cut off, and the search texts include the neighbouring
    // brackets so that s1r50 cannot match inside a longer text.
    for (int sheet : {1, 2, sheets}) {
        const QByteArray xml =
            unzipped({QStringLiteral("-p"), fileName, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)});
        QVERIFY2(xml.endsWith("</worksheet>"), xml.right(200).constData());
        QCOMPARE(xml.count("<row "), rows);
        QVERIFY(xml.contains(QStringLiteral(">s%1r%2<").arg(sheet).arg(rows).toUtf8()));
        QVERIFY(xml.contains(QStringLiteral("<v>%1</v>").arg(sheet * 1000 + rows).toUtf8()));
    }
}

// The rows of a row-order sheet go to a temporary file while later rows are written;
// when that file cannot grow (here a file size limit, as with a full disk) the workbook
// reports it and saves nothing, and an earlier file of that name stays.
void TestXlsxWorkbook::failedRowWriteFailsTheSave()
{
    const QString fileName = m_dir->filePath(QStringLiteral("report.xlsx"));
    QFile earlier(fileName);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier export");
    earlier.close();
    // 256 KiB is little next to the data: 40,000 texts of 36 characters are 1,440,000 characters.
    // The limit holds for regular files the child writes, but the report goes through a pipe and
    // still arrives.
    const QString report = inChild(RLIMIT_FSIZE, 256 * 1024, [&] {
        XlsxWorkbook workbook(XlsxWorkbook::Mode::RowOrder);
        bool written = workbook.addSheet(QStringLiteral("Rows"));
        // The loop ends at the first refused write. save() is called in any case, and a success is
        // reported as "saved", which cannot be mistaken for the expected error text.
        for (int row = 1; written && row <= 40000; ++row)
            written = workbook.writeString(row, 1, QStringLiteral("a text long enough to fill the limit"))
                      && workbook.writeNumber(row, 2, row);
        // Once a write failed, saving fails with that same reason.
        return workbook.save(fileName) ? QStringLiteral("saved") : workbook.lastError();
    });
    // The start of the message is enough for the comparison; when it differs, the whole report is
    // printed, including that of a child that ended abnormally.
    QVERIFY2(report.startsWith(QStringLiteral("Cannot write the temporary sheet data")), qPrintable(report));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("an earlier export"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("report.xlsx")});
}

// Gives the tests a QCoreApplication but no connection to a window system.
QTEST_GUILESS_MAIN(TestXlsxWorkbook)
#include "tst_XlsxWorkbook.moc"
