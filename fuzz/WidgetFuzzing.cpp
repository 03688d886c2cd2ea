// The start-up shared by the fuzz targets that lay out widgets: an offscreen application,
// and leak reports limited to our own code.
#include <QApplication>

// The system's font library keeps the fonts a widget first lays out, and the offscreen
// platform its screen, in memory they never free; those reports are not ours. A leak of
// our own code still shows: its allocation is made from our frames, not from theirs.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libqoffscreen.so\nleak:libQt5Gui.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(*argc, *argv);
    return 0;
}
