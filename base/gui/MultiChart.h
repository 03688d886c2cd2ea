#pragma once

#include <QColor>
#include <QStringList>
#include <QVector>
#include <QtCharts/QChartView>

class QPrinter;

namespace QtCharts {
class QBarCategoryAxis;
class QBarSeries;
class QLineSeries;
class QValueAxis;
} // namespace QtCharts

namespace vexa {

// Named data series over one row of categories, each drawn as bars and as a line. A
// click on a series' legend entry switches it on and off; the view zooms (wheel, "+",
// "-", "=", middle button) and scrolls (left-button drag, arrow keys), saves itself as a
// PNG picture and prints through a print preview. The file dialog and the preview go
// through widgets/Dialogs.h.
class MultiChart : public QtCharts::QChartView
{
    Q_OBJECT

public:
    MultiChart(QWidget *parent, const QString &title);
    ~MultiChart() override;

    void setTitle(const QString &text);
    void setAxisXTitle(const QString &text);
    void setAxisYTitle(const QString &text);
    // The category labels, and the decimals of the value axis and the bar labels.
    void setCategories(const QStringList &categories, int precision);
    // An invalid colour keeps the colour the chart's theme gives the line. A NaN value
    // leaves a gap at its category: no bar, no line point, no label.
    void addSeries(const QVector<double> &values, const QString &name, const QColor &color);
    void clearSeries();
    void removeSeries(int index);
    void setBarsVisible(bool on);
    void setLinesVisible(bool on);
    // Applies to the series present now only.
    void setLabelsVisible(bool on);

    void resetZoom();
    void zoomIn();
    void zoomOut();
    // A negative step scrolls by the arrow keys' step.
    void scrollLeft(double step);
    void scrollRight(double step);
    void scrollUp(double step);
    void scrollDown(double step);

    // A PNG picture of the chart; an empty name asks for one. A name that does not end with
    // ".png" gets it, as a save dialog's name does. True when written.
    bool saveImage(const QString &fileName);
    void printPreview();

public slots:
    void print(QPrinter *printer);
    void on_legendMarkerClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct SeriesPair
    {
        QtCharts::QBarSeries *bars;
        QtCharts::QLineSeries *line;
        bool visible;
    };

    void updateFonts();
    void updateLegend();
    void updateAxes();
    void applyVisibility(SeriesPair *pair);
    void scrollChart(qreal dx, qreal dy);
    void repaintChart();
    void deletePair(SeriesPair *pair);

    QtCharts::QBarCategoryAxis *axisX = nullptr;
    QtCharts::QValueAxis *axisY = nullptr;
    QtCharts::QChart *chart = nullptr;
    QList<SeriesPair *> seriesList;
    double maxValue = 0.05;
    double minValue = 0;
    int precision = 2;
    bool linesVisible = true;
    bool barsVisible = true;
    QStringList categories;
    bool dragging = false;
    int lastX = 0;
    int lastY = 0;
    double scrollStep = 20;
    int fontPixelSize = 12;
};

} // namespace vexa
