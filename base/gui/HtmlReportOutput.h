#pragma once

#include <QPageLayout>
#include <QString>

#include <functional>

class QPrinter;
class QTextDocument;
class QWidget;

namespace vexa {

// The paper and file output of the HTML reports (template reports, report sheets, session
// map): a print preview on an A4 printer in high resolution, full page, margins 0 mm, in
// the report's orientation; printing from that preview; saving through one save dialog
// with the filters "Документ HTML (*.html)", "Документ ODF (*.odf)" and "Документ PDF
// (*.pdf)" as a PDF (printed on such a printer) or as ODF or HTML (QTextDocumentWriter).
// The caller hands the documents with its own style sheets: the paper document for the
// preview, PDF and ODF, the screen document for HTML.
//
// Tests answer the preview and the save dialog through widgets/Dialogs.h: the preview is
// a QPrintPreviewDialog passed to vexa::execDialog, whose paintRequested the answer can
// emit with the dialog's printer.
//
//     vexa::HtmlReportOutput output(QPageLayout::Landscape);
//     output.preview(this, [this](QPrinter* printer) { printDocument.print(printer); });
//     const auto result = output.save(this, tr("Сохранить отчет"), printDocument, screenDocument);
//     output.showSaveResult(result, messageParent(), tr("Отчет сохранен"), tr("Отчет не сохранен"));
class HtmlReportOutput
{
public:
    enum class Format { None, Html, Odf, Pdf };
    enum class SaveResult { Cancelled, Saved, Failed };

    explicit HtmlReportOutput(QPageLayout::Orientation orientation = QPageLayout::Portrait);

    // The save dialog's filters, in their order, joined with ";;".
    static QString saveFilters();
    // The format of a filter text the save dialog returned; None for any other text.
    static Format formatOfFilter(const QString& filter);
    // A4, full page, margins 0 mm, the orientation.
    static void setUpPrinter(QPrinter* printer, QPageLayout::Orientation orientation);
    // Prints a copy of the document laid out on pages of the printer's paper at the
    // screen's 96 dpi and scaled to the paper: widths in pixels and 1-pixel borders keep
    // their size on screen, where a layout at the printer's own resolution would shrink
    // them and split words and numbers across lines; a column too narrow for a word widens
    // to it. The preview's paint and the PDF use it.
    static void print(const QTextDocument& document, QPrinter* printer);

    // Runs the modal preview on such a printer (gui/PrintPreview.h: a window of its own
    // over parent, titled "Предварительный просмотр", most of the screen, the page fitted
    // to the width) whose paint request calls paint; the dialog's result.
    int preview(QWidget* parent, const std::function<void(QPrinter*)>& paint) const;

    // Asks for the file over dialogParent and writes it in the chosen filter's format.
    // Cancelled when no file was chosen; Failed for another filter or a failed write.
    SaveResult save(QWidget* dialogParent, const QString& caption, const QTextDocument& paperDocument,
                    const QTextDocument& screenDocument) const;
    // Writes the file: PDF and ODF from the paper document, HTML from the screen one. The
    // file is first written under a temporary name beside it and takes the place of the
    // old one only when complete, so a failed write leaves an existing file untouched.
    bool write(const QString& fileName, Format format, const QTextDocument& paperDocument,
               const QTextDocument& screenDocument) const;

    // Information box with savedText or error box with failedText over parent; nothing
    // for a cancelled save.
    static void showSaveResult(SaveResult result, QWidget* parent, const QString& savedText, const QString& failedText);

private:
    void printPdf(const QString& fileName, const QTextDocument& document) const;

    QPageLayout::Orientation m_orientation;
};

} // namespace vexa
