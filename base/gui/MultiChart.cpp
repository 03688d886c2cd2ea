/*
 * Draws each data series twice, as bars and as a line over shared axes, and keeps both in a
 * SeriesPair together with the on/off flag that its legend entry toggles. setCategories() and
 * addSeries() store what they are given and then call updateAxes(), which resets the zoom, fits
 * the ranges and refreshes the legend. A bar or line shows only when both its chart-wide switch
 * and the pair's flag are on. Mouse, wheel and key input ends in the chart's own zoom and scroll,
 * and saving and printing take the view as it currently stands.
 */
#include "gui/MultiChart.h"

#include "gui/PrintPreview.h"
#include "widgets/Dialogs.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QWheelEvent>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <cmath>

QT_CHARTS_USE_NAMESPACE

namespace vexa {

namespace {

// Qt Charts replaces these tags with the point's y value and the bar's value.
const char PointLabelFormat[] = "@yPoint";
const char BarLabelFormat[] = "@value";
const char ImageFormat[] = "PNG";
const int AxisTickCount = 5;
const int WheelStepDivisor = 8;
const QString CheckedGlyph = QStringLiteral("☑ ");
const QString UncheckedGlyph = QStringLiteral("☐ ");

// Precision 2 gives the printf-style format "%.2f "; the trailing space becomes part of each
// label.
QString axisLabelFormat(int precision)
{
    return QStringLiteral("%.") + QString::number(precision) + QStringLiteral("f ");
}

// Works on a copy, so the family, weight and other attributes of the font passed in survive and
// only the size changes.
QFont sizedFont(QFont font, int pixelSize)
{
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

MultiChart::MultiChart(QWidget *parent, const QString &title)
    : QChartView(parent)
{
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    setBackgroundBrush(QBrush(Qt::white, Qt::SolidPattern));

    chart = new QChart(nullptr, Qt::WindowFlags());
    chart->setTitle(title.isEmpty() ? tr("График") : title);

    axisX = new QBarCategoryAxis();
    axisX->setTitleText(QStringLiteral("X"));
    chart->addAxis(axisX, Qt::AlignBottom);

    axisY = new QValueAxis();
    axisY->setTitleText(QStringLiteral("Y"));
    axisY->setLabelFormat(axisLabelFormat(precision));
    axisY->setTickCount(AxisTickCount);
    chart->addAxis(axisY, Qt::AlignLeft);

    // The chart must be set before clearSeries() and updateFonts(), because both work through it.
    // With no categories yet, clearSeries() only resets the zoom here.
    setChart(chart);
    clearSeries();
    updateFonts();

    chart->legend()->show();
    chart->legend()->setAlignment(Qt::AlignRight);
    setRenderHint(QPainter::Antialiasing);
}

// The pairs are plain structs that no Qt parent frees, and taking them apart needs the chart, so
// they go first. Deleting the chart then deletes the axes it was given.
MultiChart::~MultiChart()
{
    clearSeries();
    delete chart;
}

void MultiChart::setTitle(const QString &text)
{
    chart->setTitle(text);
    updateFonts();
}

void MultiChart::setAxisXTitle(const QString &text)
{
    axisX->setTitleText(text);
    updateFonts();
}

void MultiChart::setAxisYTitle(const QString &text)
{
    axisY->setTitleText(text);
    updateFonts();
}

// An empty list is stored, but updateAxes() then stops after the zoom reset, so the axes keep
// their earlier labels and range.
void MultiChart::setCategories(const QStringList &newCategories, int newPrecision)
{
    categories = newCategories;
    precision = newPrecision;
    updateAxes();
}

void MultiChart::addSeries(const QVector<double> &values, const QString &name, const QColor &color)
{
    if (!chart || !axisX || !axisY)
        return;
    auto *line = new QLineSeries();
    line->setName(name);
    line->setPointLabelsFormat(QLatin1String(PointLabelFormat));
    auto *set = new QBarSet(name);
    for (int i = 0; i < values.size(); ++i) {
        const double value = values.at(i);
        // A NaN is a gap at its category: a bar set drops NaN values (moving the later bars
        // to earlier categories), while a zero bar shows neither bar nor label, and the line
        // simply has no point there.
        if (std::isnan(value)) {
            set->append(0);
            continue;
        }
        set->append(value);
        // The x value is the category's index: a bar category axis centres category i at x = i, so
        // the point falls in the middle of its bar.
        line->append(i, value);
        // NaN never gets this far, so the range stays made of real numbers. It starts at 0 to 0.05
        // and can only widen.
        maxValue = qMax(maxValue, value);
        minValue = qMin(minValue, value);
    }

    auto *bars = new QBarSeries();
    bars->append(set);
    // The chart takes ownership of the series. A series can be attached to an axis only once it is
    // in the chart, so addSeries() comes before attachAxis() here and for the line.
    chart->addSeries(bars);
    bars->attachAxis(axisX);
    bars->attachAxis(axisY);
    bars->setLabelsFormat(QLatin1String(BarLabelFormat));
    bars->setLabelsPrecision(precision);
    bars->setLabelsPosition(QAbstractBarSeries::LabelsCenter);

    chart->addSeries(line);
    line->attachAxis(axisX);
    line->attachAxis(axisY);
    // By now the chart's theme has coloured the line, so an invalid colour leaves a usable one,
    // and the bars copy whichever colour the line ended up with.
    if (color.isValid())
        line->setColor(color);
    set->setColor(line->color());
    // Widens the bars by a third: Qt's default of 0.5 of a category becomes about 0.67.
    bars->setBarWidth(bars->barWidth() + bars->barWidth() / 3);

    const QList<QLegendMarker *> markers = chart->legend()->markers();
    for (QLegendMarker *marker : markers) {
        // Only the line's marker reacts to clicks; the bar's marker is hidden by updateLegend().
        if (marker->series() == line) {
            connect(marker, &QLegendMarker::clicked, this, &MultiChart::on_legendMarkerClicked);
            break;
        }
    }

    auto *pair = new SeriesPair{bars, line, true};
    // A new pair follows the current bar and line switches, so a series added while bars are off
    // starts without bars.
    applyVisibility(pair);
    // The pair must be in the list before the two updates below, which reach the series through
    // that list.
    seriesList.append(pair);
    updateFonts();
    updateAxes();
}

void MultiChart::clearSeries()
{
    for (SeriesPair *pair : qAsConst(seriesList))
        deletePair(pair);
    // The list still holds pointers to deleted pairs at this point, and updateAxes() walks it, so
    // it has to be emptied first.
    seriesList.clear();
    // The value range is kept: it never narrows while the widget lives.
    updateAxes();
}

// An index outside the list is ignored. The pair leaves the list before it is deleted, and the
// axis ranges stay as they were.
void MultiChart::removeSeries(int index)
{
    if (index < 0 || index >= seriesList.size())
        return;
    deletePair(seriesList.takeAt(index));
    updateLegend();
}

void MultiChart::deletePair(SeriesPair *pair)
{
    // removeSeries() hands ownership back to the caller, which is why both series are deleted
    // here. The bar set goes with its bar series.
    chart->removeSeries(pair->bars);
    chart->removeSeries(pair->line);
    delete pair->bars;
    delete pair->line;
    delete pair;
}

// A series switched off in the legend stays off when bars are turned on again, because its own
// flag still counts.
void MultiChart::setBarsVisible(bool on)
{
    barsVisible = on;
    for (SeriesPair *pair : qAsConst(seriesList))
        pair->bars->setVisible(barsVisible && pair->visible);
    updateLegend();
}

void MultiChart::setLinesVisible(bool on)
{
    linesVisible = on;
    for (SeriesPair *pair : qAsConst(seriesList))
        pair->line->setVisible(linesVisible && pair->visible);
    // Hiding a line also hides its legend marker, so updateLegend() has to bring it back.
    updateLegend();
}

void MultiChart::setLabelsVisible(bool on)
{
    for (SeriesPair *pair : qAsConst(seriesList)) {
        pair->bars->setLabelsVisible(on);
        pair->line->setPointLabelsVisible(on);
    }
}

void MultiChart::applyVisibility(SeriesPair *pair)
{
    pair->bars->setVisible(barsVisible && pair->visible);
    pair->line->setVisible(linesVisible && pair->visible);
}

void MultiChart::resetZoom()
{
    if (!chart)
        return;
    chart->zoomReset();
    repaintChart();
}

void MultiChart::zoomIn()
{
    if (!chart)
        return;
    chart->zoomIn();
    repaintChart();
}

void MultiChart::zoomOut()
{
    if (!chart)
        return;
    chart->zoomOut();
    repaintChart();
}

// The four scroll methods differ only in axis and sign. With a negative step, scrollLeft() passes
// dx = 20 and scrollRight() dx = -20; a step of 0 moves nothing.
void MultiChart::scrollLeft(double step)
{
    scrollChart(step < 0 ? scrollStep : step, 0);
}

void MultiChart::scrollRight(double step)
{
    scrollChart(-(step < 0 ? scrollStep : step), 0);
}

void MultiChart::scrollUp(double step)
{
    scrollChart(0, -(step < 0 ? scrollStep : step));
}

void MultiChart::scrollDown(double step)
{
    scrollChart(0, step < 0 ? scrollStep : step);
}

void MultiChart::scrollChart(qreal dx, qreal dy)
{
    if (!chart)
        return;
    chart->scroll(dx, dy);
    repaintChart();
}

void MultiChart::repaintChart()
{
    chart->update();
    viewport()->update();
}

bool MultiChart::saveImage(const QString &fileName)
{
    const QString filter = tr("Файлы изображений (*.png)");
    const QString name = fileName.isEmpty() ? getSaveFileName(nullptr, tr("Сохранить файл"), QString(), filter)
                                            : withFilterSuffix(fileName, filter, filter);
    // An empty name here means the dialog was cancelled.
    if (name.isEmpty())
        return false;
    // grab() renders the widget at its current size, so the picture shows the current zoom, scroll
    // position and hidden series.
    const QPixmap picture = grab();
    return picture.save(name, ImageFormat);
}

void MultiChart::printPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setFullPage(true);
    // The printer can live on the stack because the preview is modal and ends before this method
    // returns.
    execPrintPreview(&printer, this, [this](QPrinter *paper) { print(paper); });
}

void MultiChart::print(QPrinter *printer)
{
    QPainter painter(printer);
    // Empty rectangles mean the whole viewport as source and the whole page as target, scaled
    // without distortion.
    render(&painter, QRectF(), QRect(), Qt::KeepAspectRatio);
}

void MultiChart::on_legendMarkerClicked()
{
    // sender() is null when the slot is called directly rather than by a signal; nothing is
    // toggled then.
    auto *marker = qobject_cast<QLegendMarker *>(sender());
    if (!marker)
        return;
    for (SeriesPair *pair : qAsConst(seriesList)) {
        if (pair->line == marker->series()) {
            pair->visible = !pair->visible;
            applyVisibility(pair);
            break;
        }
    }
    updateLegend();
}

void MultiChart::updateLegend()
{
    if (!chart)
        return;
    const QList<QLegendMarker *> markers = chart->legend()->markers();
    for (QLegendMarker *marker : markers) {
        // Each pair puts two markers in the legend. Hiding the bar's one leaves a single entry per
        // series.
        if (marker->type() == QLegendMarker::LegendMarkerTypeBar) {
            marker->setVisible(false);
            continue;
        }
        // Qt hides a marker along with its series. Without this line a series that was switched
        // off would lose the entry needed to switch it on again.
        marker->setVisible(true);
        for (const SeriesPair *pair : qAsConst(seriesList)) {
            if (pair->line == marker->series()) {
                // The glyph goes into the marker's label only; the line's name stays unchanged, so
                // repeated updates do not pile up glyphs.
                marker->setLabel((pair->visible ? CheckedGlyph : UncheckedGlyph) + pair->line->name());
                break;
            }
        }
    }
}

void MultiChart::updateAxes()
{
    // The reset comes before the ranges are set: a zoom reset also discards axis ranges set since
    // the first zoom, so in the opposite order it could undo the new ones.
    resetZoom();
    if (!chart || !axisX || !axisY || categories.isEmpty())
        return;
    // The range is given by category names, so the categories must be on the axis first.
    axisX->setCategories(categories);
    axisX->setRange(categories.first(), categories.last());
    // The axis starts at zero unless a value is negative, and has 5% headroom: values from -10 to
    // 200 give -10 to 210.
    axisY->setRange(minValue < 0 ? minValue : 0, maxValue + qAbs(maxValue) / 20);
    axisY->setLabelFormat(axisLabelFormat(precision));
    for (SeriesPair *pair : qAsConst(seriesList))
        pair->bars->setLabelsPrecision(precision);
    updateLegend();
}

// Derives all sizes from fontPixelSize: at 12, the chart title and legend get 13, axis titles,
// axis labels and legend markers 12, and point and bar labels 11. New series need another call to
// get these sizes.
void MultiChart::updateFonts()
{
    if (!chart || !axisX || !axisY)
        return;
    QFont titleFont = sizedFont(chart->titleFont(), fontPixelSize + 1);
    titleFont.setWeight(QFont::Bold);
    chart->setTitleFont(titleFont);

    const QFont axisTitleFont = sizedFont(axisX->titleFont(), fontPixelSize);
    axisX->setTitleFont(axisTitleFont);
    axisY->setTitleFont(axisTitleFont);

    chart->legend()->setFont(sizedFont(chart->legend()->font(), fontPixelSize + 1));

    const QFont axisLabelsFont = sizedFont(axisX->labelsFont(), fontPixelSize);
    axisX->setLabelsFont(axisLabelsFont);
    axisY->setLabelsFont(axisLabelsFont);

    for (SeriesPair *pair : qAsConst(seriesList)) {
        pair->line->setPointLabelsFont(sizedFont(pair->line->pointLabelsFont(), fontPixelSize - 1));
        const QList<QBarSet *> sets = pair->bars->barSets();
        for (QBarSet *set : sets)
            set->setLabelFont(sizedFont(set->labelFont(), fontPixelSize - 1));
    }

    const QList<QLegendMarker *> markers = chart->legend()->markers();
    for (QLegendMarker *marker : markers)
        marker->setFont(sizedFont(marker->font(), fontPixelSize));
}

void MultiChart::mousePressEvent(QMouseEvent *event)
{
    // A second button pressed during a drag is ignored, so the drag keeps its reference point.
    if (dragging)
        return;
    if (event->button() == Qt::LeftButton) {
        dragging = true;
        lastX = int(event->localPos().x());
        lastY = int(event->localPos().y());
    } else if (event->button() == Qt::MiddleButton) {
        chart->zoomReset();
    }
    QChartView::mousePressEvent(event);
}

void MultiChart::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging)
        return;
    const int x = int(event->localPos().x());
    const int y = int(event->localPos().y());
    // The content follows the pointer: moving from x = 100 to 110 scrolls by -10, which shifts the
    // visible area left. The vertical difference is reversed because values grow upwards while
    // pixels grow downwards.
    chart->scroll(lastX - x, y - lastY);
    lastX = x;
    lastY = y;
    QChartView::mouseMoveEvent(event);
}

