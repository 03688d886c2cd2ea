/*
 * Checks the export of a QTableWidget to an Excel XML workbook and the opening of that workbook
 * through the desktop. The tests fill a table, write it into a temporary folder that init() renews
 * before each of them, then read the bytes back and compare them whole or search them for
 * fragments. The opening tests keep a UrlRecorder alive during the call and compare the URLs it
 * collected; what they expect differs between Windows, where a script starts Excel, and other
 * systems, where the workbook itself is opened.
 */
#include "gui/ExcelXml.h"

#include "UrlRecorder.h"
#include "widgets/Dialogs.h"
#include "widgets/DialogResponder.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace vexa;

namespace {

// Gives an empty array both for an empty file and for one that can't be opened, so a comparison of
// two results needs a separate check that at least one has content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The caller must hand the cell to a table with setItem(), which takes ownership; nothing else
// deletes it.
QTableWidgetItem *item(const QString &text, int alignment)
{
    auto *cell = new QTableWidgetItem(text);
    cell->setTextAlignment(alignment);
    return cell;
}

// Two rows, four columns of which the third is hidden; every alignment and escape.
void fillSmallTable(QTableWidget &table)
{
    // The column count has to come before the labels: setHorizontalHeaderLabels() fills existing
    // columns and drops the surplus, so on a table without columns it would set nothing.
    table.setColumnCount(4);
    table.setRowCount(2);
    table.setHorizontalHeaderLabels({"Номер", "A & <b>", "Скрыто", "Значение"});
    // Fixed widths keep the written numbers independent of the style and fonts of the machine.
    // Column 2 gets none because it is hidden below.
    table.setColumnWidth(0, 80);
    table.setColumnWidth(1, 120);
    table.setColumnWidth(3, 100);
    table.setColumnHidden(2, true);
    table.setItem(0, 0, item("1", Qt::AlignHCenter | Qt::AlignVCenter));
    table.setItem(0, 1, item("x < y & z", Qt::AlignLeft | Qt::AlignVCenter));
    table.setItem(0, 2, item("secret", Qt::AlignLeft));
    table.setItem(0, 3, item("12.5", Qt::AlignRight | Qt::AlignVCenter));
    table.setItem(1, 0, item("line1\nline2", Qt::AlignCenter));
    // Cell (1, 1) is left without an item on purpose of coverage: the row goes from column 0 to
    // the hidden column 2, so the export also meets a null item in a visible column.
    table.setItem(1, 2, item("secret", Qt::AlignLeft));
    table.setItem(1, 3, item("it's \"q\"\r", Qt::AlignJustify));
}

} // namespace

class ExcelXmlTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function, and before each row of a data-driven one, so
    // files of one run can't be seen by the next. A failed check here skips the test itself.
    void init();
    void smallTableByteForByte();
    void hiddenHeaderAndNoRows();
    void styleFollowsAlignment_data();
    void styleFollowsAlignment();
    void columnWithoutHeaderItem();
    void unwritableFile();
#ifdef Q_OS_WIN
    void openInExcelWritesScript();
    void openInExcelWithoutScript();
#else
    void openInExcelOpensTheWorkbook();
    void workbookNothingOpensIsNamed();
#endif
    void openInExcelFailure();

private:
    // Owns the folder of the current test; replacing or destroying the object removes the folder
    // with its contents.
    QScopedPointer<QTemporaryDir> m_dir;
};

void ExcelXmlTest::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void ExcelXmlTest::smallTableByteForByte()
{
    QTableWidget table;
    fillSmallTable(table);
    const QString file = m_dir->filePath("small.xml");
    // The sheet name carries an ampersand and angle brackets too, so escaping is compared in the
    // name as well as in headers and cells.
    QVERIFY(writeExcelXml(&table, file, "Лист & <1>"));
    const QByteArray expected = readAll(QStringLiteral(TEST_DATA_DIR) + "/small-table.xml");
    // Without this check a missing reference file would read as empty and could equal an output
    // that is empty as well.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(readAll(file), expected);
}

void ExcelXmlTest::hiddenHeaderAndNoRows()
{
    QTableWidget table(0, 2);
    table.setHorizontalHeaderLabels({"a", "b"});
    table.setColumnWidth(0, 50);
    table.setColumnWidth(1, 70);
    table.verticalHeader()->hide();
    const QString file = m_dir->filePath("empty.xml");
    QVERIFY(writeExcelXml(&table, file, "S"));
    const QByteArray xml = readAll(file);
    // Two columns and no number column; the row count of 1 is the header row alone, since the
    // table has 0 rows.
    QVERIFY(xml.contains("<Table ss:ExpandedColumnCount=\"2\" ss:ExpandedRowCount=\"1\" "));
    // The table's own widths are 50 and 70, so a width of 60 could come only from an extra column
    // for row numbers. The next check does the same for the empty header cell above such a column.
    QVERIFY(!xml.contains("ss:Width=\"60\""));
    QVERIFY(!xml.contains("<Cell ss:StyleID=\"sHeader\"/>"));
    QVERIFY(xml.endsWith("<Column ss:AutoFitWidth=\"0\" ss:Width=\"50\"/>\n"
                         "<Column ss:AutoFitWidth=\"0\" ss:Width=\"70\"/>\n"
                         "<Row>\n"
                         "<Cell ss:StyleID=\"sHeader\"><Data ss:Type=\"String\">a</Data></Cell>\n"
                         "<Cell ss:StyleID=\"sHeader\"><Data ss:Type=\"String\">b</Data></Cell>\n"
                         "</Row>\n"
                         "</Table>\n</Worksheet>\n</Workbook>\n"));
}

