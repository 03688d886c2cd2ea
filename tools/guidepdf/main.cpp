// Build tool: guidepdf <guide.md> <guide.pdf>. Writes the user guide's PDF for the
// program folder; runs on the offscreen platform, so the build needs no display.
#include "MarkdownPdf.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (arguments.size() != 3) {
        err << "usage: guidepdf <guide.md> <guide.pdf>\n";
        return 2;
    }
    guide::MarkdownPdf pdf;
    if (!pdf.render(arguments.at(1), arguments.at(2))) {
        err << pdf.lastError() << '\n';
        return 1;
    }
    return 0;
}
