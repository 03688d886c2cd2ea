// Shows the task list of a small task file with the editor open on its first task and
// saves a screenshot of the screen: run under an X server (xvfb-run -a -s "-screen 0
// 1400x900x24") with the output file as the argument.
#include "testkit/FormDriver.h"
#include "testkit/PluginHost.h"
#include "testkit/Translation.h"

#include "iface/PluginFile.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QTranslator>

using namespace talvix::test;

namespace {

const char kTasks[] = R"([task_2024-03-01-09-00-00-1]
title=Показания воды (CSV)
type=export
format=file
active=true
currentMonth=true
day=25
fileformat=csv
codepage=UTF-8
columndelimiter=";"
lastDate=2024-03-25
fields="Adr,LicNum,ZavNum,Date,Val1,Val2,Sum,Ed"

[task_2024-03-01-09-10-00-2]
title=Сводная выгрузка (XLSX)
type=export
format=file
active=false
currentMonth=false
date=2024-02-25
fileformat=xlsx

[task_2024-03-02-12-00-00-3]
title=Годовой отчет теплосети
type=export
format=file
active=true
fileformat=txt
lastDate=2024-01-25
)";

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // The pictures the forms name, from the client's library.
    Q_INIT_RESOURCE(icons);
    if (argc < 2)
        return 2;
    const QString output = QString::fromLocal8Bit(argv[1]);
    QTranslator translator;
    installProgramTranslation(&translator);

    PluginHost host;
    if (!host.loadSession() || !host.loadTransport(QStringLiteral("http://127.0.0.1:9/")))
        return 3;
    QFile file(host.session()->profileDir() + QStringLiteral("talvix.tsk"));
    if (!file.open(QIODevice::WriteOnly) || file.write(kTasks) < 0)
        return 4;
    file.close();
    module::Interface* module =
        host.loadModule(PluginHost::moduleDir() + talvix::pluginFileName(QStringLiteral("plug_schedtasks")));
    if (!module)
        return 5;
    QWidget* window = host.window();
    window->setWindowTitle(QStringLiteral("talvix"));
    window->setGeometry(0, 0, 1000, 640);
    QWidget* form = host.openForm(module, 2);
    if (!form)
        return 6;
    form->setParent(window);
    form->setGeometry(0, 0, 1000, 640);
    window->show();
    FormDriver(form).table()->setCurrentCell(0, 1);

    int status = 1;
    QTimer::singleShot(800, &application, [] {
        if (QWidget* editor = QApplication::activeModalWidget())
            editor->move(500, 220);
    });
    QTimer::singleShot(2000, &application, [&] {
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        status = shot.save(output, "PNG") ? 0 : 1;
        if (QWidget* editor = QApplication::activeModalWidget())
            editor->close();
        application.quit();
    });
    FormDriver(form).click(QStringLiteral("toolButton_NavEdit"));
    return status;
}
