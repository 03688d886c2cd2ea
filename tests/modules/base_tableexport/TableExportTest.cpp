/*
 * Exports one deliberately awkward table in XLSX, XML, CSV and HTML and compares the files with
 * expected contents, then covers the dialogs, the remembered choices and the failures. The host
 * and the module live for the whole run, while init() gives each test a new folder, table and
 * dialog responder and clears the stored choices. Most tests go through exportAs(), which installs
 * the dialog answers and then calls the module; those that need another title or table call
 * exportTable() themselves. Expected cells follow from sampleTable(), so a change there has to be
 * carried into all the expected texts.
 */
#include "XlsxReader.h"

#include "iface/BaseTableexportInterface.h"
#include "iface/PluginFile.h"
#include "testkit/PluginHost.h"
#include "testkit/Translation.h"
#include "testkit/WithoutPermissionOverride.h"
#include "widgets/DialogResponder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTranslator>
#include <QtTest>

#include <memory>

// Lets a dialog answer travel inside a QVariant, which is how csvBytes_data() puts a function into
// a test data column.
Q_DECLARE_METATYPE(vexa::DialogResponder::DialogAnswer)

// The table export module as the client loads it, with the real session profile: each
// format's bytes for one table that shows every rule at once, the file and CSV dialogs
// answered through the dialog seam, and the errors.
class TableExportTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before each test function and again before each data row, so rows do not
    // see each other's files or stored choices.
    void init();
    void metadata();
    void xlsxBytes();
    void xlsxWithoutHeaders_data();
    void xlsxWithoutHeaders();
    void htmlBytes();
    void xmlBytes();
    void xmlDecimalComma();
    void emptyTitle_data();
    void emptyTitle();
    void csvBytes_data();
    void csvBytes();
    void csvCodePages_data();
    void csvCodePages();
    void filterDecidesFormat_data();
    void filterDecidesFormat();
    void rememberedFolder();
    void fileDialogCancelled();
    void csvDialogCancelledKeepsNothing();
    void csvDialogDefaultsAndStoredChoices();
    void csvDialogUnknownLineEnd();
    void unwritableFolder_data();
    void unwritableFolder();
    void failureThenSuccess();

private:
    // Runs one export; the file dialog answers with the name and filter, the CSV dialog
    // with the function (rejected without one).
    bool exportAs(const QString& name, const QString& filter, QString* fileName,
                  vexa::DialogResponder::DialogAnswer csvAnswer = {});
    QString path(const QString& name) const { return dir.filePath(name); }
    static QByteArray readFile(const QString& fileName);

    talvix::test::PluginHost host;
    QTranslator translator;
    QPluginLoader loader;
    // Points into the object that the loader's plug-in owns, so it is not deleted here.
    base_tableexport::Interface* module = nullptr;
    // Owns the files of the current test. Replacing it in init() removes the previous folder with
    // its contents, so dir has to be set to the new path at the same time.
    std::unique_ptr<QTemporaryDir> folder;
    QDir dir;
    std::unique_ptr<QTableWidget> table;
    std::unique_ptr<vexa::DialogResponder> responder;
};

namespace {

// These texts are both the answer given to the file dialog and the expected list of offered
// filters, so they have to match the module's filters character for character.
const QString kXlsxFilter = QStringLiteral("Microsoft Excel (*.xlsx)");
const QString kXmlFilter = QStringLiteral("Файл в XML формате (*.xml)");
const QString kCsvFilter = QStringLiteral("Текстовый файл CSV (*.csv)");
const QString kHtmlFilter = QStringLiteral("HTML файл (*.html)");

// The caller, or the table it hands the item to, owns the result. Without an alignment nothing is
// stored in the item, which is a different case from an explicit left alignment; the tests expect
// such cells to come out left-aligned.
QTableWidgetItem* item(const QString& text, Qt::Alignment alignment = {})
{
    auto* made = new QTableWidgetItem(text);
    if (alignment)
        made->setTextAlignment(alignment);
    return made;
}

// Six columns (the third hidden) and five rows (the fourth hidden), the vertical header
// shown with an item for some rows, every cell-widget kind, each alignment, Cyrillic,
// numbers and number-like texts, markup, quotes and line breaks.
std::unique_ptr<QTableWidget> sampleTable()
{
    // Column 4 gets no header item and rows 2 and 3 get none either, which gives the blank
    // headings in the expected files. With the vertical header in front, table columns 0, 1, 3, 4
    // and 5 become sheet columns B to F.
    auto table = std::make_unique<QTableWidget>(5, 6);
    table->setHorizontalHeaderItem(0, item(QStringLiteral("Адрес\nдома")));
    table->setHorizontalHeaderItem(1, item(QStringLiteral("Значение")));
    table->setHorizontalHeaderItem(2, item(QStringLiteral("Скрыт")));
    table->setHorizontalHeaderItem(3, item(QStringLiteral("Виджет")));
    table->setHorizontalHeaderItem(5, item(QStringLiteral("Текст")));
    table->setVerticalHeaderItem(0, item(QStringLiteral("1")));
    table->setVerticalHeaderItem(1, item(QStringLiteral("2")));
    table->setVerticalHeaderItem(4, item(QStringLiteral("5")));

    const QStringList first{QStringLiteral("ул. Ленина, 5"), QStringLiteral("Мир & <b>дом</b>"), QStringLiteral("a  b"),
                            QStringLiteral("скрытая"), QStringLiteral("Дом \"Ромашка\"; корп. 2")};
    // Only the first two are expected as numbers in the workbook. "00012345" would lose its zeros
    // and "1e5" its spelling if they were converted, so both stay text.
    const QStringList second{QStringLiteral("12.5"), QStringLiteral("-0.75"), QStringLiteral("00012345"),
                             QStringLiteral("1"), QStringLiteral("1e5")};
    // "inf" and the date must not be taken for numbers, and the 18-digit value has more digits
    // than a double can hold exactly, so these are expected as text too.
    const QStringList last{QStringLiteral("первая\r\nвторая"), QStringLiteral("01.02.2021"), QStringLiteral("inf"),
                           QStringLiteral("2"), QStringLiteral("123456789012345678")};
    const Qt::Alignment alignments[] = {
        Qt::AlignRight | Qt::AlignVCenter, Qt::AlignHCenter | Qt::AlignVCenter, {}, {}, {}};
    // Column 4 gets no items at all, and column 3 gets one only in row 4, further down. Everything
    // else in those two columns comes from cell widgets.
    for (int row = 0; row < 5; ++row) {
        table->setItem(row, 0, item(first.at(row)));
        table->setItem(row, 1, item(second.at(row), alignments[row]));
        table->setItem(row, 2, item(QStringLiteral("скрыто")));
        table->setItem(row, 5, item(last.at(row)));
    }
    table->setColumnHidden(2, true);
    table->setRowHidden(3, true);

    // The expected files show what each widget kind gives: a line edit its text, a combo box the
    // current item, a spin box its value with the suffix and right-aligned, a ticked check box its
    // caption centred, and an unticked one an empty centred cell.
    table->setCellWidget(0, 3, new QLineEdit(QStringLiteral("строка")));
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Нет"), QStringLiteral("Да")});
    combo->setCurrentIndex(1);
    table->setCellWidget(1, 3, combo);
    auto* spin = new QSpinBox;
    spin->setSuffix(QStringLiteral(" шт"));
    spin->setValue(7);
    table->setCellWidget(2, 3, spin);
    // This cell has both an item and a label on top. The expected cell is empty: the label hides
    // the item's text and its own text is not exported.
    table->setItem(4, 3, item(QStringLiteral("под меткой")));
    table->setCellWidget(4, 3, new QLabel(QStringLiteral("метка")));
    auto* ticked = new QCheckBox(QStringLiteral("Да"));
    ticked->setChecked(true);
    table->setCellWidget(0, 4, ticked);
    table->setCellWidget(1, 4, new QCheckBox(QStringLiteral("Да")));
    auto* date = new QDateEdit(QDate(2021, 2, 1));
    date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    table->setCellWidget(2, 4, date);
    table->resize(900, 400);
    // The XLSX and XML tests read header heights and column widths from this live widget and
    // compare them with the file, so they follow the sizes the platform's style gives and not
    // fixed numbers.
    table->show();
    return table;
}

} // namespace

