#include "util/DetachedProcess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using vexa::DetachedLaunchRecorder;

class DetachedProcessTest : public QObject
{
    Q_OBJECT

private slots:
    // With a recorder installed nothing runs: the start is noted and answered.
    void recorderTakesTheStart()
    {
        QTemporaryDir dir;
        const QString marker = dir.filePath(QStringLiteral("ran"));
        {
            DetachedLaunchRecorder recorder;
            QCOMPARE(DetachedLaunchRecorder::installed(), &recorder);
            QVERIFY(vexa::startDetached(QStringLiteral("/usr/bin/touch"), {marker}));
            QVERIFY(vexa::startPowerOff());
            QCOMPARE(recorder.launches(), (QList<QStringList>{{"/usr/bin/touch", marker}, {"shutdown", "-P", "now"}}));
        }
        QCOMPARE(DetachedLaunchRecorder::installed(), nullptr);
        QTest::qWait(200);
        QVERIFY(!QFile::exists(marker));
    }

    // Without one the program really starts, and a program that is not there is refused.
    void startsWithoutRecorder()
    {
        QTemporaryDir dir;
        const QString marker = dir.filePath(QStringLiteral("ran"));
        QVERIFY(vexa::startDetached(QStringLiteral("/usr/bin/touch"), {marker}));
        QTRY_VERIFY(QFile::exists(marker));
        QVERIFY(!vexa::startDetached(dir.filePath(QStringLiteral("missing")), {}));
    }
};

QTEST_GUILESS_MAIN(DetachedProcessTest)
#include "DetachedProcessTest.moc"
