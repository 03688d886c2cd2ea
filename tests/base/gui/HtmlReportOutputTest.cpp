/*
 * Checks that a report is previewed, printed and saved as PDF, ODF or HTML, by examining the real
 * output. The tests feed QTextDocuments to HtmlReportOutput, while a DialogResponder stands in for
 * the user in the preview, file and message dialogs. Results are then read with the command-line
 * programs pdftotext, pdfinfo, pdftoppm and unzip, which must be installed and on the path. Two
 * documents with different texts show which of them reached a file: PDF and ODF take the paper
 * one, HTML the screen one. Failed and cancelled saves are checked both for what the user is told
 * and for what stays on disk.
 */
#include "gui/HtmlReportOutput.h"
#include "testkit/WithoutPermissionOverride.h"
#include "widgets/DialogResponder.h"

#include <QFile>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

using namespace vexa;

namespace {

// Returns standard output alone, so error messages of the program don't mix into it. A program
// that can't be started yields an empty string, which then fails the caller's text checks. The
// wait is limited to 30 seconds.
QString tool(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfText(const QString& file)
{
    // The final "-" sends the text to standard output instead of a file beside the PDF.
    return tool(QStringLiteral("pdftotext"),
                {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
}

// "595 x 842" from pdfinfo's "Page size:" line.
QString pdfPageSize(const QString& file)
{
    const QString info = tool(QStringLiteral("pdfinfo"), {file});
    // The capture takes decimals as well, so a page of 595.3 points would be returned as such and
    // not match "595". Without a match the result is empty.
    const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+ x [0-9.]+) pts"));
    return size.match(info).captured(1);
}

QByteArray fileBytes(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The paper and the screen document differ in their text, so a test sees which one went
// into a file.
struct Documents
{
    // Each document has its own font size and heading; the table with "Квартира 12" is in the
    // paper one alone, which lets a test tell that cell contents got through.
    Documents()
    {
        paper.setHtml(QStringLiteral("<html><head><style>td { font-size: 8pt; }</style></head><body>"
                                     "<p>Отчет на бумаге</p><table><tr><td>Квартира 12</td></tr></table>"
                                     "</body></html>"));
        screen.setHtml(QStringLiteral("<html><head><style>td { font-size: 9pt; }</style></head><body>"
                                      "<p>Отчет на экране</p></body></html>"));
    }
    QTextDocument paper;
    QTextDocument screen;
};

// The height in pixels of the dark line that starts at the first dark pixel of the page
// (a table's top border), rendered at the screen's 96 dpi.
int topBorderThickness(const QString& pdf, const QString& folder)
{
    const QString prefix = folder + QStringLiteral("/page");
    // With -singlefile the program writes prefix.png without a page number, which is the name
    // loaded below.
    tool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-gray"),
                                      QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
    const QImage page(prefix + QStringLiteral(".png"));
    // Darker than middle gray counts as dark, so faint smoothed edges add nothing to the
    // thickness.
    const auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 128; };
    // Scans rows from the top and pixels from the left. If the first dark pixel is at (40, 40),
    // the count runs down column 44: dark at y 40 and 41, white at 42, gives 2. In the corner
    // column itself the left border would run on and make the count far too large.
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (!dark(x, y))
                continue;
            // A few pixels in from the corner, where only the top border runs.
            const int column = qMin(x + 4, page.width() - 1);
            int thickness = 0;
            while (y + thickness < page.height() && dark(column, y + thickness))
                ++thickness;
            return thickness;
        }
    }
    // Reached when the page has no dark pixel, and also when the image couldn't be loaded, since a
    // null image has height 0.
    return 0;
}

} // namespace

class HtmlReportOutputTest : public QObject
{
    Q_OBJECT

private slots:
    void previewPrintsOnTheSetUpPrinter_data();
    void previewPrintsOnTheSetUpPrinter();
    void savesInTheChosenFormat_data();
    void savesInTheChosenFormat();
    void cancelledSaveWritesNothingAndSaysNothing();
    void unknownFilterFails();
    void failedWriteLeavesTheOldFileAndSaysSo_data();
    void failedWriteLeavesTheOldFileAndSaysSo();
    void paperKeepsScreenSizes();
};