void TableExportTest::initTestCase()
{
    QVERIFY(talvix::test::installProgramTranslation(&translator));
    QVERIFY2(host.loadSession(), qPrintable(host.error()));
    loader.setFileName(talvix::test::PluginHost::moduleDir()
                       + talvix::pluginFileName(QStringLiteral("base_tableexport")));
    // The cast is checked before init() is called, since a plug-in that failed to load gives a
    // null pointer and the loader's error text then tells why.
    module = qobject_cast<base_tableexport::Interface*>(loader.instance());
    QVERIFY2(module, qPrintable(loader.errorString()));
    QVERIFY(module->init(host.window(), host.session()));
}

void TableExportTest::init()
{
    folder = std::make_unique<QTemporaryDir>();
    dir = QDir(folder->path());
    table = sampleTable();
    responder = std::make_unique<vexa::DialogResponder>();
    // The session outlives a single test, and accepted CSV choices come back as defaults in the
    // next dialog. Without this reset the result of a test would depend on which ones ran before
    // it.
    host.session()->setValue(QStringLiteral("base_tableexport_dir"), QString());
    for (const char* key : {"DialogCSV_LineFit", "DialogCSV_comboBox_FileCodePage",
                            "DialogCSV_comboBox_ColumnDelimiter", "DialogCSV_comboBox_MultilineDelimiter"})
        host.session()->setValue(QLatin1String(key), QVariant());
}

bool TableExportTest::exportAs(const QString& name, const QString& filter, QString* fileName,
                               vexa::DialogResponder::DialogAnswer csvAnswer)
{
    // The name and filter are captured by value, because the answer stays in the responder after
    // this call has returned. An empty name stands for a cancelled dialog, as
    // fileDialogCancelled() uses it.
    responder->setFileDialogAnswer([name, filter](vexa::FileDialogRequest& request) {
        request.selectedFilter = filter;
        return name;
    });
    // Set on every call, so an answer from an earlier export in the same test cannot be used
    // again.
    responder->setDialogAnswer(csvAnswer);
    // The title and the two-line header text are fixed here, and the expected files contain them.
    // The line break is CR LF, which counts as two parts for the row height in xlsxBytes().
    return module->exportTable(table.get(), QStringLiteral("Счётчики"), QStringLiteral("Отчёт\r\nза июль"), fileName);
}