void MultiChart::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing any button ends the drag.
    dragging = false;
    QChartView::mouseReleaseEvent(event);
}

void MultiChart::wheelEvent(QWheelEvent *event)
{
    // Only the sign of the result is used, so an event zooms one step at most: a delta of 120
    // gives 15 and zooms in once, while a delta of 3 rounds to 0 and does nothing.
    const int steps = qRound(double(event->angleDelta().y()) / WheelStepDivisor);
    if (steps > 0)
        zoomIn();
    else if (steps < 0)
        zoomOut();
    QGraphicsView::wheelEvent(event);
}

void MultiChart::keyPressEvent(QKeyEvent *event)
{
    // Keys handled here do not reach the base class, whose own arrow-key scrolling would otherwise
    // act as well.
    switch (event->key()) {
    case Qt::Key_Plus:
        zoomIn();
        break;
    case Qt::Key_Minus:
        zoomOut();
        break;
    case Qt::Key_Equal:
        resetZoom();
        break;
    case Qt::Key_Left:
        scrollChart(scrollStep, 0);
        break;
    case Qt::Key_Right:
        scrollChart(-scrollStep, 0);
        break;
    case Qt::Key_Up:
        scrollChart(0, -scrollStep);
        break;
    case Qt::Key_Down:
        scrollChart(0, scrollStep);
        break;
    default:
        QGraphicsView::keyPressEvent(event);
        break;
    }
}

} // namespace vexa
