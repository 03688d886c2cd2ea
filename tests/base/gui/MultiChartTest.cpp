/*
 * Drives a real chart widget through its calls, keys, mouse, wheel and legend signals, then reads
 * the outcome back from the Qt chart's axes, series and legend markers. Each test builds its own
 * Fixture, which shows the window first, because layout and legend are brought up to date from the
 * event loop. One addSeries call is expected to yield a bar series and a line series, and many
 * checks rest on the two staying in step. The saving and printing tests put a DialogResponder in
 * place of the user and inspect the files that come out.
 */
#include "gui/MultiChart.h"
#include "widgets/DialogResponder.h"

#include <QImageReader>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <limits>

// Qt 5 keeps the chart classes in the QtCharts namespace; the macro lets the names below stand
// unqualified.
QT_CHARTS_USE_NAMESPACE
using namespace vexa;

namespace {

// A shown chart of a fixed size, as the readings form lays it out.
struct Fixture
{
    Fixture()
        : view(nullptr, QString())
    {
        // One size for every fixture lets dragScrolls compare two charts: with equal plots, equal
        // pixel scrolls are equal distances on the axis.
        view.resize(800, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    // The qualified name picks QChartView's own accessor, whatever MultiChart declares under that
    // name.
    QChart *chart() { return view.QChartView::chart(); }
    // Null when there is no vertical axis or the first one is of another type: value(0) of an
    // empty list is null, and the cast passes null through.
    QValueAxis *axisY() { return qobject_cast<QValueAxis *>(chart()->axes(Qt::Vertical).value(0)); }
    QBarCategoryAxis *axisX() { return qobject_cast<QBarCategoryAxis *>(chart()->axes(Qt::Horizontal).value(0)); }
    // Keeps the order of the chart's series list. As each addSeries adds one series of either
    // kind, bars().at(i) and lines().at(i) belong to the same data.
    QList<QBarSeries *> bars()
    {
        QList<QBarSeries *> list;
        for (QAbstractSeries *series : chart()->series())
            if (auto *b = qobject_cast<QBarSeries *>(series))
                list << b;
        return list;
    }
    QList<QLineSeries *> lines()
    {
        QList<QLineSeries *> list;
        for (QAbstractSeries *series : chart()->series())
            if (auto *l = qobject_cast<QLineSeries *>(series))
                list << l;
        return list;
    }
    // A bar series has one marker for each bar set. The pairs here hold a single set, so the first
    // marker stands for the whole series; null if the legend has none.
    QLegendMarker *marker(QAbstractSeries *series)
    {
        const QList<QLegendMarker *> markers = chart()->legend()->markers(series);
        return markers.value(0);
    }
    void standardData()
    {
        // The largest value, 20, gives a Y axis from 0 to 20 * 1.05 = 21, which printPreviewToPdf
        // looks for. The second series has a fixed red so that seriesPairs and saveImageFiles can
        // recognise it.
        view.setCategories({"Январь", "Февраль", "Март"}, 3);
        view.addSeries({10, 20, 15}, "Холодная вода", QColor());
        view.addSeries({5, 8, 6}, "Горячая вода", QColor(Qt::red));
        settle();
    }
    // The chart lays out its legend and axes from the event loop, as before any user action.
    static void settle() { QCoreApplication::processEvents(); }

    MultiChart view;
};

// Needs the pdftotext tool on the path; the last "-" sends the text to standard output. If the
// tool can't start or takes over 30 seconds the result is empty, so the caller's text checks fail.
QString pdfText(const QString &file)
{
    QProcess process;
    process.start("pdftotext", {"-layout", file, "-"});
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class MultiChartTest : public QObject
{
    Q_OBJECT

private slots:
    void newChart();
    void titles();
    void seriesPairs();
    void categoriesSetRanges();
    void rangeNeverNarrows();
    void legendBeforeCategories();
    void legendClickSwitchesSeries();
    void barsAndLinesSwitches();
    void labelsApplyToPresentSeries();
    void nanLeavesGap();
    void removeSeries();
    // Qt Test finds the rows by name: the function with the _data suffix runs first, then
    // wheelZooms runs once for each row.
    void wheelZooms_data();
    void wheelZooms();
    void keysZoomAndScroll();
    void dragScrolls();
    void saveImageFiles();
    void saveImageAsks();
    void printPreviewToPdf();
};

void MultiChartTest::newChart()
{
    Fixture f;
    QCOMPARE(f.chart()->title(), QString("График"));
    QCOMPARE(f.axisX()->titleText(), QString("X"));
    QCOMPARE(f.axisY()->titleText(), QString("Y"));
    QCOMPARE(f.axisY()->labelFormat(), QString("%.2f "));
    QCOMPARE(f.axisY()->tickCount(), 5);
    QVERIFY(f.chart()->series().isEmpty());
    QCOMPARE(f.chart()->legend()->alignment(), Qt::AlignRight);
    QVERIFY(f.chart()->legend()->isVisible());
    QCOMPARE(f.chart()->titleFont().pixelSize(), 13);
    QCOMPARE(f.chart()->titleFont().weight(), int(QFont::Bold));
    QCOMPARE(f.axisY()->labelsFont().pixelSize(), 12);
    QVERIFY(f.view.renderHints() & QPainter::Antialiasing);

    MultiChart titled(nullptr, "Потребление");
    QCOMPARE(titled.QChartView::chart()->title(), QString("Потребление"));
}

void MultiChartTest::titles()
{
    Fixture f;
    f.view.setTitle("Расход");
    f.view.setAxisXTitle("Период");
    f.view.setAxisYTitle("м³");
    QCOMPARE(f.chart()->title(), QString("Расход"));
    QCOMPARE(f.axisX()->titleText(), QString("Период"));
    QCOMPARE(f.axisY()->titleText(), QString("м³"));
    QCOMPARE(f.axisY()->titleFont().pixelSize(), 12);
}

void MultiChartTest::seriesPairs()
{
    Fixture f;
    f.standardData();
    QCOMPARE(f.bars().size(), 2);
    QCOMPARE(f.lines().size(), 2);
    QLineSeries *first = f.lines().at(0);
    QLineSeries *second = f.lines().at(1);
    QCOMPARE(first->name(), QString("Холодная вода"));
    QCOMPARE(first->count(), 3);
    // The x of a point is the index of its value, counted from 0, so the third value, 15, sits at
    // x = 2.
    QCOMPARE(first->at(2), QPointF(2, 15));
    QCOMPARE(first->pointLabelsFormat(), QString("@yPoint"));
    QCOMPARE(first->pointLabelsFont().pixelSize(), 11);
    QCOMPARE(second->color(), QColor(Qt::red));
    for (int i = 0; i < 2; ++i) {
        QBarSeries *bars = f.bars().at(i);
        QCOMPARE(bars->count(), 1);
        QCOMPARE(bars->barSets().first()->color(), f.lines().at(i)->color());
        QCOMPARE(bars->barSets().first()->label(), f.lines().at(i)->name());
        // For three values under three categories the bar takes 0.5 + 0.5 / 3, about 0.667, of the
        // room of its category.
        QCOMPARE(bars->barWidth(), 0.5 + 0.5 / 3);
        QCOMPARE(bars->labelsFormat(), QString("@value"));
        QCOMPARE(bars->labelsPosition(), QAbstractBarSeries::LabelsCenter);
        QCOMPARE(bars->labelsPrecision(), 3);
        QCOMPARE(bars->barSets().first()->labelFont().pixelSize(), 11);
        // Only the line's marker may show, or each data series would appear twice in the legend.
        QVERIFY(!f.marker(bars)->isVisible());
        QVERIFY(f.marker(f.lines().at(i))->isVisible());
    }
    QCOMPARE(f.marker(first)->label(), QString("☑ Холодная вода"));
    QCOMPARE(f.marker(second)->label(), QString("☑ Горячая вода"));
    QCOMPARE(f.marker(first)->font().pixelSize(), 12);
}

void MultiChartTest::categoriesSetRanges()
{
    Fixture f;
    f.view.setCategories({"1", "2", "3"}, 3);
    QCOMPARE(f.axisY()->labelFormat(), QString("%.3f "));
    QCOMPARE(f.axisX()->categories(), QStringList({"1", "2", "3"}));
    QCOMPARE(f.axisX()->min(), QString("1"));
    QCOMPARE(f.axisX()->max(), QString("3"));
    // The top of the axis lies 5 % above the largest value: 0.05 * 1.05 = 0.0525. The bottom stays
    // at 0 although the smallest value is 0.01.
    f.view.addSeries({0.01, 0.05, 0.02}, "a", QColor());
    QCOMPARE(f.axisY()->min(), 0.0);
    QCOMPARE(f.axisY()->max(), 0.0525);
    // A negative value pulls the bottom down to itself with no margin, -2, while the top follows
    // the larger maximum: 1 * 1.05 = 1.05.
    f.view.addSeries({-2, 1, 0.5}, "b", QColor());
    QCOMPARE(f.axisY()->min(), -2.0);
    QCOMPARE(f.axisY()->max(), 1.05);
}

void MultiChartTest::rangeNeverNarrows()
{
    Fixture f;
    f.view.setCategories({"1", "2"}, 2);
    f.view.addSeries({100, 40}, "a", QColor());
    // Clearing drops the series but not the range they reached: the top stays at 100 * 1.05 = 105,
    // where {1, 2} alone would need only 2.1.
    f.view.clearSeries();
    QVERIFY(f.chart()->series().isEmpty());
    f.view.addSeries({1, 2}, "b", QColor());
    QCOMPARE(f.axisY()->max(), 105.0);
}

void MultiChartTest::legendBeforeCategories()
{
    Fixture f;
    f.view.addSeries({1, 2}, "a", QColor());
    f.settle();
    QVERIFY(f.marker(f.bars().first())->isVisible());
    QVERIFY(f.marker(f.lines().first())->isVisible());
    QCOMPARE(f.marker(f.lines().first())->label(), QString("a"));
    // Setting the categories also reworks the legend of series already present: the bar entry goes
    // and the line entry gains its check mark.
    f.view.setCategories({"x", "y"}, 2);
    f.settle();
    QVERIFY(!f.marker(f.bars().first())->isVisible());
    QVERIFY(f.marker(f.lines().first())->isVisible());
    QCOMPARE(f.marker(f.lines().first())->label(), QString("☑ a"));
}

void MultiChartTest::legendClickSwitchesSeries()
{
    Fixture f;
    f.standardData();
    QLineSeries *line = f.lines().first();
    QBarSeries *bars = f.bars().first();
    // Emitting the marker's signal stands in for a click, with no need to find the entry's place
    // on screen. One click must hide both halves of the pair and leave the other series alone.
    emit f.marker(line)->clicked();
    QVERIFY(!line->isVisible());
    QVERIFY(!bars->isVisible());
    QCOMPARE(f.marker(line)->label(), QString("☐ Холодная вода"));
    QVERIFY(f.lines().at(1)->isVisible());
    emit f.marker(line)->clicked();
    QVERIFY(line->isVisible());
    QVERIFY(bars->isVisible());
    QCOMPARE(f.marker(line)->label(), QString("☑ Холодная вода"));

    // With bars off as a whole, switching a series on again shows only its line.
    f.view.setBarsVisible(false);
    // Two clicks switch the series off and on again; the series' own state must not override the
    // switch for all bars.
    emit f.marker(line)->clicked();
    emit f.marker(line)->clicked();
    QVERIFY(line->isVisible());
    QVERIFY(!bars->isVisible());
}

void MultiChartTest::barsAndLinesSwitches()
{
    Fixture f;
    f.standardData();
    emit f.marker(f.lines().at(1))->clicked(); // second series off
    f.view.setBarsVisible(false);
    QVERIFY(!f.bars().at(0)->isVisible());
    // The switch for all bars and the state of each series combine: a bar shows only if both are
    // on, so the second series stays hidden here.
    f.view.setBarsVisible(true);
    QVERIFY(f.bars().at(0)->isVisible());
    QVERIFY(!f.bars().at(1)->isVisible());
    f.view.setLinesVisible(false);
    QVERIFY(!f.lines().at(0)->isVisible());
    QVERIFY(f.bars().at(0)->isVisible());
    // A series added while lines are off takes over that state: its bars show at once, its line
    // waits for setLinesVisible(true).
    f.view.addSeries({1, 1, 1}, "new", QColor());
    QVERIFY(!f.lines().at(2)->isVisible());
    QVERIFY(f.bars().at(2)->isVisible());
    f.view.setLinesVisible(true);
    QVERIFY(f.lines().at(0)->isVisible());
    QVERIFY(!f.lines().at(1)->isVisible());
    QCOMPARE(f.marker(f.lines().at(1))->label(), QString("☐ Горячая вода"));
}

void MultiChartTest::labelsApplyToPresentSeries()
{
    Fixture f;
    f.standardData();
    f.view.setLabelsVisible(true);
    for (QBarSeries *bars : f.bars())
        QVERIFY(bars->isLabelsVisible());
    for (QLineSeries *line : f.lines())
        QVERIFY(line->pointLabelsVisible());
    // Labels are a one-time setting on the series present at the call. A series added afterwards
    // starts without them, so setLabelsVisible has to follow addSeries.
    f.view.addSeries({1, 2, 3}, "later", QColor());
    QVERIFY(!f.bars().last()->isLabelsVisible());
    QVERIFY(!f.lines().last()->pointLabelsVisible());
}

void MultiChartTest::nanLeavesGap()
{
    Fixture f;
    const double gap = std::numeric_limits<double>::quiet_NaN();
    f.view.setCategories({"01", "02", "03", "04"}, 3);
    // The two gaps test both kinds of series: the line drops these points, while the bar set keeps
    // an entry for each of the four values, as its position decides the category.
    f.view.addSeries({10, gap, gap, 4}, "Расход", QColor());
    f.view.setBarsVisible(true);
    f.view.setLabelsVisible(true);
    Fixture::settle();

    // The later value stays at its own category.
    QLineSeries *line = f.lines().first();
    QCOMPARE(line->pointsVector(), (QVector<QPointF>{QPointF(0, 10), QPointF(3, 4)}));
    QBarSet *set = f.bars().first()->barSets().first();
    QCOMPARE(set->count(), 4);
    QCOMPARE(set->at(3), 4.0);
    // The gaps must stay out of the range as well: the top is 10 * 1.05 = 10.5.
    QCOMPARE(f.axisY()->max(), 10.5);
    QCOMPARE(f.axisY()->min(), 0.0);

    // Nothing is drawn at the gaps: inside the plot only the bars and bar labels of 10 and 4.
    const QRectF plot = f.chart()->plotArea();
    QStringList labels;
    int bars = 0;
    for (QGraphicsItem *item : f.view.scene()->items()) {
        // Goes by the centre of each item, which leaves out the axis titles, axis labels and
        // legend around the plot.
        if (!item->isVisible() || !plot.contains(item->sceneBoundingRect().center()))
            continue;
        if (auto *text = dynamic_cast<QGraphicsTextItem *>(item); text && !text->toPlainText().isEmpty())
            labels << text->toPlainText();
        auto *rect = dynamic_cast<QGraphicsRectItem *>(item);
        // A bar has some height and is narrower than half the plot; this sorts out empty
        // rectangles and wide ones such as a background.
        if (rect && rect->rect().height() > 0 && rect->rect().width() < plot.width() / 2)
            ++bars;
    }
    // Scene order is not label order, so the texts are sorted, as strings: "10" comes before "4".
    labels.sort();
    QCOMPARE(labels, (QStringList{"10", "4"}));
    QCOMPARE(bars, 2);
}

void MultiChartTest::removeSeries()
{
    Fixture f;
    f.standardData();
    // The index counts pairs, not the chart's series: with two pairs, 2 is already out of range
    // although the chart holds four series. Such an index changes nothing.
    f.view.removeSeries(-1);
    f.view.removeSeries(2);
    QCOMPARE(f.chart()->series().size(), 4);
    f.view.removeSeries(0);
    QCOMPARE(f.lines().size(), 1);
    QCOMPARE(f.bars().size(), 1);
    QCOMPARE(f.lines().first()->name(), QString("Горячая вода"));
    // The remaining series still switches through its legend entry.
    emit f.marker(f.lines().first())->clicked();
    QVERIFY(!f.lines().first()->isVisible());
}

void MultiChartTest::wheelZooms_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("zoom"); // 1 in, -1 out, 0 none
    QTest::newRow("step up") << 120 << 1;
    QTest::newRow("step down") << -120 << -1;
    // These two rows pin the threshold: a delta of 3 leaves the range as it is, 4 already zooms
    // in.
    QTest::newRow("tiny") << 3 << 0;
    QTest::newRow("four rounds up") << 4 << 1;
}

void MultiChartTest::wheelZooms()
{
    QFETCH(int, delta);
    QFETCH(int, zoom);
    Fixture f;
    f.standardData();
    const double span = f.axisY()->max() - f.axisY()->min();
    const QPointF at(400, 250);
    // The viewport gets the event, as it does from a real wheel in a scroll area. The pixel delta
    // stays empty, so only the angle delta can cause the zoom.
    QWheelEvent event(at, f.view.viewport()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.view.viewport(), &event);
    const double after = f.axisY()->max() - f.axisY()->min();
    // The 10 % margins tell a real zoom from rounding: from a span of 21, zooming in must end
    // below 18.9 and zooming out above 23.1.
    if (zoom > 0)
        QVERIFY(after < span * 0.9);
    else if (zoom < 0)
        QVERIFY(after > span * 1.1);
    else
        QCOMPARE(after, span);
}

void MultiChartTest::keysZoomAndScroll()
{
    Fixture f;
    f.standardData();
    const double min = f.axisY()->min();
    const double max = f.axisY()->max();
    QTest::keyClick(&f.view, Qt::Key_Plus);
    QVERIFY(f.axisY()->max() - f.axisY()->min() < (max - min) * 0.9);
    // The equals key takes the zoom back completely, so both ends are compared with the values
    // from before.
    QTest::keyClick(&f.view, Qt::Key_Equal);
    QCOMPARE(f.axisY()->min(), min);
    QCOMPARE(f.axisY()->max(), max);
    QTest::keyClick(&f.view, Qt::Key_Minus);
    QVERIFY(f.axisY()->max() - f.axisY()->min() > (max - min) * 1.1);
    f.view.resetZoom();

    // Up moves the visible range up (scroll by -20 pixels), Down back again.
    QTest::keyClick(&f.view, Qt::Key_Down);
    // The Down key raises the lower end of the axis; the Up key must then return it to the start,
    // give or take rounding in the pixel conversion.
    const double down = f.axisY()->min();
    QVERIFY(down > min);
    QTest::keyClick(&f.view, Qt::Key_Up);
    QVERIFY(qAbs(f.axisY()->min() - min) < 1e-9);
    // A distance of -1 scrolls exactly as far as one press of the Down key, whereas 0 below is
    // taken literally and moves nothing.
    f.view.scrollDown(-1);
    QVERIFY(qAbs(f.axisY()->min() - down) < 1e-9);
    f.view.scrollUp(0);
    QVERIFY(qAbs(f.axisY()->min() - down) < 1e-9);
}

void MultiChartTest::dragScrolls()
{
    Fixture f;
    f.standardData();
    // A second chart with the same size and data is scrolled by direct calls, which gives the
    // expected position without converting pixels to axis values here.
    Fixture twin;
    twin.standardData();
    const double min = f.axisY()->min();

    // A move without a drag does nothing.
    QTest::mouseMove(f.view.viewport(), QPoint(300, 300));
    QCOMPARE(f.axisY()->min(), min);

    QTest::mousePress(f.view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    // Built by hand because QTest::mouseMove takes whole pixels only. Cutting 80.7 and 130.9 to 80
    // and 130 gives scrolls of 20 and 30; rounding would give 19 and 31.
    QMouseEvent move(QEvent::MouseMove, QPointF(80.7, 130.9), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.view.viewport(), &move);
    QTest::mouseRelease(f.view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(80, 130));
    // The drag scrolled by (100 - 80, 130 - 100), fractions cut off.
    twin.view.scrollLeft(20);
    twin.view.scrollDown(30);
    QVERIFY(qAbs(f.axisY()->min() - twin.axisY()->min()) < 1e-9);
    QVERIFY(f.axisY()->min() > min);

    // The middle button undoes zooming (and the scrolling done since the first zoom).
    f.view.resetZoom();
    const double zoomedFrom = f.axisY()->min();
    QTest::keyClick(&f.view, Qt::Key_Plus);
    QTest::keyClick(&f.view, Qt::Key_Down);
    QVERIFY(f.axisY()->min() != zoomedFrom);
    QTest::mouseClick(f.view.viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(100, 100));
    QCOMPARE(f.axisY()->min(), zoomedFrom);
}

void MultiChartTest::saveImageFiles()
{
    Fixture f;
    f.standardData();
    QTemporaryDir dir;
    // A name that does not end in .png gets the suffix appended, not swapped, hence chart.jpg.png.
    QVERIFY(f.view.saveImage(dir.filePath("chart.jpg")));
    QVERIFY(!QFile::exists(dir.filePath("chart.jpg")));
    const QString png = dir.filePath("chart.jpg.png");
    QImageReader reader(png);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QCOMPARE(image.size(), f.view.size());
    // A picture of a chart, not an empty canvas: many colours, the red series among them.
    QSet<QRgb> colours;
    bool red = false;
    // Every second pixel each way is enough: 400 * 250 = 100000 samples of the 800 by 500 picture.
    // The match with red is exact, so it needs a solidly filled spot, not a blended edge.
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            colours.insert(image.pixel(x, y));
            red = red || image.pixelColor(x, y) == QColor(Qt::red);
        }
    }
    QVERIFY(colours.size() > 10);
    QVERIFY(red);
    QVERIFY(!f.view.saveImage(dir.filePath("missing/chart.png")));
}

void MultiChartTest::saveImageAsks()
{
    Fixture f;
    QTemporaryDir dir;
    DialogResponder responder;
    // With no answer set, the file dialog counts as cancelled: saveImage reports false and writes
    // nothing.
    QVERIFY(!f.view.saveImage(QString()));
    QCOMPARE(responder.fileDialogs().size(), 1);
    const FileDialogRequest &asked = responder.fileDialogs().first();
    QCOMPARE(asked.kind, FileDialogKind::SaveFile);
    QCOMPARE(asked.parent, nullptr);
    QCOMPARE(asked.caption, QString("Сохранить файл"));
    QCOMPARE(asked.directory, QString());
    QCOMPARE(asked.filter, QString("Файлы изображений (*.png)"));
    QVERIFY(QDir(dir.path()).isEmpty());

    responder.setFileDialogAnswer([&](FileDialogRequest &) { return dir.filePath("picked"); });
    QVERIFY(f.view.saveImage(QString()));
    QVERIFY(QFile::exists(dir.filePath("picked.png")));
}

void MultiChartTest::printPreviewToPdf()
{
    Fixture f;
    f.view.setTitle("Потребление по месяцам");
    f.standardData();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("chart.pdf");
    DialogResponder responder;
    QString title;
    bool landscape = false;
    bool fullPage = false;
    bool fittedToWidth = false;
    QPageSize pageSize;
    // Runs in place of the user while the preview is up. The printer's settings are read first,
    // before the output is changed, so they are those printPreview chose.
    responder.setDialogAnswer([&](QDialog *dialog) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(dialog);
        if (!preview)
            return int(QDialog::Rejected);
        title = preview->windowTitle();
        const auto *pages = preview->findChild<QPrintPreviewWidget *>();
        fittedToWidth = pages && pages->zoomMode() == QPrintPreviewWidget::FitToWidth;
        QPrinter *printer = preview->printer();
        landscape = printer->pageLayout().orientation() == QPageLayout::Landscape;
        fullPage = printer->fullPage();
        pageSize = printer->pageLayout().pageSize();
        // Print from the preview onto a PDF file.
        printer->setOutputFileName(pdf);
        emit preview->paintRequested(printer);
        return int(QDialog::Accepted);
    });
    f.view.printPreview();
    QCOMPARE(responder.dialogCount(), 1);
    QCOMPARE(title, QString("Предварительный просмотр"));
    QVERIFY(fittedToWidth); // the shared preview, gui/PrintPreview.h
    QVERIFY(landscape);
    QVERIFY(fullPage);
    QCOMPARE(pageSize.id(), QPageSize::A4);

    const QString text = pdfText(pdf);
    QVERIFY2(text.contains("Потребление по месяцам"), qPrintable(text));
    QVERIFY(text.contains("Февраль"));
    // The top label of the Y axis: 20 * 1.05 with three decimals.
    QVERIFY(text.contains("21.000"));
    QVERIFY(text.contains("☑ Холодная вода"));
    QVERIFY(text.contains("☑ Горячая вода"));
}

// The class with Q_OBJECT is defined in a source file, so its moc output is included here, after
// the definition.
QTEST_MAIN(MultiChartTest)
#include "MultiChartTest.moc"