QByteArray TableExportTest::readFile(const QString& fileName)
{
    QFile file(fileName);
    // A file that cannot be opened gives the same empty bytes as an empty file, so a missing
    // export shows up as a failed comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TableExportTest::metadata()
{
    auto* object = loader.instance();
    QCOMPARE(loader.metaData().value(QStringLiteral("IID")).toString(),
             QStringLiteral("ru.talvix.base_tableexport.ModuleInterface"));
    QCOMPARE(loader.metaData().value(QStringLiteral("className")).toString(), QStringLiteral("Module"));
    QVERIFY(object->inherits("base_tableexport::Module"));
    QCOMPARE(module->name(), QStringLiteral("base_tableexport"));
    QCOMPARE(module->version(), QStringLiteral("1.0.0"));
    QCOMPARE(module->description(), QStringLiteral("Модуль ядра Талвикс: Экспорт данных."));
    QVERIFY(!module->author().isEmpty());
}

namespace {

// The answer of the CSV dialog: the choices by item index and line-end button, then "OK".
vexa::DialogResponder::DialogAnswer csvChoice(int codePage, const char* lineEnd, int delimiter, int separator)
{
    // The answer runs later, inside exportTable(), so everything is captured by value. For lineEnd
    // that copies just the pointer, so pass a literal or another string that lives as long as the
    // answer.
    return [=](QDialog* dialog) {
        dialog->findChild<QComboBox*>(QStringLiteral("comboBox_FileCodePage"))->setCurrentIndex(codePage);
        // Checking one radio button unchecks the others of its group, so the previous line end
        // needs no clearing.
        dialog->findChild<QRadioButton*>(QLatin1String(lineEnd))->setChecked(true);
        dialog->findChild<QComboBox*>(QStringLiteral("comboBox_ColumnDelimiter"))->setCurrentIndex(delimiter);
        dialog->findChild<QComboBox*>(QStringLiteral("comboBox_MultilineDelimiter"))->setCurrentIndex(separator);
        dialog->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
        return dialog->result();
    };
}

// Makes an answer that presses the named button and, when seen is given, first records what the
// dialog shows: code page, column delimiter, line separator, then the checked line end. The tests
// rely on this order, so the line end is the last entry. The list is appended to and not cleared,
// and it has to outlive the answer.
vexa::DialogResponder::DialogAnswer pressButton(const QString& name, QStringList* seen = nullptr)
{
    return [=](QDialog* dialog) {
        if (seen) {
            for (const char* box : {"comboBox_FileCodePage", "comboBox_ColumnDelimiter", "comboBox_MultilineDelimiter"})
                seen->append(dialog->findChild<QComboBox*>(QLatin1String(box))->currentText());
            for (QRadioButton* button : dialog->findChildren<QRadioButton*>()) {
                if (button->isChecked())
                    seen->append(button->text());
            }
        }
        dialog->findChild<QPushButton*>(name)->click();
        return dialog->result();
    };
}

// Builds one expected cell of the XML format. The text is inserted as it is, so callers pass it
// already escaped, for example "&amp;" for "&". Both values go into a single arg() call, so a "%1"
// within the text would not be replaced again.
QString xmlCell(const char* style, const QString& text)
{
    return QStringLiteral("<Cell ss:StyleID=\"%1\"><Data ss:Type=\"String\">%2</Data></Cell>\n")
        .arg(QLatin1String(style), text);
}

} // namespace

void TableExportTest::xlsxBytes()
{
    QString fileName;
    QVERIFY(exportAs(path(QStringLiteral("table.xlsx")), kXlsxFilter, &fileName));
    QCOMPARE(module->lastError(), QString());
    XlsxReader book(fileName);
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    QCOMPARE(book.sheets.size(), 1);
    const XlsxReader::Sheet& sheet = book.sheets.first();
    QCOMPARE(sheet.name, QStringLiteral("Счётчики"));
    // Both merges cover five columns, the number of shown table columns: six less the hidden one.
    // The column taken by the vertical header is not added, so the merges end at E while the data
    // reaches F.
    QCOMPARE(sheet.merges, (QStringList{QStringLiteral("A1:E1"), QStringLiteral("A2:E2")}));

    // The merged ranges' other cells are blanks in the range's format.
    const struct
    {
        const char* reference;
        // "n" is a cell stored as a number, "inlineStr" one stored as text, and "blank" one that
        // carries a format but no value.
        const char* type;
        QString text;
        const char* horizontal;
        bool bold;
    } cells[] = {
        {"A1", "inlineStr", QStringLiteral("Счётчики"), "left", true},
        {"B1", "blank", QString(), "left", true},
        {"C1", "blank", QString(), "left", true},
        {"D1", "blank", QString(), "left", true},
        {"E1", "blank", QString(), "left", true},
        {"A2", "inlineStr", QStringLiteral("Отчёт\r\nза июль"), "left", false},
        {"B2", "blank", QString(), "left", false},
        {"C2", "blank", QString(), "left", false},
        {"D2", "blank", QString(), "left", false},
        {"E2", "blank", QString(), "left", false},
        {"A3", "blank", QString(), "center", true},
        {"B3", "inlineStr", QStringLiteral("Адрес\r\nдома"), "center", true},
        {"C3", "inlineStr", QStringLiteral("Значение"), "center", true},
        {"D3", "inlineStr", QStringLiteral("Виджет"), "center", true},
        {"E3", "blank", QString(), "center", true},
        {"F3", "inlineStr", QStringLiteral("Текст"), "center", true},
        {"A4", "inlineStr", QStringLiteral("1"), "center", true},
        {"B4", "inlineStr", QStringLiteral("ул. Ленина, 5"), "left", false},
        {"C4", "n", QStringLiteral("12.5"), "right", false},
        {"D4", "inlineStr", QStringLiteral("строка"), "left", false},
        {"E4", "inlineStr", QStringLiteral("Да"), "center", false},
        {"F4", "inlineStr", QStringLiteral("первая\r\nвторая"), "left", false},
        {"A5", "inlineStr", QStringLiteral("2"), "center", true},
        {"B5", "inlineStr", QStringLiteral("Мир & <b>дом</b>"), "left", false},
        {"C5", "n", QStringLiteral("-0.75"), "center", false},
        {"D5", "inlineStr", QStringLiteral("Да"), "left", false},
        {"E5", "blank", QString(), "center", false},
        {"F5", "inlineStr", QStringLiteral("01.02.2021"), "left", false},
        {"A6", "blank", QString(), "center", true},
        {"B6", "inlineStr", QStringLiteral("a  b"), "left", false},
        {"C6", "inlineStr", QStringLiteral("00012345"), "left", false},
        {"D6", "inlineStr", QStringLiteral("7 шт"), "right", false},
        {"E6", "inlineStr", QStringLiteral("01.02.2021"), "left", false},
        {"F6", "inlineStr", QStringLiteral("inf"), "left", false},
        {"A7", "inlineStr", QStringLiteral("5"), "center", true},
        {"B7", "inlineStr", QStringLiteral("Дом \"Ромашка\"; корп. 2"), "left", false},
        {"C7", "inlineStr", QStringLiteral("1e5"), "left", false},
        {"D7", "blank", QString(), "left", false},
        {"E7", "blank", QString(), "left", false},
        {"F7", "inlineStr", QStringLiteral("123456789012345678"), "left", false},
    };
    // The list has 40 entries: five cells in each of the two merged rows and six in each of the
    // five rows below. Comparing the count as well shows that nothing extra was written, such as
    // an F1 or a cell of the hidden row.
    QCOMPARE(sheet.cells.size(), int(std::size(cells)));
    for (const auto& expected : cells) {
        const QString reference = QLatin1String(expected.reference);
        // Checked before value(), which would return a default cell for a missing key and make the
        // comparisons below fail with a misleading message.
        QVERIFY2(sheet.cells.contains(reference), qPrintable(reference));
        const XlsxReader::Cell cell = sheet.cells.value(reference);
        const XlsxReader::Style style = book.styles.value(cell.style);
        QCOMPARE(cell.type, QLatin1String(expected.type));
        QCOMPARE(cell.text, expected.text);
        QCOMPARE(style.horizontal, QLatin1String(expected.horizontal));
        QCOMPARE(style.bold, expected.bold);
    }
    const QStringList fourThin{QStringLiteral("thin"), QStringLiteral("thin"), QStringLiteral("thin"),
                               QStringLiteral("thin")};
    const XlsxReader::Style title = book.styles.value(sheet.cells.value(QStringLiteral("A1")).style);
    QCOMPARE(title.fontSize, 11.0);
    // The title carries no thin border on any side, unlike the headers and the data cells.
    QVERIFY(title.borders.filter(QStringLiteral("thin")).isEmpty());
    const XlsxReader::Style header = book.styles.value(sheet.cells.value(QStringLiteral("B3")).style);
    // Only the last six digits are compared, since a colour in a workbook may have an alpha part
    // in front of its RGB digits.
    QCOMPARE(header.fillColor.right(6).toUpper(), QStringLiteral("C8EBFF"));
    QCOMPARE(header.borders, fourThin);
    const XlsxReader::Style cell = book.styles.value(sheet.cells.value(QStringLiteral("C4")).style);
    QCOMPARE(cell.fontSize, 10.0);
    QVERIFY(cell.wrap);
    QCOMPARE(cell.vertical, QStringLiteral("center"));
    QCOMPARE(cell.fillColor.right(6).toUpper(), QStringLiteral("FFFFFF"));
    QCOMPARE(cell.borders, fourThin);

    // The header text row gets 50 for each part between CR LF breaks: "Отчёт\r\nза июль" has two
    // parts, so 100.
    QCOMPARE(sheet.rowHeights.value(2), 100.0);
    // Pixel heights are turned into sheet heights by dividing by 1.2 and adding 1.2, so a header
    // 30 pixels high gives 30 / 1.2 + 1.2 = 26.2.
    QCOMPARE(sheet.rowHeights.value(3), table->horizontalHeader()->height() / 1.2 + 1.2);
    // Table row 3 is hidden and takes no sheet row, so sheet rows 4 to 7 come from table rows 0,
    // 1, 2 and 4.
    const int sourceRows[] = {0, 1, 2, 4};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(sheet.rowHeights.value(4 + i), table->rowHeight(sourceRows[i]) / 1.2 + 1.2);
    // Heights are set for rows 2 to 7. The title row has no height of its own.
    QCOMPARE(sheet.rowHeights.size(), 6);
    const int sourceColumns[] = {0, 1, 3, 4, 5};
    QCOMPARE(sheet.columns.size(), 6);
    QCOMPARE(sheet.columns.at(0).min, 1);
    // Widths are pixels / 7.2 + 1.2, so 100 pixels give about 15.09. The value read back is
    // allowed to differ by less than 1/7, so it need not match exactly as the heights do.
    QVERIFY(qAbs(XlsxReader::shownWidth(sheet.columns.at(0).width) - (table->verticalHeader()->width() / 7.2 + 1.2))
            < 1.0 / 7);
    for (int i = 0; i < 5; ++i) {
        // Sheet columns count from 1 and the first one belongs to the vertical header, so the
        // table's first shown column is number 2.
        QCOMPARE(sheet.columns.at(i + 1).min, i + 2);
        QVERIFY(qAbs(XlsxReader::shownWidth(sheet.columns.at(i + 1).width)
                     - (table->columnWidth(sourceColumns[i]) / 7.2 + 1.2))
                < 1.0 / 7);
    }
}

void TableExportTest::xlsxWithoutHeaders_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<bool>("rowsShown");
    // The sheet row expected to hold the first table row, or 0 when no data is expected. The
    // header text adds one row: data starts in row 2 without it and in row 3 with it, and the row
    // just above the data stays empty.
    QTest::addColumn<int>("firstDataRow");
    QTest::newRow("no title, no header text") << QString() << true << 2;
    // Bare line feeds do not split the header text when its height is worked out, so these three
    // lines get 50 and not 150. In the cell they still appear as CR LF.
    QTest::newRow("line feeds are one part") << QStringLiteral("a\nb\nc") << true << 3;
    QTest::newRow("no shown rows") << QString() << false << 0;
}

