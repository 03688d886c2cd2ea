/*
 * Checks the shared print preview by answering its dialog in code: how the window looks when it
 * comes up, and whether a paint request reaches the caller's function. A DialogResponder gets the
 * dialog that execPrintPreview opens, and its answer becomes the dialog's result. The answer only
 * records what it sees, and the checks follow once execPrintPreview has returned.
 */
#include "gui/PrintPreview.h"
#include "widgets/DialogResponder.h"

#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QtTest>

using namespace vexa;

namespace {

// What the preview looked like when it came up, read by the answer in place of the user.
struct PreviewLook
{
    QString title;
    // The defaults from here on differ from what the test expects, so a dialog that never came up
    // can't pass.
    bool ownWindow = false;
    QWidget* parent = nullptr;
    QRect geometry;
    QPrintPreviewWidget::ZoomMode zoomMode = QPrintPreviewWidget::CustomZoom;
    QPrintPreviewWidget::ZoomMode zoomModeShown = QPrintPreviewWidget::CustomZoom;
    bool fitWidthChecked = false;
    QPrinter* printer = nullptr;
};

// Title, geometry and zoom are read before the dialog is shown here, so they are the values set by
// execPrintPreview. The zoom is read again afterwards, as building the pages could change it.
PreviewLook lookAt(QPrintPreviewDialog* preview)
{
    PreviewLook look;
    look.title = preview->windowTitle();
    look.ownWindow = preview->isWindow();
    look.parent = preview->parentWidget();
    look.geometry = preview->geometry();
    auto* pages = preview->findChild<QPrintPreviewWidget*>();
    look.zoomMode = pages ? pages->zoomMode() : QPrintPreviewWidget::CustomZoom;
    // Shown, the dialog builds its pages; the fitting stays.
    preview->show();
    // Lets the pending show and layout events run, so that the second reading sees the finished
    // pages.
    QCoreApplication::processEvents();
    look.zoomModeShown = pages ? pages->zoomMode() : QPrintPreviewWidget::CustomZoom;
    preview->hide();
    // Finds the toolbar button's action by the object name Qt gives it; if there is none, the flag
    // stays false and the check fails.
    const auto* fitWidth = preview->findChild<QAction*>(QStringLiteral("fitWidthAction"));
    look.fitWidthChecked = fitWidth && fitWidth->isChecked();
    look.printer = preview->printer();
    return look;
}

} // namespace

class PrintPreviewTest : public QObject
{
    Q_OBJECT

private slots:
    void mostOfTheScreenFittedToWidth_data();
    void mostOfTheScreenFittedToWidth();
    void paintRequestReachesThePaint();
};

void PrintPreviewTest::mostOfTheScreenFittedToWidth_data()
{
    QTest::addColumn<bool>("withParent");
    // The parent also decides which screen the size is measured against: its own, or the primary
    // one without a parent.
    QTest::newRow("over a form") << true;
    QTest::newRow("without a parent") << false;
}

void PrintPreviewTest::mostOfTheScreenFittedToWidth()
{
    QFETCH(bool, withParent);
    QWidget form;
    form.resize(300, 200);
    QWidget* parent = withParent ? &form : nullptr;
    QPrinter printer(QPrinter::HighResolution);
    DialogResponder responder;
    PreviewLook look;
    responder.setDialogAnswer([&](QDialog* dialog) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog);
        if (preview)
            look = lookAt(preview);
        return int(QDialog::Rejected);
    });
    // The paint function is empty, as this test looks only at the window.
    execPrintPreview(&printer, parent, [](QPrinter*) {});

    QCOMPARE(responder.dialogCount(), 1);
    QCOMPARE(look.title, QStringLiteral("Предварительный просмотр"));
    QVERIFY(look.ownWindow);
    QCOMPARE(look.parent, parent);
    QCOMPARE(look.printer, &printer);
    const QRect available = (parent ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // The whole window must lie within the area left free by panels; on failure the message gives
    // its position and size.
    QVERIFY2(available.contains(look.geometry), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                               .arg(look.geometry.x())
                                                               .arg(look.geometry.y())
                                                               .arg(look.geometry.width())
                                                               .arg(look.geometry.height())));
    // On a screen with 1000 free pixels across, a width from 800 to 900 passes.
    const qreal widthShare = qreal(look.geometry.width()) / available.width();
    const qreal heightShare = qreal(look.geometry.height()) / available.height();
    QVERIFY2(widthShare >= 0.8 && widthShare <= 0.9, qPrintable(QString::number(widthShare)));
    QVERIFY2(heightShare >= 0.8 && heightShare <= 0.9, qPrintable(QString::number(heightShare)));
    // QRect::center() gives whole pixels, so two centred rectangles can differ slightly; two
    // pixels in all, across and down together, are allowed.
    QVERIFY((look.geometry.center() - available.center()).manhattanLength() <= 2);
    QCOMPARE(look.zoomMode, QPrintPreviewWidget::FitToWidth);
    QCOMPARE(look.zoomModeShown, QPrintPreviewWidget::FitToWidth);
    QVERIFY(look.fitWidthChecked);
}

void PrintPreviewTest::paintRequestReachesThePaint()
{
    QPrinter printer(QPrinter::HighResolution);
    DialogResponder responder;
    responder.setDialogAnswer([](QDialog* dialog) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog);
        if (!preview)
            return int(QDialog::Rejected);
        // Stands for the preview asking for its pages, which connects the dialog's signal with the
        // function given to execPrintPreview.
        emit preview->paintRequested(preview->printer());
        return int(QDialog::Accepted);
    });
    // A list instead of a flag also counts the calls: the comparison below demands exactly one,
    // with the caller's own printer.
    QList<QPrinter*> painted;
    const int result = execPrintPreview(&printer, nullptr, [&](QPrinter* paper) { painted << paper; });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(painted, (QList<QPrinter*>{&printer}));
}

QTEST_MAIN(PrintPreviewTest)
#include "PrintPreviewTest.moc"
