// Shows a chart with sample readings in a window and saves a screenshot of it: run under
// an X server (xvfb-run -a) with the output file as the argument.
#include "gui/MultiChart.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    const QString output = QString::fromLocal8Bit(argv[1]);

    vexa::MultiChart chart(nullptr, QString());
    chart.setWindowTitle(QStringLiteral("talvix"));
    chart.setTitle(QStringLiteral("Потребление за 2026 год"));
    chart.setAxisXTitle(QStringLiteral("Месяц"));
    chart.setAxisYTitle(QStringLiteral("м³"));
    chart.setCategories({"Янв", "Фев", "Мар", "Апр", "Май", "Июн"}, 3);
    chart.addSeries({12.4, 11.8, 12.9, 10.2, 9.6, 8.1}, QStringLiteral("Холодная вода"), QColor());
    chart.addSeries({6.2, 6.0, 6.5, 5.1, 4.4, 3.9}, QStringLiteral("Горячая вода"), QColor());
    chart.setLabelsVisible(true);
    chart.resize(960, 540);
    chart.show();

    int status = 1;
    QTimer::singleShot(1500, &application, [&] {
        const QPixmap shot = chart.windowHandle()->screen()->grabWindow(chart.winId());
        status = shot.save(output, "PNG") ? 0 : 1;
        application.quit();
    });
    application.exec();
    return status;
}