// Without shown headers the first row stays empty; without rows no column gets a width.
void TableExportTest::xlsxWithoutHeaders()
{
    QFETCH(QString, header);
    QFETCH(bool, rowsShown);
    QFETCH(int, firstDataRow);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    // Row 3 is kept hidden in both cases, as in sampleTable(); with rowsShown false all the others
    // are hidden too.
    for (int row = 0; row < table->rowCount(); ++row)
        table->setRowHidden(row, !rowsShown || row == 3);
    const QString fileName = path(QStringLiteral("plain.xlsx"));
    responder->setFileDialogAnswer([&](vexa::FileDialogRequest& request) {
        request.selectedFilter = kXlsxFilter;
        return fileName;
    });
    QString chosen;
    QVERIFY(module->exportTable(table.get(), QString(), header, &chosen));
    XlsxReader book(chosen);
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    const XlsxReader::Sheet& sheet = book.sheets.first();
    // An empty title gives the workbook's sheet this name, while the XML format uses "Лист 1".
    QCOMPARE(sheet.name, QStringLiteral("Sheet1"));
    // A1 may exist only when there is a header text; otherwise the first row has to be empty.
    QVERIFY(!sheet.cells.contains(QStringLiteral("A1")) || !header.isEmpty());
    if (!header.isEmpty()) {
        QCOMPARE(sheet.cells.value(QStringLiteral("A1")).text, QStringLiteral("a\r\nb\r\nc"));
        QCOMPARE(sheet.rowHeights.value(1), 50.0);
        // The merge is again five columns wide. With the vertical header hidden the data fills A
        // to E, so here it covers the whole table.
        QCOMPARE(sheet.merges, QStringList{QStringLiteral("A1:E1")});
    }
    if (firstDataRow) {
        QCOMPARE(sheet.cells.value(QStringLiteral("A%1").arg(firstDataRow)).text, QStringLiteral("ул. Ленина, 5"));
        // Five and not six, since the hidden vertical header gives no column.
        QCOMPARE(sheet.columns.size(), 5);
    } else {
        QVERIFY(sheet.columns.isEmpty());
        QCOMPARE(sheet.cells.size(), header.isEmpty() ? 0 : 1);
    }
}

void TableExportTest::htmlBytes()
{
    QString fileName;
    QVERIFY(exportAs(path(QStringLiteral("table.html")), kHtmlFilter, &fileName));
    QCOMPARE(module->lastError(), QString());
    // The whole file is compared, so spaces and line ends in the markup count too. In cells each
    // space becomes &nbsp;, an empty cell is written as &nbsp;, markup characters are escaped, and
    // both LF and CR LF become <br/>. The hidden row and column are absent.
    const QString expected = QStringLiteral(
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
        "<html>\n<head>\n<title>Счётчики</title>\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n"
        "<style type=\"text/css\">\n"
        "* { font-family: Tahoma, Arial, Sans; font-size: 10pt; text-align: left; color: #000000; background: #ffffff; "
        "}\n"
        "h1 { text-align: left; font-size: 12pt; font-weight: bold; margin-left: 16px; }\n"
        "p { text-align: left; margin-left: 16px; }\n"
        "table { font-size: 10pt; border: 1px #000000 solid; }\n"
        "td { vertical-align: middle; font-size: 10pt; border: 1px #000000 solid; }\n"
        "th, .header { background-color: #c8ebff; vertical-align: middle; text-align: center; font-weight: bold; "
        "font-size: 10pt; border: 1px #000000 solid; }\n"
        ".center { text-align: center; }\n.left { text-align: left; }\n.right { text-align: right; }\n"
        "</style>\n</head>\n<body>\n"
        "<h1>Счётчики</h1>\n<p>Отчёт<br/>за июль</p>\n"
        "<table border=\"1\" cellpadding=\"2\" cellspacing=\"0\" >\n"
        "<tr><th>&nbsp;</th><th>Адрес<br/>дома</th><th>Значение</th><th>Виджет</th><th>&nbsp;</th><th>Текст</th></tr>\n"
        "<tr><td class=\"header\">1</td><td class=\"left\">ул.&nbsp;Ленина,&nbsp;5</td><td class=\"right\">12.5</td>"
        "<td class=\"left\">строка</td><td class=\"center\">Да</td><td class=\"left\">первая<br/>вторая</td></tr>\n"
        "<tr><td class=\"header\">2</td><td class=\"left\">Мир&nbsp;&amp;&nbsp;&lt;b&gt;дом&lt;/b&gt;</td>"
        "<td class=\"center\">-0.75</td><td class=\"left\">Да</td><td class=\"center\">&nbsp;</td><td "
        "class=\"left\">01.02.2021</td></tr>\n"
        "<tr><td class=\"header\">&nbsp;</td><td class=\"left\">a&nbsp;&nbsp;b</td><td class=\"left\">00012345</td>"
        "<td class=\"right\">7&nbsp;шт</td><td class=\"left\">01.02.2021</td><td class=\"left\">inf</td></tr>\n"
        "<tr><td class=\"header\">5</td><td class=\"left\">Дом&nbsp;&quot;Ромашка&quot;;&nbsp;корп.&nbsp;2</td>"
        "<td class=\"left\">1e5</td><td class=\"left\">&nbsp;</td><td class=\"left\">&nbsp;</td><td "
        "class=\"left\">123456789012345678</td></tr>\n"
        "</table>\n</body>\n</html>\n");
    QCOMPARE(QString::fromUtf8(readFile(fileName)), expected);
}