void HtmlReportOutputTest::previewPrintsOnTheSetUpPrinter_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QString>("pageSize");
    // A4 in points; landscape swaps the two sides.
    QTest::newRow("portrait") << int(QPageLayout::Portrait) << "595 x 842";
    QTest::newRow("landscape") << int(QPageLayout::Landscape) << "842 x 595";
}

void HtmlReportOutputTest::previewPrintsOnTheSetUpPrinter()
{
    QFETCH(int, orientation);
    QFETCH(QString, pageSize);
    Documents documents;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    QWidget parent;
    DialogResponder responder;
    QString title;
    // These start with the values the test doesn't expect, the margins included, so a preview that
    // never appears can't pass.
    bool fittedToWidth = false;
    bool ownWindow = false;
    bool highResolution = false;
    bool fullPage = false;
    QMarginsF margins(1, 1, 1, 1);
    // Runs in place of showing the dialog. What is needed from the dialog is copied into locals
    // here, while it exists, because the checks come after preview() has returned.
    responder.setDialogAnswer([&](QDialog* dialog) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog);
        // Any other dialog is rejected, which the comparison of the result with Accepted then
        // reports.
        if (!preview)
            return int(QDialog::Rejected);
        title = preview->windowTitle();
        const auto* pages = preview->findChild<QPrintPreviewWidget*>();
        fittedToWidth = pages && pages->zoomMode() == QPrintPreviewWidget::FitToWidth;
        ownWindow = preview->isWindow() && preview->parentWidget() == &parent;
        QPrinter* printer = preview->printer();
        highResolution = printer->resolution() >= 600;
        fullPage = printer->fullPage();
        margins = printer->pageLayout().margins(QPageLayout::Millimeter);
        printer->setOutputFileName(pdf); // what the preview's print button prints on
        // Emitting the signal by hand makes the dialog call the paint callback given to preview(),
        // now with the output going to the PDF file.
        emit preview->paintRequested(printer);
        return int(QDialog::Accepted);
    });
    const HtmlReportOutput output{QPageLayout::Orientation(orientation)};
    const int result = output.preview(&parent, [&](QPrinter* printer) { documents.paper.print(printer); });

    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(responder.dialogCount(), 1);
    QCOMPARE(title, QStringLiteral("Предварительный просмотр"));
    QVERIFY(fittedToWidth); // the shared preview, gui/PrintPreview.h
    QVERIFY(ownWindow);
    QVERIFY(highResolution);
    QVERIFY(fullPage);
    QCOMPARE(margins, QMarginsF(0, 0, 0, 0));
    // The file was printed on the preview's own printer, so its page size proves that the
    // orientation given to the constructor reached that printer.
    QCOMPARE(pdfPageSize(pdf), pageSize);
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Отчет на бумаге")) && text.contains(QStringLiteral("Квартира 12")),
             qPrintable(text));
}

