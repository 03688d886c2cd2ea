#include "frame/CancellableBuild.h"
#include "frame/FormFrame.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

class CancellableBuildTest : public QObject
{
    Q_OBJECT

private slots:
    void cancelHeardDuringTheBuild();
    void cancelBeforeTheBuild();
};

void CancellableBuildTest::cancelHeardDuringTheBuild()
{
    talvix::FormFrame form(nullptr, nullptr);
    talvix::CancellableBuild build(&form);
    // The cancel button is only clicked once the build has been running for a while; the
    // build must let the event loop run to hear it.
    QTimer::singleShot(300, &form, &talvix::FormFrame::cancel);
    QElapsedTimer running;
    running.start();
    int steps = 0;
    while (build.keepGoing() && running.elapsed() < 5000)
        ++steps;
    QVERIFY(build.cancelled());
    QVERIFY(!build.keepGoing());
    QVERIFY(running.elapsed() >= 300);
    QVERIFY(steps > 1);
    // The next build of the same Form starts afresh.
    build.start();
    QVERIFY(!build.cancelled());
    QVERIFY(build.keepGoing());
}

void CancellableBuildTest::cancelBeforeTheBuild()
{
    // A cancel while the request was still running stops the build at its first row.
    talvix::FormFrame form(nullptr, nullptr);
    const talvix::CancellableBuild build(&form);
    emit form.cancel();
    QVERIFY(!build.keepGoing());
    QVERIFY(build.cancelled());
}

QTEST_MAIN(CancellableBuildTest)
#include "CancellableBuildTest.moc"