// Only the horizontal part decides the style: AlignCenter adds a vertical flag to AlignHCenter and
// still gives sCenter, and AlignTop doesn't disturb sRight. Justified text has no style of its own
// and falls back to sLeft.
void ExcelXmlTest::styleFollowsAlignment_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("style");
    QTest::newRow("hcenter") << int(Qt::AlignHCenter) << "sCenter";
    QTest::newRow("center") << int(Qt::AlignCenter) << "sCenter";
    QTest::newRow("right") << int(Qt::AlignRight | Qt::AlignTop) << "sRight";
    QTest::newRow("left") << int(Qt::AlignLeft) << "sLeft";
    QTest::newRow("justify") << int(Qt::AlignJustify) << "sLeft";
}

void ExcelXmlTest::styleFollowsAlignment()
{
    QFETCH(int, alignment);
    QFETCH(QString, style);
    QTableWidget table(1, 1);
    table.setHorizontalHeaderLabels({"h"});
    table.verticalHeader()->hide();
    table.setItem(0, 0, item("v", alignment));
    const QString file = m_dir->filePath("style.xml");
    QVERIFY(writeExcelXml(&table, file, "S"));
    const QByteArray cell = "<Cell ss:StyleID=\"" + style.toLatin1() + "\"><Data ss:Type=\"String\">v</Data></Cell>\n";
    const QByteArray xml = readAll(file);
    QVERIFY(xml.contains(cell));
    // No row number without the vertical header.
    QVERIFY(!xml.contains("<Data ss:Type=\"String\">1</Data>"));
    // One column because the number column is absent, and two rows: the header row plus the single
    // data row.
    QVERIFY(xml.contains("ss:ExpandedColumnCount=\"1\" ss:ExpandedRowCount=\"2\""));
}

void ExcelXmlTest::columnWithoutHeaderItem()
{
    // The column is titled as the view shows it: its number.
    QTableWidget table(1, 2);
    // Column 1 keeps a null header item. The expected "2" is its one-based number; it can't be a
    // row number, as the table has one row.
    table.setHorizontalHeaderItem(0, new QTableWidgetItem("first"));
    const QString file = m_dir->filePath("header.xml");
    QVERIFY(writeExcelXml(&table, file, "S"));
    QVERIFY(readAll(file).contains("<Cell ss:StyleID=\"sHeader\"><Data ss:Type=\"String\">2</Data></Cell>\n"));
}

void ExcelXmlTest::unwritableFile()
{
    QTableWidget table(1, 1);
    // The path is an existing folder, which can't be opened as a file. The call below fails for
    // another reason, a missing parent, and the last check shows that the parent isn't created
    // along the way.
    QVERIFY(!writeExcelXml(&table, m_dir->path(), "S"));
    QVERIFY(!writeExcelXml(&table, m_dir->filePath("missing/folder/x.xml"), "S"));
    QVERIFY(!QFile::exists(m_dir->filePath("missing")));
}

#ifdef Q_OS_WIN
void ExcelXmlTest::openInExcelWritesScript()
{
    // A folder name with Cyrillic letters and double quotes.
    const QString folder = m_dir->filePath("Отчёт \"Q\"") + QLatin1Char('/');
    QVERIFY(QDir().mkpath(folder));
    QFile::remove(folder + "openxml.vbs");
    QFile old(folder + "openxml.vbs");
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Longer than a plain overwrite would cover: if the script were written without truncation,
    // the tail of this text would remain and the byte comparison at the end would fail.
    old.write("an older and much longer script that must be replaced as a whole\n");
    old.close();

    QTableWidget table;
    fillSmallTable(table);
    UrlRecorder recorder;
    const QDateTime before = QDateTime::currentDateTime();
    QVERIFY(openTableInExcel(&table, folder, nullptr));
    const QDateTime after = QDateTime::currentDateTime();

    const QStringList workbooks = QDir(folder).entryList({"*.xml"}, QDir::Files);
    QCOMPARE(workbooks.size(), 1);
    const QString name = workbooks.first();
    QVERIFY(QRegularExpression("^\\d{14}\\.xml$").match(name).hasMatch());
    const QDateTime stamp = QDateTime::fromString(name.left(14), "yyyyMMddhhmmss");
    // The file name holds whole seconds while the clock reading has milliseconds. With before at
    // 12:00:05.700 the name may say 12:00:05, which is earlier; the second of slack admits it.
    QVERIFY(stamp >= before.addSecs(-1) && stamp <= after);
    QVERIFY(readAll(folder + name).contains("<Worksheet ss:Name=\"Лист 1\">"));

    // The script has one byte for each Cyrillic letter, not the two of UTF-8, and doubles each
    // quote, which is how a VBScript string literal holds one.
    const QByteArray folderInScript = m_dir->path().toLatin1() + "/\xCE\xF2\xF7\xB8\xF2 \"\"Q\"\"/";
    // The call stands ahead of the procedure, which VBScript allows. The text ends at "End Sub"
    // with no line break, and the comparison is exact.
    const QByteArray expected = "test\n"
                                "Sub test()\n"
                                "Dim objXL\n"
                                "Set objXL = CreateObject(\"Excel.Application\")\n"
                                "objXL.Workbooks.Open \""
                                + folderInScript + name.toLatin1()
                                + "\"\n"
                                  "objXL.Visible = TRUE\n"
                                  "set sheet=objXL.WorkBooks(1)\n"
                                  "End Sub";
    QCOMPARE(readAll(folder + "openxml.vbs"), expected);
    QCOMPARE(recorder.opened, QList<QUrl>{QUrl::fromLocalFile(folder + "openxml.vbs")});
}

