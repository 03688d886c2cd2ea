#pragma once

#include <QString>

class QTextDocument;

namespace guide {

// Turns a Markdown text (with pictures beside it) into a PDF document through Qt's own
// Markdown reader and PDF writer. The PDF is written under a temporary name and renamed
// only when complete, so a failed run never leaves half a file.
class MarkdownPdf
{
public:
    bool render(const QString& markdownFile, const QString& pdfFile);
    QString lastError() const { return error; }

private:
    bool loadPictures(QTextDocument& document, const QString& folder);
    bool fail(const QString& text);

    QString error;
};

} // namespace guide
