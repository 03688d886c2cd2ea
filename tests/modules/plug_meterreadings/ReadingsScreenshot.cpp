// Opens the meter readings view for a sample meter as the client does and saves a
// screenshot of it: run under an X server (xvfb-run -a) with the stand-in server's base URL
// (serving tests/server/sample) and the output file as the arguments.
#include "testkit/PluginHost.h"
#include "testkit/Translation.h"

#include "iface/ModuleInterface.h"

#include <QApplication>
#include <QJsonObject>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <memory>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc < 3)
        return 2;
    const QString url = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);

    QTranslator translator;
    talvix::test::PluginHost host;
    if (!talvix::test::installProgramTranslation(&translator) || !host.loadSession() || !host.loadTransport(url))
        return 1;
    module::Interface* module = host.loadModule(talvix::test::pluginPath(QStringLiteral("plug_meterreadings")));
    if (!module)
        return 1;
    const QJsonObject parameters{{"DeviceId", 5004}, {"CompanyId", 101}, {"Period", "year"}, {"Date", "2023-01-01"}};
    std::unique_ptr<QWidget> form(host.openForm(module, 1, 0, parameters));
    if (!form)
        return 1;
    form->setParent(nullptr);
    form->resize(1200, 680);
    form->show();

    int status = 1;
    QTimer::singleShot(2000, &application, [&] {
        const QPixmap shot = form->windowHandle()->screen()->grabWindow(form->winId());
        status = shot.save(output, "PNG") ? 0 : 1;
        application.quit();
    });
    application.exec();
    return status;
}
