/*
 * Runs the client: Startup precedes the window, and a window that is not initialised ends the
 * program with code 0.
 */
#include "MainWindow.h"
#include "Startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    Startup startup(application);
    MainWindow window;
    if (!window.isInitialised())
        return 0;
    window.show();
    window.on_windowShow();
    return application.exec();
}