void TableExportTest::xmlBytes()
{
    // The heading is replaced by one with markup characters to show that column headers are
    // escaped like cells.
    table->setHorizontalHeaderItem(0, item(QStringLiteral("Адрес & <дом>")));
    // Hidden on purpose: this format writes the column headers regardless of the view, and the
    // expected text below contains them.
    table->horizontalHeader()->hide();
    QString fileName;
    QVERIFY(exportAs(path(QStringLiteral("table.xml")), kXmlFilter, &fileName));
    QCOMPARE(module->lastError(), QString());
    const QString borders =
        QStringLiteral("  <Borders>\n"
                       "    <Border ss:Position=\"Bottom\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\n"
                       "    <Border ss:Position=\"Left\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\n"
                       "    <Border ss:Position=\"Right\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\n"
                       "    <Border ss:Position=\"Top\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\n"
                       "  </Borders>\n");
    // Each arg() belongs to its own literal and runs before the pieces are joined, so "%1" is the
    // style's name in the first piece and the fill colour in the last.
    auto style = [&](const char* id, const char* horizontal, const char* fill) -> QString {
        return QStringLiteral("<Style ss:ID=\"%1\">\n  <Alignment ss:Horizontal=\"%2\" ss:Vertical=\"Center\" "
                              "ss:WrapText=\"1\"/>\n")
                   .arg(QLatin1String(id), QLatin1String(horizontal))
               + borders
               + QStringLiteral(
                     "  <Font ss:Color=\"#000000\"/>\n  <Interior ss:Color=\"%1\" ss:Pattern=\"Solid\"/>\n</Style>\n")
                     .arg(QLatin1String(fill));
    };
    QString expected = QStringLiteral(
        "<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
        "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
        "xmlns:o=\"urn:schemas-microsoft-com:office:office\""
        " xmlns:x=\"urn:schemas-microsoft-com:office:excel\" xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\""
        " xmlns:html=\"http://www.w3.org/TR/REC-html40\">\n<Styles>\n"
        "<Style ss:ID=\"Default\" ss:Name=\"Normal\">\n  <Alignment ss:Horizontal=\"Left\" ss:Vertical=\"Center\"/>\n"
        "  <Borders/>\n  <Font ss:Size=\"10\" ss:Color=\"#000000\"/>\n</Style>\n");
    expected += style("sHeader", "Center", "#c8ebff") + style("sCenter", "Center", "#FFFFFF")
                + style("sLeft", "Left", "#FFFFFF") + style("sRight", "Right", "#FFFFFF");
    // Six columns are the vertical header and the five shown ones; six rows are the column headers
    // and all five table rows, since hidden rows are kept here. Both counts have to agree with the
    // rows and cells that follow.
    expected += QStringLiteral("</Styles>\n<Worksheet ss:Name=\"Счётчики\">\n"
                               "<Table ss:ExpandedColumnCount=\"6\" ss:ExpandedRowCount=\"6\" x:FullColumns=\"1\" "
                               "x:FullRows=\"1\" ss:DefaultRowHeight=\"54\">\n");
    // Widths are written in this format as plain pixel numbers, without the conversion used for
    // XLSX.
    expected +=
        QStringLiteral("<Column ss:AutoFitWidth=\"0\" ss:Width=\"%1\"/>\n").arg(table->verticalHeader()->width());
    for (int column : {0, 1, 3, 4, 5})
        expected += QStringLiteral("<Column ss:AutoFitWidth=\"0\" ss:Width=\"%1\"/>\n").arg(table->columnWidth(column));
    // The column headers are written although the view hides them; hidden rows are kept.
    expected += QStringLiteral("<Row>\n<Cell ss:StyleID=\"sHeader\"/>\n")
                + xmlCell("sHeader", QStringLiteral("Адрес &amp; &lt;дом&gt;"))
                + xmlCell("sHeader", QStringLiteral("Значение")) + xmlCell("sHeader", QStringLiteral("Виджет"))
                + xmlCell("sHeader", QString()) + xmlCell("sHeader", QStringLiteral("Текст"))
                + QStringLiteral("</Row>\n");
    // Line breaks in a cell are written as character references, so CR LF becomes &#13;&#10;.
    // Numbers stay text of the String type; the decimal point remains in this run, unlike in
    // xmlDecimalComma().
    expected += QStringLiteral("<Row>\n") + xmlCell("sHeader", QStringLiteral("1"))
                + xmlCell("sLeft", QStringLiteral("ул. Ленина, 5")) + xmlCell("sRight", QStringLiteral("12.5"))
                + xmlCell("sLeft", QStringLiteral("строка")) + xmlCell("sCenter", QStringLiteral("Да"))
                + xmlCell("sLeft", QStringLiteral("первая&#13;&#10;вторая")) + QStringLiteral("</Row>\n");
    expected += QStringLiteral("<Row>\n") + xmlCell("sHeader", QStringLiteral("2"))
                + xmlCell("sLeft", QStringLiteral("Мир &amp; &lt;b&gt;дом&lt;/b&gt;"))
                + xmlCell("sCenter", QStringLiteral("-0.75")) + xmlCell("sLeft", QStringLiteral("Да"))
                + xmlCell("sCenter", QString()) + xmlCell("sLeft", QStringLiteral("01.02.2021"))
                + QStringLiteral("</Row>\n");
    // Unlike in HTML, spaces are kept as they are, so the double space stays. Row 2 has no header
    // item, which gives a cell with empty data and not the bare cell used for the corner.
    expected += QStringLiteral("<Row>\n") + xmlCell("sHeader", QString()) + xmlCell("sLeft", QStringLiteral("a  b"))
                + xmlCell("sLeft", QStringLiteral("00012345")) + xmlCell("sRight", QStringLiteral("7 шт"))
                + xmlCell("sLeft", QStringLiteral("01.02.2021")) + xmlCell("sLeft", QStringLiteral("inf"))
                + QStringLiteral("</Row>\n");
    // The hidden row 3. It has neither a widget nor an item in columns 3 and 4, so both cells are
    // empty, while hidden column 2 is left out here as well.
    expected += QStringLiteral("<Row>\n") + xmlCell("sHeader", QString()) + xmlCell("sLeft", QStringLiteral("скрытая"))
                + xmlCell("sLeft", QStringLiteral("1")) + xmlCell("sLeft", QString()) + xmlCell("sLeft", QString())
                + xmlCell("sLeft", QStringLiteral("2")) + QStringLiteral("</Row>\n");
    expected += QStringLiteral("<Row>\n") + xmlCell("sHeader", QStringLiteral("5"))
                + xmlCell("sLeft", QStringLiteral("Дом &quot;Ромашка&quot;; корп. 2"))
                + xmlCell("sLeft", QStringLiteral("1e5")) + xmlCell("sLeft", QString()) + xmlCell("sLeft", QString())
                + xmlCell("sLeft", QStringLiteral("123456789012345678")) + QStringLiteral("</Row>\n");
    expected += QStringLiteral("</Table>\n</Worksheet>\n</Workbook>\n");
    QCOMPARE(QString::fromUtf8(readFile(fileName)), expected);
}