void ExcelXmlTest::openInExcelWithoutScript()
{
    // A folder in place of the script: the workbook itself is opened.
    const QString folder = m_dir->path() + QLatin1Char('/');
    // A folder of that name makes opening the script for writing fail, while the workbook beside
    // it can still be written. The call must then succeed with the workbook's URL instead of the
    // script's.
    QVERIFY(QDir().mkpath(folder + "openxml.vbs"));
    QTableWidget table(1, 1);
    UrlRecorder recorder;
    QVERIFY(openTableInExcel(&table, folder, nullptr));
    const QStringList workbooks = QDir(folder).entryList({"*.xml"}, QDir::Files);
    QCOMPARE(workbooks.size(), 1);
    QCOMPARE(recorder.opened, QList<QUrl>{QUrl::fromLocalFile(folder + workbooks.first())});
}

#else
// Here the desktop opens the workbook itself; the Windows helper script is not written.
void ExcelXmlTest::openInExcelOpensTheWorkbook()
{
    // A folder name with Cyrillic letters and double quotes.
    const QString folder = m_dir->filePath("Отчёт \"Q\"") + QLatin1Char('/');
    QVERIFY(QDir().mkpath(folder));
    QTableWidget table;
    fillSmallTable(table);
    UrlRecorder recorder;
    DialogResponder responder;
    QVERIFY(openTableInExcel(&table, folder, nullptr));
    const QStringList workbooks = QDir(folder).entryList({"*.xml"}, QDir::Files);
    QCOMPARE(workbooks.size(), 1);
    QVERIFY(QRegularExpression("^\\d{14}\\.xml$").match(workbooks.first()).hasMatch());
    QVERIFY(readAll(folder + workbooks.first()).contains("<Worksheet ss:Name=\"Лист 1\">"));
    QCOMPARE(recorder.opened, QList<QUrl>{QUrl::fromLocalFile(folder + workbooks.first())});
    // The listing has no name filter, so a helper script or any leftover beside the workbook would
    // make it differ.
    QCOMPARE(QDir(folder).entryList(QDir::Files), workbooks);
    QVERIFY(responder.messageBoxes().isEmpty());
}

// No program for the workbook (no desktop here): the box names it in full.
void ExcelXmlTest::workbookNothingOpensIsNamed()
{
    const QString folder = m_dir->path() + QLatin1Char('/');
    QTableWidget table(1, 1);
    QWidget parent;
    DialogResponder responder;
    // No UrlRecorder is alive here, so the request reaches the real desktop service and fails. The
    // result is still true: it tells that the workbook was written, and the failed opening is
    // reported by the box.
    QVERIFY(openTableInExcel(&table, folder, &parent));
    const QStringList workbooks = QDir(folder).entryList({"*.xml"}, QDir::Files);
    QCOMPARE(workbooks.size(), 1);
    QCOMPARE(responder.messageBoxes().size(), 1);
    QCOMPARE(responder.messageBoxes().first().parent, &parent);
    QCOMPARE(responder.messageBoxes().first().text, QString("Не удалось открыть файл %1: в системе нет программы для "
                                                            "файлов этого типа.")
                                                        .arg(folder + workbooks.first()));
}

#endif

void ExcelXmlTest::openInExcelFailure()
{
    QTableWidget table(1, 1);
    UrlRecorder recorder;
    const QString folder = m_dir->filePath("no/such/folder/");
    // The folder doesn't exist, so the workbook can't be written. The call must stop there: false,
    // nothing opened and no script, on Windows and elsewhere alike.
    QVERIFY(!openTableInExcel(&table, folder, nullptr));
    QVERIFY(recorder.opened.isEmpty());
    QVERIFY(!QFile::exists(folder + "openxml.vbs"));
}

// Creates the application object that widgets need and runs the slots. The class is declared in a
// .cpp file, so its moc output has to be included below.
QTEST_MAIN(ExcelXmlTest)
#include "ExcelXmlTest.moc"
