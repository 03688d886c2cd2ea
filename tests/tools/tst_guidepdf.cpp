// guidepdf turns Markdown with pictures into a PDF with Qt alone: the text and the
// pictures arrive, notes to the authors do not, and a picture the text names but that is
// missing stops it without leaving a file.
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Runs the real guidepdf program on small guides written to a temporary folder and judges it from
// outside. The good case reads the PDF back with pdftotext, pdfimages and pdfinfo, which must be
// installed; the bad case looks at the exit code, the error output and the absence of the PDF.
// Each test has its own folder, removed when the test ends.
class GuidePdfTest : public QObject
{
    Q_OBJECT

private slots:
    void writesTextAndPictures();
    void missingPictureWritesNothing();

private:
    static int run(const QString& markdown, const QString& pdf, QString* errors);
    static QString tool(const QString& program, const QStringList& arguments);
};

int GuidePdfTest::run(const QString& markdown, const QString& pdf, QString* errors)
{
    QProcess process;
    process.start(QStringLiteral(GUIDEPDF), {markdown, pdf});
    // Also false when the program cannot start; -1 then differs from the 0, 1 and 2 that guidepdf
    // itself returns.
    if (!process.waitForFinished(60000))
        return -1;
    *errors = QString::fromUtf8(process.readAllStandardError());
    return process.exitCode();
}

QString GuidePdfTest::tool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // The result is not checked: a tool that cannot start gives empty output, and the callers'
    // searches for expected text fail on it.
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

static bool writeText(const QString& path, const QString& text)
{
    QFile file(path);
    // The file is closed on return, so the text is on disk before guidepdf starts. Writing an
    // empty text counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) > 0;
}

void GuidePdfTest::writesTextAndPictures()
{
    QTemporaryDir dir;
    // Wider than the 600 units a picture may take, so the scaling branch runs.
    QImage wide(1600, 400, QImage::Format_RGB32);
    wide.fill(Qt::darkBlue);
    QVERIFY(wide.save(dir.filePath(QStringLiteral("wide.png"))));
    QVERIFY(writeText(dir.filePath(QStringLiteral("guide.md")),
                      QStringLiteral("# Руководство\n\nТекст с **выделением**.\n\n![Снимок](wide.png)\n\n"
                                     "## Раздел\n\n- пункт\n\n<!-- заметка\n   авторам -->\n")));
    QString errors;
    QCOMPARE(run(dir.filePath(QStringLiteral("guide.md")), dir.filePath(QStringLiteral("guide.pdf")), &errors), 0);
    const QString text =
        tool(QStringLiteral("pdftotext"), {dir.filePath(QStringLiteral("guide.pdf")), QStringLiteral("-")});
    for (const QString& part : {QStringLiteral("Руководство"), QStringLiteral("Текст с выделением."),
                                QStringLiteral("Раздел"), QStringLiteral("пункт")})
        QVERIFY2(text.contains(part), qPrintable(text));
    // The note spans two lines, so this also covers comments with a line break inside.
    QVERIFY2(!text.contains(QStringLiteral("авторам")), qPrintable(text));
    const QString images =
        tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), dir.filePath(QStringLiteral("guide.pdf"))});
    // pdfimages lists the stored pixels: the picture is shown smaller but embedded at its full
    // 1600 by 400.
    QVERIFY2(images.contains(QRegularExpression(QStringLiteral("image\\s+1600\\s+400"))), qPrintable(images));
    const QString info = tool(QStringLiteral("pdfinfo"), {dir.filePath(QStringLiteral("guide.pdf"))});
    // The title is taken from the guide's first heading.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Руководство"))), qPrintable(info));
}

void GuidePdfTest::missingPictureWritesNothing()
{
    QTemporaryDir dir;
    QVERIFY(
        writeText(dir.filePath(QStringLiteral("guide.md")), QStringLiteral("# Руководство\n\n![Снимок](gone.png)\n")));
    QString errors;
    // 1 is a failed render; wrong arguments would give 2.
    QCOMPARE(run(dir.filePath(QStringLiteral("guide.md")), dir.filePath(QStringLiteral("guide.pdf")), &errors), 1);
    QVERIFY2(errors.contains(QStringLiteral("gone.png")), qPrintable(errors));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("guide.pdf"))));
}

QTEST_GUILESS_MAIN(GuidePdfTest)
#include "tst_guidepdf.moc"
