/*
 * Clicks into line edits that have an input mask and checks where the typed characters land, then
 * checks which fields MaskedFieldStart attaches itself to. The click test builds a real window
 * with two fields for each data row, because focus and mouse events need a shown widget. The
 * install test needs no window on screen: it counts the helper objects found among each field's
 * children.
 */
#include "widgets/MaskedFieldStart.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using vexa::MaskedFieldStart;

class MaskedFieldStartTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this slot with the test of the same name and runs that test once for each row
    // added here.
    void clickIntoFieldThenType_data();
    void clickIntoFieldThenType();
    void onlyMaskedFieldsWatched();
};

void MaskedFieldStartTest::clickIntoFieldThenType_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    // Empty fields fill from the first position wherever the click fell.
    QTest::newRow("manufacturer") << QStringLiteral(">AAA") << QString() << QStringLiteral("kam")
                                  << QStringLiteral("KAM");
    QTest::newRow("number") << QStringLiteral("00000000") << QString() << QStringLiteral("1234")
                            << QStringLiteral("1234");
    // The dot belongs to the mask, so four typed digits give "12.34": the cursor steps over the
    // separator after the second digit.
    QTest::newRow("separators") << QStringLiteral("99.99") << QString() << QStringLiteral("1234")
                                << QStringLiteral("12.34");
    // A field with text keeps the cursor at the click (the right edge: the end), so a
    // backspace takes the last letter.
    QTest::newRow("with text") << QStringLiteral(">AAA") << QStringLiteral("KAM") << QStringLiteral("\b")
                               << QStringLiteral("KA");
}

void MaskedFieldStartTest::clickIntoFieldThenType()
{
    QFETCH(QString, mask);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    auto* field = new QLineEdit(&window);
    layout->addWidget(other);
    layout->addWidget(field);
    // The mask goes in before installUnder, since a field without one at that moment gets no
    // watcher.
    field->setInputMask(mask);
    field->setText(before);
    MaskedFieldStart::installUnder(&window);
    window.resize(400, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Focus starts in the other field, so it is the click that brings it into the masked one.
    other->setFocus();

    // Four pixels in from the right edge is well past the short text, the place where an empty
    // masked field would otherwise take the cursor away from its first position.
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(field->width() - 4, field->height() / 2));
    // "\b" in the data stands for the Backspace key, sent as a key and not as text.
    if (typed == QLatin1String("\b"))
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, typed);
    QCOMPARE(field->text(), after);
}

// Plain fields keep Qt's behaviour, and a second install adds no second filter.
void MaskedFieldStartTest::onlyMaskedFieldsWatched()
{
    QWidget window;
    auto* plain = new QLineEdit(&window);
    auto* masked = new QLineEdit(&window);
    masked->setInputMask(QStringLiteral(">AAA"));
    MaskedFieldStart::installUnder(&window);
    MaskedFieldStart::installUnder(&window);
    QCOMPARE(plain->findChildren<MaskedFieldStart*>().size(), 0);
    QCOMPARE(masked->findChildren<MaskedFieldStart*>().size(), 1);
}

QTEST_MAIN(MaskedFieldStartTest)
#include "MaskedFieldStartTest.moc"
