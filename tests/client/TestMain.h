#pragma once

#include "client/Startup.h"

#include "testkit/StandinServer.h"

#include <QApplication>
#include <QtTest>

// main() of the client tests: the application is set up as the program sets it up (the
// compiled-in Russian translation among it) before the tests run.
#define TALVIX_CLIENT_TEST_MAIN(TestClass)                                                                             \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        QApplication application(argc, argv);                                                                          \
        Startup startup(application);                                                                                  \
        talvix::test::StandinServer::trustTestCa();                                                                    \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
