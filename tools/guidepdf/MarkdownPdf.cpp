/*
 * Reads the Markdown, strips the comments, lets QTextDocument parse the rest, and prints the
 * result to an A4 PDF. Pictures are checked and sized between parsing and printing, before the
 * target is opened, so a broken guide leaves an existing PDF untouched. Each failure goes through
 * fail(), whose text lastError() returns until the next render() clears it.
 */
#include "MarkdownPdf.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

namespace guide {

namespace {

const char kFontFamily[] = "DejaVu Sans";
const int kFontPointSize = 10;
const qreal kMarginMillimetres = 18;
// Widest picture in the document's own units, so screenshots fit the A4 text width.
const qreal kMaxPictureWidth = 600;
const int kResolution = 300;
const char kCreator[] = "Talvix";

// Takes the first heading of any level; a text without one gives an empty title.
QString firstHeading(const QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0)
            return block.text();
    }
    return QString();
}

} // namespace

bool MarkdownPdf::render(const QString& markdownFile, const QString& pdfFile)
{
    error.clear();
    QFile source(markdownFile);
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot read %1: %2").arg(markdownFile, source.errorString()));
    // Comments are notes to the guide's authors; Qt's Markdown reader would print them.
    static const QRegularExpression comment(QStringLiteral("<!--.*?-->"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // The match is the shortest possible, so in "a <!-- x --> b <!-- y --> c" the b survives.
    const QString text = QString::fromUtf8(source.readAll()).remove(comment);
    // The closing slash matters twice: the base URL then means the folder itself, and loadPictures
    // appends names directly.
    const QString folder = QFileInfo(markdownFile).absolutePath() + QLatin1Char('/');

    QTextDocument document;
    document.setDefaultFont(QFont(QLatin1String(kFontFamily), kFontPointSize));
    document.setBaseUrl(QUrl::fromLocalFile(folder));
    document.setMarkdown(text, QTextDocument::MarkdownDialectGitHub);
    if (!loadPictures(document, folder))
        return false;

    QSaveFile target(pdfFile);
    if (!target.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Cannot write %1: %2").arg(pdfFile, target.errorString()));
    {
        // The writer lives in its own scope so that it has finished with the file before commit()
        // renames it.
        QPdfWriter writer(&target);
        writer.setResolution(kResolution);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                        QMarginsF(kMarginMillimetres, kMarginMillimetres, kMarginMillimetres, kMarginMillimetres),
                        QPageLayout::Millimeter));
        writer.setTitle(firstHeading(document));
        writer.setCreator(QLatin1String(kCreator));
        document.print(&writer);
    }
    // Until this succeeds, the data is in a temporary file, which QSaveFile discards if it is
    // destroyed uncommitted.
    if (!target.commit())
        return fail(QStringLiteral("Cannot write %1: %2").arg(pdfFile, target.errorString()));
    return true;
}

// The pictures the text names, handed to the document itself; a missing one is a broken
// guide, not a blank space. Wide ones are scaled down to the text width.
bool MarkdownPdf::loadPictures(QTextDocument& document, const QString& folder)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            // Plain text gives an invalid image format and is passed over.
            if (!format.isValid())
                continue;
            const QString path = folder + format.name();
            const QImage picture(path);
            if (picture.isNull())
                return fail(QStringLiteral("Picture not found or unreadable: %1").arg(path));
            // Stored under the name as the text writes it, and at full size; only the format below
            // is scaled.
            document.addResource(QTextDocument::ImageResource, QUrl(format.name()), picture);
            if (picture.width() > kMaxPictureWidth) {
                format.setWidth(kMaxPictureWidth);
                // Keeps the proportions: 1600 by 400 becomes 600 by 150. The qreal width makes
                // this a floating-point division.
                format.setHeight(picture.height() * kMaxPictureWidth / picture.width());
                QTextCursor cursor(&document);
                // A picture is a character in the text, so selecting its fragment and setting the
                // format resizes it without changing positions.
                cursor.setPosition(fragment.position());
                cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
                cursor.setCharFormat(format);
            }
        }
    }
    return true;
}

// Always returns false, so callers can record the error and leave in one statement.
bool MarkdownPdf::fail(const QString& text)
{
    error = text;
    return false;
}

} // namespace guide
