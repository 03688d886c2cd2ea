/*
 * Pins the fixed caption tables of talvix: month, period and filter names by index, and channel
 * titles by format number. The name tables are probed at chosen positions, while the channel
 * titles are checked twice, once per format through a data table and once in a loop for the values
 * shared by all entries. A change to a caption, its order or its trailing blank shows up here as a
 * failure.
 */
#include "metering/CaptionTables.h"

#include <QtTest>

class TestCaptionTables : public QObject
{
    Q_OBJECT

private slots:
    void monthNames();
    void periodAndFilterNames();
    void channelTitles_data();
    void channelTitles();
    void channelTypesOfEveryEntry();
};

void TestCaptionTables::monthNames()
{
    QCOMPARE(talvix::monthNames[0], QStringLiteral("Январь"));
    QCOMPARE(talvix::monthNames[4], QStringLiteral("Май"));
    QCOMPARE(talvix::monthNames[11], QStringLiteral("Декабрь"));
    // The genitive table is in lower case, so the loop below lowers the nominative name before
    // comparing: "Январь" gives "ян", as does "января".
    QCOMPARE(talvix::monthNamesGenitive[0], QStringLiteral("января"));
    QCOMPARE(talvix::monthNamesGenitive[11], QStringLiteral("декабря"));
    // The two tables name the same month at the same index.
    for (int m = 0; m < 12; ++m)
        QCOMPARE(talvix::monthNames[m].left(2).toLower(), talvix::monthNamesGenitive[m].left(2));
}

void TestCaptionTables::periodAndFilterNames()
{
    QCOMPARE(talvix::periodNames[0], QStringLiteral("By the hours"));
    QCOMPARE(talvix::periodNames[4], QStringLiteral("By the years"));
    QCOMPARE(talvix::premisesFilterNames[0], QStringLiteral("All"));
    QCOMPARE(talvix::premisesFilterNames[5], QStringLiteral("All offices, common areas and common brownies"));
}

void TestCaptionTables::channelTitles_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<int>("minRows");
    QTest::addColumn<int>("maxRows");
    QTest::addColumn<QList<int>>("deviceTypes");

    // Format 0 expects the same values as the missing formats at the end of this table: no titles,
    // one row and device type 0.
    QTest::newRow("0") << 0 << QString() << QString() << 1 << 1 << QList<int>{0};
    QTest::newRow("1") << 1 << QString() << "Канал " << 1 << 1 << QList<int>{0};
    QTest::newRow("2") << 2 << "Счетчик"
                       << "Канал " << 1 << 8 << QList<int>{25};
    // The blank is part of the caption: format 4 has "Канал" without it, while formats 1, 2, 5 and
    // 100 end in one.
    QTest::newRow("4 without blank") << 4 << QString() << "Канал" << 1 << 1 << QList<int>{0};
    QTest::newRow("5") << 5 << "Концентратор "
                       << "Канал " << 1 << 8 << QList<int>{25};
    QTest::newRow("7") << 7 << "Тепло"
                       << "Имп.Вх. " << 3 << 3 << QList<int>{4, 12};
    QTest::newRow("100") << 100 << QString() << "Канал " << 1 << 1 << QList<int>{0};
    // No error is expected for an unlisted format; the lookup gives back a title with default
    // values.
    QTest::newRow("10 missing") << 10 << QString() << QString() << 1 << 1 << QList<int>{0};
    QTest::newRow("101 missing") << 101 << QString() << QString() << 1 << 1 << QList<int>{0};
}

void TestCaptionTables::channelTitles()
{
    QFETCH(int, format);
    QFETCH(QString, device);
    QFETCH(QString, channel);
    QFETCH(int, minRows);
    QFETCH(int, maxRows);
    QFETCH(QList<int>, deviceTypes);

    // value() looks up without inserting, so asking for formats 10 and 101 leaves the size checked
    // in channelTypesOfEveryEntry alone.
    const talvix::ChannelTitle title = talvix::channelTitles.value(format);
    QCOMPARE(title.deviceTitle, device);
    QCOMPARE(title.channelTitle, channel);
    QCOMPARE(title.minRows, minRows);
    QCOMPARE(title.maxRows, maxRows);
    QList<int> types;
    for (const QJsonValue &v : title.deviceTypes)
        types << v.toInt();
    QCOMPARE(types, deviceTypes);
}

void TestCaptionTables::channelTypesOfEveryEntry()
{
    // The count catches an added or dropped entry, which the loop alone would not notice. The
    // array comparison below also depends on the order of the types.
    QCOMPARE(talvix::channelTitles.size(), 11);
    const QJsonArray expected = {2, 3, 4, 6, 7, 12, 22};
    for (const talvix::ChannelTitle &title : talvix::channelTitles) {
        QCOMPARE(title.channelTypes, expected);
        QVERIFY(!title.hidden);
        QVERIFY(title.editable);
    }
}

QTEST_APPLESS_MAIN(TestCaptionTables)
#include "TestCaptionTables.moc"
