/*
 * Checks a spin box that can pad its number with zeros and that reports key presses. The padded
 * width follows from the maximum written in the display base, and the flag is reachable both
 * through its setter and as an integer property. The key tests cover signals and value together,
 * since a reported key must still have its normal effect.
 */
#include "widgets/ExSpinBox.h"

#include <QSignalSpy>
#include <QtTest>

using namespace vexa;

class ExSpinBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void flagShownAtOnce();
    void property();
    void keys_data();
    void keys();
    void readsPaddedText();
};

void ExSpinBoxTest::text_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("leadingZero");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    // The maximum 99999999 has eight digits, so 42 is padded to eight places.
    QTest::newRow("decimal padded") << 10 << 99999999 << true << 42 << "00000042";
    QTest::newRow("decimal plain") << 10 << 99999999 << false << 42 << "42";
    // In base 16 the maximum 255 is FF, two digits, so 10 is shown as 0A; counting its decimal
    // digits would give three places.
    QTest::newRow("hex padded") << 16 << 255 << true << 10 << "0A";
    QTest::newRow("hex plain upper") << 16 << 255 << false << 255 << "FF";
    QTest::newRow("full width") << 10 << 999 << true << 999 << "999";
    QTest::newRow("no group separator") << 10 << 9999999 << false << 1234567 << "1234567";
}

void ExSpinBoxTest::text()
{
    QFETCH(int, base);
    QFETCH(int, maximum);
    QFETCH(bool, leadingZero);
    QFETCH(int, value);
    QFETCH(QString, text);

    ExSpinBox box;
    box.setDisplayIntegerBase(base);
    box.setRange(0, maximum);
    box.setLeadingZero(leadingZero);
    box.setValue(value);
    QCOMPARE(box.text(), text);
}

void ExSpinBoxTest::flagShownAtOnce()
{
    ExSpinBox box;
    box.setRange(0, 99999999);
    box.setValue(42);
    QCOMPARE(box.text(), QString("42"));
    // The value does not change here, so the setter itself has to refresh the text.
    box.setLeadingZero(true);
    QCOMPARE(box.text(), QString("00000042"));
    box.setLeadingZero(false);
    QCOMPARE(box.text(), QString("42"));
}

void ExSpinBoxTest::property()
{
    ExSpinBox box;
    QCOMPARE(box.property("leadingZero").toInt(), 0);
    QVERIFY(!box.leadingZero());
    // The property is an integer but acts as a flag: 5 is read back as 1.
    QVERIFY(box.setProperty("leadingZero", 5));
    QCOMPARE(box.property("leadingZero"), QVariant(1));
    QVERIFY(box.leadingZero());
    box.setProperty("leadingZero", 0);
    QCOMPARE(box.property("leadingZero"), QVariant(0));
    QCOMPARE(QByteArray(box.metaObject()->className()), QByteArray("vexa::ExSpinBox"));
}

void ExSpinBoxTest::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("returnPressed");
    QTest::addColumn<int>("value");

    QTest::newRow("return") << int(Qt::Key_Return) << true << 5;
    // Only the main Return key emits returnPressed; keypad Enter is reported just as a key.
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << false << 5;
    QTest::newRow("up steps") << int(Qt::Key_Up) << false << 6;
    QTest::newRow("letter") << int(Qt::Key_A) << false << 5;
}

void ExSpinBoxTest::keys()
{
    QFETCH(int, key);
    QFETCH(bool, returnPressed);
    QFETCH(int, value);

    ExSpinBox box;
    box.setRange(0, 100);
    box.setValue(5);
    // Both signals append to one list, because two separate spies could not show that keyPressed
    // comes before returnPressed.
    QList<QByteArray> order;
    connect(&box, &ExSpinBox::keyPressed, this, [&](int) { order << "key"; });
    connect(&box, &ExSpinBox::returnPressed, this, [&] { order << "return"; });
    QSignalSpy keySpy(&box, &ExSpinBox::keyPressed);
    QTest::keyClick(&box, Qt::Key(key));
    QCOMPARE(keySpy.size(), 1);
    QCOMPARE(keySpy.first().first().toInt(), key);
    QCOMPARE(order, returnPressed ? (QList<QByteArray>{"key", "return"}) : (QList<QByteArray>{"key"}));
    QCOMPARE(box.value(), value);
}

void ExSpinBoxTest::readsPaddedText()
{
    ExSpinBox box;
    box.setRange(0, 99999999);
    box.setLeadingZero(true);
    box.setValue(1);
    // The box already shows eight digits, so they are selected for the typed ones to replace them.
    box.selectAll();
    QTest::keyClicks(&box, "00000123");
    // Turns the typed text into the value at once; the leading zeros must not change it, so
    // 00000123 gives 123.
    box.interpretText();
    QCOMPARE(box.value(), 123);
    QCOMPARE(box.text(), QString("00000123"));
}

QTEST_MAIN(ExSpinBoxTest)
#include "ExSpinBoxTest.moc"
