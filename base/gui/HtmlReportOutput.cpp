/*
 * Sends a rich-text report to a print preview or to an HTML, ODF or PDF file. Preview and PDF
 * share the same page setup, and print() lays a copy of the document out at 96 dpi whatever the
 * printer's resolution, so line breaks do not depend on the device. Saving runs from the dialog's
 * filter to a format, then into a temporary file that replaces the target only once it has
 * content. HTML takes the screen document, while PDF and ODF take the paper one.
 */
#include "gui/HtmlReportOutput.h"

#include "gui/GuiHelpers.h"
#include "gui/PrintPreview.h"
#include "util/SystemPlatform.h"
#include "widgets/Dialogs.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMarginsF>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextOption>

#include <memory>

namespace vexa {

namespace {

const qreal kScreenDpi = 96;
const qreal kPointsPerInch = 72;
// 96 dpi as an image keeps it (dots per metre, rounded up so the image reads 96 dpi).
const int kScreenDotsPerMeter = 3780;

// The filter texts also identify the format, so they are functions: tr() runs at each call, after
// translations are loaded, and saveFilters() and formatOfFilter() get equal strings.
QString htmlFilter()
{
    return QObject::tr("Документ HTML (*.html)");
}

QString odfFilter()
{
    return QObject::tr("Документ ODF (*.odf)");
}

QString pdfFilter()
{
    return QObject::tr("Документ PDF (*.pdf)");
}

// A file beside the target that the report is written into before it takes the target's
// place; readable by others as a file saved anew would be.
QString reserveTemporaryBeside(const QString& fileName)
{
    // The X's are replaced to make a unique name beside the target, which keeps the later rename
    // within one folder.
    QTemporaryFile file(fileName + QStringLiteral(".XXXXXX"));
    // The file has to outlive this object, so from here on write() must rename or remove it.
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
    return file.fileName();
}

} // namespace

HtmlReportOutput::HtmlReportOutput(QPageLayout::Orientation orientation)
    : m_orientation(orientation)
{
}

QString HtmlReportOutput::saveFilters()
{
    return htmlFilter() + QStringLiteral(";;") + odfFilter() + QStringLiteral(";;") + pdfFilter();
}

// Compares whole texts, so the filter must come from saveFilters() in the same interface language.
// Anything else gives None, which write() refuses.
HtmlReportOutput::Format HtmlReportOutput::formatOfFilter(const QString& filter)
{
    if (filter == pdfFilter())
        return Format::Pdf;
    if (filter == odfFilter())
        return Format::Odf;
    if (filter == htmlFilter())
        return Format::Html;
    return Format::None;
}

void HtmlReportOutput::setUpPrinter(QPrinter* printer, QPageLayout::Orientation orientation)
{
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(orientation);
    // Set before the margins: in full-page mode zero is accepted, where otherwise the printer's
    // minimum margins would apply.
    printer->setFullPage(true);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void HtmlReportOutput::print(const QTextDocument& document, QPrinter* printer)
{
    // A one-pixel image that only lends its resolution to the layout. The layout keeps a bare
    // pointer to it, so it is declared before the copy and destroyed after it.
    QImage screen(1, 1, QImage::Format_RGB32);
    screen.setDotsPerMeterX(kScreenDotsPerMeter);
    screen.setDotsPerMeterY(kScreenDotsPerMeter);
    // Works on a copy, leaving the caller's document with its own layout, wrapping and page size.
    std::unique_ptr<QTextDocument> paper(document.clone());
    paper->documentLayout()->setPaintDevice(&screen);
    // Narrow columns widen to their longest word instead of splitting it across lines.
    QTextOption wrapping = paper->defaultTextOption();
    wrapping.setWrapMode(QTextOption::WordWrap);
    paper->setDefaultTextOption(wrapping);
    const QSizeF points = printer->pageLayout().paintRect(QPageLayout::Point).size();
    // Points become 96 dpi pixels: upright A4, 595 by 842 points, gives about 793 by 1123. With a
    // page size set, QTextDocument::print() scales these pages to the paper instead of laying out
    // anew with margins of its own.
    paper->setPageSize(points * kScreenDpi / kPointsPerInch);
    paper->print(printer);
}

int HtmlReportOutput::preview(QWidget* parent, const std::function<void(QPrinter*)>& paint) const
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(&printer, m_orientation);
    return execPrintPreview(&printer, parent, paint);
}

HtmlReportOutput::SaveResult HtmlReportOutput::save(QWidget* dialogParent, const QString& caption,
                                                    const QTextDocument& paperDocument,
                                                    const QTextDocument& screenDocument) const
{
    // Preselects HTML; the dialog overwrites it with the user's choice, and that choice, not the
    // file name's ending, decides the format.
    QString filter = htmlFilter();
    const QString fileName = getSaveFileName(dialogParent, caption, QString(), saveFilters(), &filter);
    if (fileName.isEmpty())
        return SaveResult::Cancelled;
    return write(fileName, formatOfFilter(filter), paperDocument, screenDocument) ? SaveResult::Saved
                                                                                  : SaveResult::Failed;
}

// Until the rename the target is not touched, so a failed save leaves an earlier report in place.
// The temporary file is removed on each failure after it was reserved.
bool HtmlReportOutput::write(const QString& fileName, Format format, const QTextDocument& paperDocument,
                             const QTextDocument& screenDocument) const
{
    if (format == Format::None)
        return false;
    const QString temporary = reserveTemporaryBeside(fileName);
    if (temporary.isEmpty())
        return false;
    bool written = false;
    if (format == Format::Pdf) {
        printPdf(temporary, paperDocument);
        written = true; // a PDF that could not be written is an empty file
    } else if (format == Format::Odf)
        written = QTextDocumentWriter(temporary, QByteArrayLiteral("odf")).write(&paperDocument);
    else
        written = QTextDocumentWriter(temporary, QByteArrayLiteral("html")).write(&screenDocument);
    // The reserved file starts empty, so a size above 0 shows that something was written;
    // printPdf() returns no result to test.
    if (written && QFileInfo(temporary).size() > 0 && platform::renameOverwrite(temporary, fileName))
        return true;
    QFile::remove(temporary);
    return false;
}

void HtmlReportOutput::printPdf(const QString& fileName, const QTextDocument& document) const
{
    QPrinter printer(QPrinter::HighResolution);
    // Has to be set explicitly, as the temporary name does not end in .pdf and Qt would not choose
    // PDF by itself.
    printer.setOutputFormat(QPrinter::PdfFormat);
    setUpPrinter(&printer, m_orientation);
    printer.setOutputFileName(fileName);
    print(document, &printer);
}

// A cancelled save shows nothing, since the user already knows.
void HtmlReportOutput::showSaveResult(SaveResult result, QWidget* parent, const QString& savedText,
                                      const QString& failedText)
{
    if (result == SaveResult::Saved)
        showInformation(savedText, parent);
    else if (result == SaveResult::Failed)
        showError(failedText, parent);
}

} // namespace vexa