// On paper a column of 150 pixels holds what it holds on screen: no word or number split
// across lines; a 1-pixel border is a thin line, neither gone nor thick.
void HtmlReportOutputTest::paperKeepsScreenSizes()
{
    QTextDocument document;
    document.setHtml(QStringLiteral(
        "<html><head><style>* { font-size: 8pt; } table { border-width: 1px; border-style: solid; "
        "border-color: #000000; }</style></head><body><table cellspacing=0 cellpadding=2>"
        "<tr><td width=150>Водосчетчик 12345678</td><td width=60>123,456</td></tr></table></body></html>"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("paper.pdf"));
    {
        // The inner block destroys the printer before the file is read, so the PDF is complete by
        // then.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        HtmlReportOutput::setUpPrinter(&printer, QPageLayout::Portrait);
        printer.setOutputFileName(pdf);
        HtmlReportOutput::print(document, &printer);
    }
    const QStringList lines = pdfText(pdf).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A word broken across lines would be found whole on no line, giving 0 matches instead of 1.
    // The two words of the first cell may stand on separate lines.
    for (const QString& word : {QStringLiteral("Водосчетчик"), QStringLiteral("12345678"), QStringLiteral("123,456")})
        QVERIFY2(lines.filter(word).size() == 1, qPrintable(lines.join(QLatin1Char('|'))));
    const int border = topBorderThickness(pdf, dir.path());
    // One pixel at 96 dpi is the screen's own border. Two are allowed because a line that doesn't
    // fall exactly on the pixel grid can darken two rows; 0 would mean that the border is gone.
    QVERIFY2(border >= 1 && border <= 2, qPrintable(QString::number(border)));
}

void HtmlReportOutputTest::savesInTheChosenFormat_data()
{
    // The filter text is what selects the format; the file name has the matching extension so that
    // the test can tell afterwards which contents to expect.
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("pdf") << "Документ PDF (*.pdf)"
                         << "report.pdf";
    QTest::newRow("odf") << "Документ ODF (*.odf)"
                         << "report.odf";
    QTest::newRow("html") << "Документ HTML (*.html)"
                          << "report.html";
}

void HtmlReportOutputTest::savesInTheChosenFormat()
{
    QFETCH(QString, filter);
    QFETCH(QString, fileName);
    Documents documents;
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QWidget parent;
    DialogResponder responder;
    // Plays the user who changes the filter and picks a path. An empty path would mean that the
    // dialog was cancelled.
    responder.setFileDialogAnswer([&](FileDialogRequest& request) {
        request.selectedFilter = filter;
        return path;
    });
    HtmlReportOutput output(QPageLayout::Landscape);
    const auto result = output.save(&parent, QStringLiteral("Сохранить отчет"), documents.paper, documents.screen);
    HtmlReportOutput::showSaveResult(result, &parent, QStringLiteral("Отчет сохранен"),
                                     QStringLiteral("Отчет не сохранен"));

    QCOMPARE(int(result), int(HtmlReportOutput::SaveResult::Saved));
    QCOMPARE(responder.fileDialogs().size(), 1);
    const FileDialogRequest& asked = responder.fileDialogs().first();
    QCOMPARE(asked.kind, FileDialogKind::SaveFile);
    QCOMPARE(asked.parent, &parent);
    QCOMPARE(asked.caption, QStringLiteral("Сохранить отчет"));
    QCOMPARE(asked.directory, QString());
    QCOMPARE(asked.filter, QStringLiteral("Документ HTML (*.html);;Документ ODF (*.odf);;Документ PDF (*.pdf)"));
    // Still the HTML filter in all three rows: the recorded request is the one the dialog was
    // opened with, before the answer above changed its filter.
    QCOMPARE(asked.selectedFilter, QStringLiteral("Документ HTML (*.html)"));
    QCOMPARE(responder.messageBoxes().size(), 1);
    QCOMPARE(responder.messageBoxes().first().icon, QMessageBox::Information);
    QCOMPARE(responder.messageBoxes().first().text, QStringLiteral("Отчет сохранен"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{fileName}); // no temporary left

    // Landscape shows up in the PDF alone as the page size 842 x 595.
    if (fileName.endsWith(QLatin1String(".pdf"))) {
        QCOMPARE(pdfPageSize(path), QStringLiteral("842 x 595"));
        QVERIFY(pdfText(path).contains(QStringLiteral("Отчет на бумаге")));
    } else if (fileName.endsWith(QLatin1String(".odf"))) {
        int exitCode = -1;
        // The ODF file is a zip archive: -t tests its integrity, with exit code 0 for an intact
        // one, and -p below prints a single entry to standard output.
        const QString listing = tool(QStringLiteral("unzip"), {QStringLiteral("-t"), path}, &exitCode);
        QCOMPARE(exitCode, 0);
        QVERIFY2(listing.contains(QStringLiteral("content.xml")), qPrintable(listing));
        const QString content =
            tool(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("content.xml")});
        QVERIFY(content.contains(QStringLiteral("Отчет на бумаге")));
        QVERIFY(content.contains(QStringLiteral("Квартира 12")));
    } else {
        const QString html = QString::fromUtf8(fileBytes(path));
        QVERIFY2(html.contains(QStringLiteral("Отчет на экране")), qPrintable(html));
        // Together with the check above this proves that HTML is made from the screen document and
        // not from the paper one.
        QVERIFY(!html.contains(QStringLiteral("Отчет на бумаге")));
    }
}

void HtmlReportOutputTest::cancelledSaveWritesNothingAndSaysNothing()
{
    Documents documents;
    DialogResponder responder; // answers the file dialog with an empty path
    HtmlReportOutput output;
    // The default answer is an empty path, which save() reports as Cancelled, a result apart from
    // Failed. showSaveResult() then shows no box at all, neither of the two texts.
    const auto result = output.save(nullptr, QStringLiteral("Сохранить"), documents.paper, documents.screen);
    HtmlReportOutput::showSaveResult(result, nullptr, QStringLiteral("Файл сохранен"),
                                     QStringLiteral("Файл не сохранен"));
    QCOMPARE(int(result), int(HtmlReportOutput::SaveResult::Cancelled));
    QCOMPARE(responder.fileDialogs().size(), 1);
    QVERIFY(responder.messageBoxes().isEmpty());
}

void HtmlReportOutputTest::unknownFilterFails()
{
    Documents documents;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.txt"));
    DialogResponder responder;
    responder.setFileDialogAnswer([&](FileDialogRequest& request) {
        // A filter that isn't among the three offered. save() must not fall back to a default
        // format: it fails, leaves no file, and the failure text appears in a critical box.
        request.selectedFilter = QStringLiteral("Текст (*.txt)");
        return path;
    });
    HtmlReportOutput output;
    const auto result = output.save(nullptr, QStringLiteral("Сохранить"), documents.paper, documents.screen);
    HtmlReportOutput::showSaveResult(result, nullptr, QStringLiteral("Файл сохранен"),
                                     QStringLiteral("Файл не сохранен"));
    QCOMPARE(int(result), int(HtmlReportOutput::SaveResult::Failed));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(responder.messageBoxes().size(), 1);
    QCOMPARE(responder.messageBoxes().first().icon, QMessageBox::Critical);
    QCOMPARE(responder.messageBoxes().first().text, QStringLiteral("Файл не сохранен"));
}

void HtmlReportOutputTest::failedWriteLeavesTheOldFileAndSaysSo_data()
{
    // The format is carried as an int and cast back in the test, which calls write() directly and
    // so needs no dialog.
    QTest::addColumn<int>("format");
    QTest::newRow("pdf") << int(HtmlReportOutput::Format::Pdf);
    QTest::newRow("odf") << int(HtmlReportOutput::Format::Odf);
    QTest::newRow("html") << int(HtmlReportOutput::Format::Html);
}

void HtmlReportOutputTest::failedWriteLeavesTheOldFileAndSaysSo()
{
    QFETCH(int, format);
    Documents documents;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.report"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    // Without write permission on the folder no file can be created or renamed in it, though the
    // old file itself remains writable. An implementation that wrote straight into the old file
    // would succeed here and destroy its contents.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    bool written = true;
    {
        // Needed because a process with the right to override permission bits, such as one run by
        // root, would write into the folder regardless. The block limits the effect to the write.
        talvix::test::WithoutPermissionOverride asUser;
        HtmlReportOutput output;
        written = output.write(path, HtmlReportOutput::Format(format), documents.paper, documents.screen);
    }
    // Comes before the checks, since a failed one returns at once and the temporary folder could
    // then not delete its contents.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!written);
    QCOMPARE(fileBytes(path), QByteArray("old contents"));
    // The listing must hold the old file alone, so a failed write leaves no partial or temporary
    // file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.report")});
}

// Starts a full widget application, which the dialogs, the printer and the fonts of the documents
// need.
QTEST_MAIN(HtmlReportOutputTest)
#include "HtmlReportOutputTest.moc"