// Under a locale with a decimal comma only texts that are wholly a number change.
void TableExportTest::xmlDecimalComma()
{
    // Holds the current default locale. It is restored before the first QVERIFY, because a failing
    // check returns from the function at once and would leave the Russian locale to the tests that
    // follow.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QTableWidget numbers(1, 5);
    // "12.5" and "-0.75" become "12,5" and "-0,75", and "7" has no point to change. The date is
    // not a number, and the address merely ends in one, so both keep their points.
    const QStringList texts{QStringLiteral("12.5"), QStringLiteral("01.02.2021"), QStringLiteral("ул. Мира, 1.5"),
                            QStringLiteral("-0.75"), QStringLiteral("7")};
    for (int column = 0; column < texts.size(); ++column)
        numbers.setItem(0, column, item(texts.at(column)));
    numbers.verticalHeader()->hide();
    responder->setFileDialogAnswer([&](vexa::FileDialogRequest& request) {
        request.selectedFilter = kXmlFilter;
        return path(QStringLiteral("comma.xml"));
    });
    QString fileName;
    const bool written = module->exportTable(&numbers, QString(), QString(), &fileName);
    QLocale::setDefault(saved);
    QVERIFY(written);
    const QString content = QString::fromUtf8(readFile(fileName));
    QVERIFY(content.contains(QStringLiteral("<Worksheet ss:Name=\"Лист 1\">")));
    const QString row = xmlCell("sLeft", QStringLiteral("12,5")) + xmlCell("sLeft", QStringLiteral("01.02.2021"))
                        + xmlCell("sLeft", QStringLiteral("ул. Мира, 1.5")) + xmlCell("sLeft", QStringLiteral("-0,75"))
                        + xmlCell("sLeft", QStringLiteral("7"));
    // Only the run of five data cells is looked for, so the column header row and the styles do
    // not matter here.
    QVERIFY2(content.contains(row), qPrintable(content));
}

void TableExportTest::emptyTitle_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("present");
    QTest::addColumn<QString>("absent");
    // The page title is filled in by the module, but no heading is written for it.
    QTest::newRow("html page title, no heading")
        << kHtmlFilter << QStringLiteral("<title>Экспорт таблицы</title>") << QStringLiteral("<h1>");
    QTest::newRow("xml sheet name") << kXmlFilter << QStringLiteral("<Worksheet ss:Name=\"Лист 1\">")
                                    << QStringLiteral("Отчёт");
}

// Without a title the files name the export themselves; the XML file leaves the header
// text out.
void TableExportTest::emptyTitle()
{
    QFETCH(QString, filter);
    QFETCH(QString, present);
    QFETCH(QString, absent);
    responder->setFileDialogAnswer([&](vexa::FileDialogRequest& request) {
        request.selectedFilter = filter;
        // The name has no suffix, so the file is read through fileName, which the export sets to
        // the path it really used.
        return path(QStringLiteral("untitled"));
    });
    QString fileName;
    QVERIFY(module->exportTable(table.get(), QString(), QStringLiteral("Отчёт"), &fileName));
    const QString content = QString::fromUtf8(readFile(fileName));
    QVERIFY(content.contains(present));
    QVERIFY(!content.contains(absent));
}

void TableExportTest::csvBytes_data()
{
    // Holds the function that answers the CSV dialog; csvBytes() takes it out again by its exact
    // type.
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<bool>("lastColumnHidden");
    QTest::addColumn<bool>("headersShown");
    QTest::addColumn<QString>("expected");
    // Delimiter 1 is the semicolon and separator 5 is <br>. A field is quoted when it contains the
    // delimiter or a quote, and inner quotes are doubled: "корп. 2" follows a semicolon, so that
    // field is quoted, while "ул. Ленина, 5" needs no quotes here.
    QTest::newRow("semicolon, CR LF, <br>")
        << QVariant::fromValue(csvChoice(0, "radioButton_EndLineCRLF", 1, 5)) << false << true
        << QStringLiteral(";Адрес<br>дома;Значение;Виджет;;Текст\r\n"
                          "1;ул. Ленина, 5;12.5;строка;Да;первая<br>вторая\r\n"
                          "2;Мир & <b>дом</b>;-0.75;Да;;01.02.2021\r\n"
                          ";a  b;00012345;7 шт;01.02.2021;inf\r\n"
                          "5;\"Дом \"\"Ромашка\"\"; корп. 2\";1e5;;;123456789012345678\r\n");
    // Item 0 in both boxes is the tab and the space. With the last table column hidden each line
    // still ends in a delimiter: "1" and four more values are followed by a fifth tab. The address
    // with quotes in it is quoted even though it contains no tab.
    QTest::newRow("tab, LF, space, hidden last column")
        << QVariant::fromValue(csvChoice(0, "radioButton_EndLineLF", 0, 0)) << true << true
        << QStringLiteral("\tАдрес дома\tЗначение\tВиджет\t\t\n"
                          "1\tул. Ленина, 5\t12.5\tстрока\tДа\t\n"
                          "2\tМир & <b>дом</b>\t-0.75\tДа\t\t\n"
                          "\ta  b\t00012345\t7 шт\t01.02.2021\t\n"
                          "5\t\"Дом \"\"Ромашка\"\"; корп. 2\"\t1e5\t\t\t\n");
    // Delimiter 5 is the comma, so now "ул. Ленина, 5" is the field that has to be quoted. With
    // both headers hidden there is no heading line and no leading field for the row header.
    QTest::newRow("comma, CR, XML breaks, no headers")
        << QVariant::fromValue(csvChoice(0, "radioButton_EndLineCR", 5, 8)) << false << false
        << QStringLiteral("\"ул. Ленина, 5\",12.5,строка,Да,первая&#13;&#10;вторая\r"
                          "Мир & <b>дом</b>,-0.75,Да,,01.02.2021\r"
                          "a  b,00012345,7 шт,01.02.2021,inf\r"
                          "\"Дом \"\"Ромашка\"\"; корп. 2\",1e5,,,123456789012345678\r");
}

void TableExportTest::csvBytes()
{
    QFETCH(QVariant, answer);
    QFETCH(bool, lastColumnHidden);
    QFETCH(bool, headersShown);
    QFETCH(QString, expected);
    // Set for every row, as the flag may be false. Column 2 and row 3 stay hidden from
    // sampleTable().
    table->setColumnHidden(5, lastColumnHidden);
    table->horizontalHeader()->setHidden(!headersShown);
    table->verticalHeader()->setHidden(!headersShown);
    QString fileName;
    QVERIFY(exportAs(path(QStringLiteral("table.txt")), kCsvFilter, &fileName,
                     answer.value<vexa::DialogResponder::DialogAnswer>()));
    // The typed name ends in .txt, so the format's suffix is added after it and not put in its
    // place.
    QCOMPARE(fileName, path(QStringLiteral("table.txt.csv")));
    QCOMPARE(module->lastError(), QString());
    QCOMPARE(QString::fromUtf8(readFile(fileName)), expected);
}

