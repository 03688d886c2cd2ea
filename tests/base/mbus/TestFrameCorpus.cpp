// Whole long frames as meters of several makers send them, each decoded from its data
// records to the records its file lists.
#include "CorpusFrame.h"
#include "RecordFixtures.h"
#include "mbus/RecordDecoder.h"

#include <QtTest>

// QTest stores table cells as QVariant, so the type must be registered before addColumn and QFETCH
// can use it.
Q_DECLARE_METATYPE(CorpusFrame)

class TestFrameCorpus : public QObject
{
    Q_OBJECT

private slots:
    void frames_data();
    void frames();
};

void TestFrameCorpus::frames_data()
{
    QTest::addColumn<CorpusFrame>("frame");
    QString error;
    const QVector<CorpusFrame> frames = CorpusFrame::loadAll(QStringLiteral(TEST_DATA_DIR), error);
    // An empty folder is an error of loadAll as well, so a wrong TEST_DATA_DIR fails here instead
    // of leaving a test without rows.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    for (const CorpusFrame &frame : frames)
        QTest::newRow(qPrintable(frame.name)) << frame;
}

void TestFrameCorpus::frames()
{
    QFETCH(CorpusFrame, frame);
    // Only the bytes after the header are passed on; the maker and type reach the decoder through
    // frame.device.
    const QVector<quint8> bytes(frame.records.begin(), frame.records.end());
    QDateTime time;
    QVector<talvix::ValueRecord> values;
    QVector<talvix::ErrorFlagRecord> flags;
    QString trace;
    QVector<talvix::ValueRecord> other;
    const int result = talvix::decodeDataRecords(bytes, frame.device, time, values, flags, trace, other);
    QVERIFY2(result == frame.result, qPrintable(QString::number(result) + QLatin1Char('\n') + trace));
    QCOMPARE(describeRecords(values), frame.values);
    QCOMPARE(describeRecords(other), frame.other);
    QCOMPARE(describeFlags(flags), frame.flags);
    // A frame without a reading time must come back as the epoch, 1970-01-01 00:00:00 UTC, not as
    // an invalid time.
    const QDateTime expected = frame.time.isEmpty()
                                   ? QDateTime::fromSecsSinceEpoch(0, Qt::UTC)
                                   : QDateTime::fromString(frame.time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // fromString yields a local time. Date and time are relabelled as UTC without conversion, so
    // the result does not depend on the machine's zone.
    QCOMPARE(time, QDateTime(expected.date(), expected.time(), Qt::UTC));

    // Without a trace the same records come out.
    QDateTime quietTime;
    QVector<talvix::ValueRecord> quietValues;
    QVector<talvix::ErrorFlagRecord> quietFlags;
    QVector<talvix::ValueRecord> quietOther;
    // The shorter overload has to return the same code too, including for frames that are expected
    // to fail.
    QCOMPARE(talvix::decodeDataRecords(bytes, frame.device, quietTime, quietValues, quietFlags, quietOther), result);
    QCOMPARE(describeRecords(quietValues), frame.values);
    QCOMPARE(describeRecords(quietOther), frame.other);
    QCOMPARE(describeFlags(quietFlags), frame.flags);
    QCOMPARE(quietTime, time);
}

QTEST_APPLESS_MAIN(TestFrameCorpus)
#include "TestFrameCorpus.moc"
