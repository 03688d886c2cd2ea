#pragma once

#include "util/DateLocale.h"

#include <QApplication>
#include <QTest>

// QTEST_MAIN for tests of forms that show dates: the programs make the date locale the
// default at start, before any window exists; so does this main, before the test object
// and the plug-in host's window it owns are made. The machine's locale stays C.
#define TALVIX_TEST_MAIN_WITH_DATE_LOCALE(TestObject)                                                                  \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        QApplication application(argc, argv);                                                                          \
        application.setAttribute(Qt::AA_Use96Dpi, true);                                                               \
        vexa::useDateLocale();                                                                                         \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