void TableExportTest::csvCodePages_data()
{
    QTest::addColumn<int>("index");
    // The expected contents of the file as raw bytes, since a code page can only be told from the
    // bytes and not from decoded text.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("UTF-8") << 0 << QByteArray("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n");
    QTest::newRow("CP1251") << 1 << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2\n");
    QTest::newRow("CP866") << 2 << QByteArray("\x8F\xE0\xA8\xA2\xA5\xE2\n");
    QTest::newRow("KOI8-R") << 3 << QByteArray("\xF0\xD2\xC9\xD7\xC5\xD4\n");
}

void TableExportTest::csvCodePages()
{
    QFETCH(int, index);
    QFETCH(QByteArray, bytes);
    // Replaces the sample table by a single cell. With both headers hidden as well, the file is
    // just that text and one line feed.
    table = std::make_unique<QTableWidget>(1, 1);
    table->setItem(0, 0, item(QStringLiteral("Привет")));
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    QString fileName;
    QVERIFY(
        exportAs(path(QStringLiteral("code")), kCsvFilter, &fileName, csvChoice(index, "radioButton_EndLineLF", 0, 0)));
    QCOMPARE(readFile(fileName), bytes);
}

void TableExportTest::filterDecidesFormat_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("start");
    // A workbook is a zip archive, and those begin with "PK", so two bytes are enough to tell it
    // from the text formats.
    QTest::newRow("xlsx filter, no extension")
        << QStringLiteral("table") << kXlsxFilter << QStringLiteral("table.xlsx") << QByteArray("PK");
    QTest::newRow("html filter, own suffix") << QStringLiteral("report.html") << kHtmlFilter
                                             << QStringLiteral("report.html") << QByteArray("<!DOCTYPE html");
    // A name with a dot keeps it and gets the chosen format's suffix after it.
    QTest::newRow("html filter over .xlsx") << QStringLiteral("report.xlsx") << kHtmlFilter
                                            << QStringLiteral("report.xlsx.html") << QByteArray("<!DOCTYPE html");
    QTest::newRow("xml filter over .txt") << QStringLiteral("report.txt") << kXmlFilter
                                          << QStringLiteral("report.txt.xml") << QByteArray("<?xml version");
    // An empty selected filter falls back to the first one offered, XLSX. The ".2" is part of the
    // name and not taken for a suffix.
    QTest::newRow("dotted name, no filter returned")
        << QStringLiteral("v1.2") << QString() << QStringLiteral("v1.2.xlsx") << QByteArray("PK");
}

void TableExportTest::filterDecidesFormat()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(QByteArray, start);
    QString fileName;
    QVERIFY(exportAs(path(typed), filter, &fileName));
    QCOMPARE(fileName, path(written));
    QVERIFY(readFile(fileName).startsWith(start));
    // The exported file has to be the only one in the folder, so no temporary file may remain
    // beside it.
    QCOMPARE(dir.entryList(QDir::Files), QStringList{written});
    const vexa::FileDialogRequest request = responder->fileDialogs().first();
    QCOMPARE(request.kind, vexa::FileDialogKind::SaveFile);
    QCOMPARE(request.parent, host.window());
    QCOMPARE(request.caption, QStringLiteral("Экспорт в файл"));
    QCOMPARE(request.filter,
             QStringList({kXlsxFilter, kXmlFilter, kCsvFilter, kHtmlFilter}).join(QStringLiteral(";;")));
    // The request is recorded as the module made it: its selected filter is empty here although
    // the answer in exportAs() filled one in.
    QCOMPARE(request.selectedFilter, QString());
}

void TableExportTest::rememberedFolder()
{
    QString fileName;
    QVERIFY(exportAs(path(QStringLiteral("first.html")), kHtmlFilter, &fileName));
    // The folder is stored with native separators and a closing separator, and the next dialog
    // gets exactly that string.
    const QString remembered = QDir::toNativeSeparators(dir.path()) + QDir::separator();
    QCOMPARE(host.session()->value(QStringLiteral("base_tableexport_dir"), QString()).toString(), remembered);
    QVERIFY(exportAs(path(QStringLiteral("second.html")), kHtmlFilter, &fileName));
    // Index 1 is the second dialog of this test, since init() starts a new responder.
    QCOMPARE(responder->fileDialogs().at(1).directory, remembered);
}

void TableExportTest::fileDialogCancelled()
{
    host.session()->setValue(QStringLiteral("base_tableexport_dir"), QStringLiteral("/earlier/"));
    // A value left from before must be emptied on cancel, so the caller cannot take it for an
    // exported file.
    QString fileName = QStringLiteral("stale");
    QVERIFY(!exportAs(QString(), kXlsxFilter, &fileName));
    QCOMPARE(fileName, QString());
    // Cancelling returns false like a failure does, and the empty error text is what tells the two
    // apart.
    QCOMPARE(module->lastError(), QString());
    QCOMPARE(responder->fileDialogs().first().directory, QStringLiteral("/earlier/"));
    QCOMPARE(host.session()->value(QStringLiteral("base_tableexport_dir"), QString()).toString(),
             QStringLiteral("/earlier/"));
    // The export stops at the file dialog and opens no other one.
    QCOMPARE(responder->dialogCount(), 0);
}

void TableExportTest::csvDialogCancelledKeepsNothing()
{
    QStringList seen;
    QString fileName;
    // Changes two choices and then lets the answer made by pressButton() press "pushButton_2",
    // which cancels the dialog.
    auto changeThenCancel = [&](QDialog* dialog) {
        dialog->findChild<QComboBox*>(QStringLiteral("comboBox_FileCodePage"))->setCurrentIndex(2);
        dialog->findChild<QRadioButton*>(QStringLiteral("radioButton_EndLineCR"))->setChecked(true);
        return pressButton(QStringLiteral("pushButton_2"))(dialog);
    };
    QVERIFY(!exportAs(path(QStringLiteral("data.csv")), kCsvFilter, &fileName, changeThenCancel));
    // Unlike a cancelled file dialog, a cancelled CSV dialog leaves the chosen name in fileName,
    // although no file is written.
    QCOMPARE(fileName, path(QStringLiteral("data.csv")));
    QCOMPARE(module->lastError(), QString());
    QVERIFY(!QFile::exists(fileName));
    // The folder is remembered before the dialog; the dialog's choices are not.
    QCOMPARE(host.session()->value(QStringLiteral("base_tableexport_dir"), QString()).toString(),
             QDir::toNativeSeparators(dir.path()) + QDir::separator());
    // A second dialog shows what was kept: the defaults and not the code page and CR chosen
    // before.
    QVERIFY(!exportAs(path(QStringLiteral("data.csv")), kCsvFilter, &fileName,
                      pressButton(QStringLiteral("pushButton_2"), &seen)));
    QCOMPARE(seen, (QStringList{QStringLiteral("UTF-8"), QStringLiteral("<tab> - символ табуляции"),
                                QStringLiteral("<space> - символ пробела"), QStringLiteral("LF")}));
}

void TableExportTest::csvDialogDefaultsAndStoredChoices()
{
    QString fileName;
    // Picks items other than the defaults in all three boxes and for the line end, so the next
    // dialog cannot show them by chance.
    QVERIFY(exportAs(path(QStringLiteral("data.csv")), kCsvFilter, &fileName,
                     csvChoice(1, "radioButton_EndLineCRLF", 3, 6)));
    QCOMPARE(host.session()->value(QStringLiteral("DialogCSV_LineFit"), QString()).toString(), QStringLiteral("crlf"));
    QStringList seen;
    QVERIFY(exportAs(path(QStringLiteral("data.csv")), kCsvFilter, &fileName,
                     pressButton(QStringLiteral("pushButton"), &seen)));
    QCOMPARE(seen, (QStringList{QStringLiteral("CP1251"), QStringLiteral("| - вертикальная черта"),
                                QStringLiteral("&#13; - разрыв строки XML код 13"), QStringLiteral("CRLF")}));
    // The third dialog is examined for its contents. All findings are gathered as strings, so one
    // comparison covers them; the flag for the parent window becomes "1" when it matches.
    QStringList shown;
    responder->setDialogAnswer([&](QDialog* dialog) {
        const QComboBox* delimiters = dialog->findChild<QComboBox*>(QStringLiteral("comboBox_ColumnDelimiter"));
        const QComboBox* separators = dialog->findChild<QComboBox*>(QStringLiteral("comboBox_MultilineDelimiter"));
        shown << dialog->windowTitle() << QString::number(dialog->parentWidget() == host.window())
              << QString::number(delimiters->count()) << QString::number(separators->count())
              << delimiters->itemData(0).toString() << delimiters->itemText(5) << separators->itemText(8)
              << separators->itemData(5).toString();
        // Rejecting ends the export once the dialog has been looked at, which is why exportTable()
        // is expected to return false below.
        return int(QDialog::Rejected);
    });
    responder->setFileDialogAnswer([&](vexa::FileDialogRequest& request) {
        request.selectedFilter = kCsvFilter;
        return path(QStringLiteral("data.csv"));
    });
    QVERIFY(!module->exportTable(table.get(), QString(), QString(), &fileName));
    // The two "9" entries differ in meaning: the first is the number of line separators, the
    // second the data of the tab item, which is the tab's character code.
    QCOMPARE(shown, (QStringList{QStringLiteral("Настройки CSV"), QStringLiteral("1"), QStringLiteral("6"),
                                 QStringLiteral("9"), QStringLiteral("9"), QStringLiteral(", - запятая"),
                                 QStringLiteral("&#13;&#10; - разрыв строки XML"), QStringLiteral("<br>")}));
}

void TableExportTest::csvDialogUnknownLineEnd()
{
    // The module stores this choice in lower case, "crlf", so the upper-case text counts as
    // unknown and LF is checked. "UTF-16" is not among the code pages offered, and the box shows
    // UTF-8.
    host.session()->setValue(QStringLiteral("DialogCSV_LineFit"), QStringLiteral("CRLF"));
    host.session()->setValue(QStringLiteral("DialogCSV_comboBox_FileCodePage"), QStringLiteral("UTF-16"));
    QStringList seen;
    QString fileName;
    QVERIFY(!exportAs(path(QStringLiteral("data.csv")), kCsvFilter, &fileName,
                      pressButton(QStringLiteral("pushButton_2"), &seen)));
    QCOMPARE(seen.first(), QStringLiteral("UTF-8"));
    QCOMPARE(seen.last(), QStringLiteral("LF"));
}

void TableExportTest::unwritableFolder_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("error");
    // The "%1" is filled in the test with the full path. XLSX reports a different text from the
    // other three formats, so the expected error belongs to the format and not to the kind of
    // folder.
    const QString createError = QStringLiteral("Could not create file %1");
    const QString saveError = QStringLiteral("Error saving file %1");
    const struct
    {
        const char* format;
        QString filter;
        const char* name;
        QString error;
    } formats[] = {
        {"xlsx", kXlsxFilter, "table.xlsx", saveError},
        {"xml", kXmlFilter, "table.xml", createError},
        {"csv", kCsvFilter, "table.csv", createError},
        {"html", kHtmlFilter, "table.html", createError},
    };
    // Gives two rows for each format, eight in all. "missing/" is never created, while "locked/"
    // is created by the test when readOnly is set.
    for (const auto& format : formats) {
        QTest::addRow("%s, missing folder", format.format)
            << format.filter << QStringLiteral("missing/") + QLatin1String(format.name) << false << format.error;
        QTest::addRow("%s, read-only folder", format.format)
            << format.filter << QStringLiteral("locked/") + QLatin1String(format.name) << true << format.error;
    }
}

// A folder that cannot be written to: the error names the file, an earlier file of that
// name stays as it was and no other file is left behind.
void TableExportTest::unwritableFolder()
{
    QFETCH(QString, filter);
    QFETCH(QString, name);
    QFETCH(bool, readOnly);
    QFETCH(QString, error);
    const QString target = path(name);
    const QString locked = path(QStringLiteral("locked"));
    if (readOnly) {
        // The folder and the earlier file have to be made first, because the last step takes away
        // the right to write there. Reading and entering stay allowed, so the contents can be
        // checked afterwards.
        QVERIFY(dir.mkdir(QStringLiteral("locked")));
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier export");
        earlier.close();
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    }
    QString fileName;
    bool written;
    {
        // The inner block ends the guard's life right after the export, before the permissions are
        // put back and the checks run.
        talvix::test::WithoutPermissionOverride asUser;
        // The CSV answer is passed for all formats, though only the CSV rows open that dialog.
        written = exportAs(target, filter, &fileName, csvChoice(0, "radioButton_EndLineLF", 0, 0));
    }
    // Comes before the checks: a failing one returns from the function, and a folder left
    // read-only could not be emptied when the temporary folder is removed.
    if (readOnly)
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(!written);
    // The chosen name is reported even though the export failed.
    QCOMPARE(fileName, target);
    QCOMPARE(module->lastError(), error.arg(target));
    if (readOnly) {
        QCOMPARE(readFile(target), QByteArray("an earlier export"));
        // Hidden files are listed too, so a leftover temporary file under a dotted name would be
        // noticed.
        QCOMPARE(QDir(locked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QFileInfo(target).fileName()});
    } else {
        // The test folder has to be quite empty, so the export may not create the missing folder
        // either.
        QVERIFY(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }
}

void TableExportTest::failureThenSuccess()
{
    QString fileName;
    // Fails because the folder "missing" does not exist, which leaves an error text in the module.
    QVERIFY(!exportAs(path(QStringLiteral("missing/table.html")), kHtmlFilter, &fileName));
    QVERIFY(!module->lastError().isEmpty());
    QVERIFY(exportAs(path(QStringLiteral("table.html")), kHtmlFilter, &fileName));
    // The module object is shared by all exports, so a successful one has to clear the error of
    // the one before.
    QCOMPARE(module->lastError(), QString());
}

QTEST_MAIN(TableExportTest)
#include "TableExportTest.moc"
