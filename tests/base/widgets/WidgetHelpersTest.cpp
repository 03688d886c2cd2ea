/*
 * Exercises the widget helpers on real widgets: swapping contents between two widgets, emptying a
 * layout, widening a line edit for its placeholder, finding the main window, and saving and
 * restoring widget state in an INI file. The swap tests build two widgets that differ in the
 * compared settings, so a setting left behind shows up. The state tests pass a file name and a key
 * prefix to saveWidgetState() and must pass the same pair to restoreWidgetState() to reach the
 * same keys. They share one temporary directory, so each of them uses its own file name.
 */
#include "widgets/ExSpinBox.h"
#include "widgets/WidgetHelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QRadioButton>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtTest>

using namespace vexa;

// The application's main window is found by this exact class name.
class MainWindow : public QMainWindow
{
    Q_OBJECT
};

// QtTest runs the private slots as tests; a slot whose name ends in _data fills the table for the
// slot without that ending and is not a test itself.
class WidgetHelpersTest : public QObject
{
    Q_OBJECT

private slots:
    void swapSpinBoxesKeepsValues();
    void swapExSpinBoxes();
    void swapDoubleSpinBoxes();
    void swapComboBoxes();
    void swapLineEditsAndCheckBoxes();
    void swapDifferentClassesDoesNothing();
    void clearLayoutDeletesWidgets();
    void placeholderGetsRoom_data();
    void placeholderGetsRoom();
    void mainWindowByClassName();
    void stateRoundTrip();
    void stateKeysAndGroups();
    void restoreMissingKeyLeavesValues();
    void restoreComboWithoutText();
    void stateRejectsUnhandledAndNull();
    void saveToUnwritableFile();

private:
    // Gives a path inside the temporary directory without creating the file, so a test can start
    // from a file that does not exist yet.
    QString settingsFile(const QString &name) const { return m_dir.filePath(name); }
    // Lives as long as the test object and is shared by its tests; Qt removes the directory with
    // its contents when this member is destroyed.
    QTemporaryDir m_dir;
};

// The ranges 0..10 and 50..100 do not overlap, which makes the order inside the swap visible: a
// value set before its range would be clamped, so 70 put into a while it still ends at 10 would
// become 10.
void WidgetHelpersTest::swapSpinBoxesKeepsValues()
{
    QSpinBox a;
    a.setRange(0, 10);
    a.setValue(10);
    // One box has just a prefix and the other just a suffix, so the swap must also carry the empty
    // strings across.
    a.setPrefix("p");
    QSpinBox b;
    b.setRange(50, 100);
    b.setValue(70);
    b.setSuffix(" s");
    swapWidgetValues(&a, &b);
    QCOMPARE(a.minimum(), 50);
    QCOMPARE(a.maximum(), 100);
    QCOMPARE(a.value(), 70);
    QCOMPARE(a.suffix(), QString(" s"));
    QCOMPARE(a.prefix(), QString());
    QCOMPARE(b.minimum(), 0);
    QCOMPARE(b.maximum(), 10);
    QCOMPARE(b.value(), 10);
    QCOMPARE(b.prefix(), QString("p"));
}

// The leading-zero flag has to travel with range and value, because the displayed text depends on
// it.
void WidgetHelpersTest::swapExSpinBoxes()
{
    ExSpinBox a;
    a.setRange(0, 99999999);
    a.setValue(42);
    a.setLeadingZero(true);
    ExSpinBox b;
    b.setRange(0, 255);
    b.setValue(7);
    swapWidgetValues(&a, &b);
    QCOMPARE(a.value(), 7);
    QCOMPARE(a.maximum(), 255);
    QVERIFY(!a.leadingZero());
    QCOMPARE(b.value(), 42);
    QVERIFY(b.leadingZero());
    // The maximum 99999999 moved to b along with the flag. It has eight digits, so the two digits
    // of 42 are preceded by six zeros.
    QCOMPARE(b.text(), QString("00000042"));
}

// Precision must be taken over before range and value: with one decimal 150.125 would be rounded,
// and within the old range 0..1 it would be clamped to 1.
void WidgetHelpersTest::swapDoubleSpinBoxes()
{
    QDoubleSpinBox a;
    a.setDecimals(1);
    a.setRange(0, 1);
    a.setValue(0.5);
    QDoubleSpinBox b;
    b.setDecimals(3);
    b.setRange(100, 200);
    b.setValue(150.125);
    swapWidgetValues(&a, &b);
    QCOMPARE(a.decimals(), 3);
    QCOMPARE(a.value(), 150.125);
    QCOMPARE(b.decimals(), 1);
    QCOMPARE(b.maximum(), 1.0);
    QCOMPARE(b.value(), 0.5);
}

// The lists differ in length and in the type of their item data, integers against a string, so
// items have to move with their data and not just their texts.
void WidgetHelpersTest::swapComboBoxes()
{
    QComboBox a;
    a.addItem("one", 1);
    a.addItem("two", 2);
    a.setCurrentIndex(1);
    QComboBox b;
    b.addItem("x", "data-x");
    swapWidgetValues(&a, &b);
    QCOMPARE(a.count(), 1);
    QCOMPARE(a.itemData(0), QVariant("data-x"));
    QCOMPARE(a.currentIndex(), 0);
    QCOMPARE(b.count(), 2);
    QCOMPARE(b.itemData(1), QVariant(2));
    // b held one item before, so index 1 exists there only once the two items have arrived;
    // selecting first would lose the choice.
    QCOMPARE(b.currentText(), QString("two"));
}

// For check boxes both the caption and the check mark change places.
void WidgetHelpersTest::swapLineEditsAndCheckBoxes()
{
    QLineEdit editA("a");
    QLineEdit editB("b");
    swapWidgetValues(&editA, &editB);
    QCOMPARE(editA.text(), QString("b"));
    QCOMPARE(editB.text(), QString("a"));

    QCheckBox checkA("first");
    checkA.setChecked(true);
    QCheckBox checkB("second");
    swapWidgetValues(&checkA, &checkB);
    QCOMPARE(checkA.text(), QString("second"));
    QVERIFY(!checkA.isChecked());
    QCOMPARE(checkB.text(), QString("first"));
    QVERIFY(checkB.isChecked());
}

// Two widgets of different classes, or a null partner, must leave both sides as they were.
void WidgetHelpersTest::swapDifferentClassesDoesNothing()
{
    QComboBox combo;
    combo.addItem("item");
    QLineEdit edit("text");
    swapWidgetValues(&combo, &edit);
    swapWidgetValues(&edit, nullptr);
    QCOMPARE(combo.currentText(), QString("item"));
    QCOMPARE(edit.text(), QString("text"));
    // A subclass of a handled class is not handled.
    QLabel labelA("a");
    QLabel labelB("b");
    swapWidgetValues(&labelA, &labelB);
    QCOMPARE(labelA.text(), QString("a"));
}

// The checks follow directly, with no return to the event loop, so the widgets must already be
// gone when clearLayout() returns.
void WidgetHelpersTest::clearLayoutDeletesWidgets()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // QPointer turns null when its object is destroyed, which tells deletion apart from mere
    // removal from the layout.
    QPointer<QLabel> label = new QLabel("a");
    layout->addWidget(label);
    // Spacing is a layout item without a widget; the helper has to remove it too, or count() would
    // stay at 1.
    layout->addSpacing(10);
    layout->addWidget(new QLineEdit);
    clearLayout(layout);
    QCOMPARE(layout->count(), 0);
    QVERIFY(label.isNull());
    // Adding a widget to the layout made it a child of the window, so one that was taken out but
    // not deleted would still be found here.
    QVERIFY(window.findChildren<QLineEdit *>().isEmpty());
    clearLayout(nullptr);
}

// A plain QMainWindow is shown first to prove that being a visible main window is not enough.
void WidgetHelpersTest::mainWindowByClassName()
{
    QMainWindow plain;
    plain.show();
    QVERIFY(!vexa::mainWindow());
    // Q_OBJECT gives the local class a meta-object of its own; without it className() would still
    // answer QMainWindow and the search would fail.
    MainWindow window;
    window.show();
    QCOMPARE(vexa::mainWindow(), &window);
}

// Saves a value from one widget of each listed class, moves them all to other values, then
// restores. The middle step matters: without it a restore that did nothing would pass.
void WidgetHelpersTest::stateRoundTrip()
{
    const QString file = settingsFile("roundtrip.ini");
    QWidget window;
    window.setObjectName("Form");
    auto *combo = new QComboBox(&window);
    combo->setObjectName("combo");
    combo->addItems({"Водоснабжение", "Газ", "Тепло"});
    auto *edit = new QLineEdit(&window);
    edit->setObjectName("edit");
    auto *spin = new QSpinBox(&window);
    spin->setObjectName("spin");
    // The default maximum is 99, so 345 would be clamped before it was ever saved; the same goes
    // for 678 below.
    spin->setMaximum(1000);
    auto *exSpin = new ExSpinBox(&window);
    exSpin->setObjectName("exSpin");
    exSpin->setMaximum(1000);
    auto *doubleSpin = new QDoubleSpinBox(&window);
    doubleSpin->setObjectName("doubleSpin");
    auto *check = new QCheckBox(&window);
    check->setObjectName("check");
    auto *radio = new QRadioButton(&window);
    radio->setObjectName("radio");
    auto *dateTime = new QDateTimeEdit(&window);
    dateTime->setObjectName("dateTime");
    auto *date = new QDateEdit(&window);
    date->setObjectName("date");
    auto *action = new QAction(&window);
    action->setObjectName("action");
    // An action that is not checkable ignores setChecked(true), and there would be no state to
    // save.
    action->setCheckable(true);

    combo->setCurrentIndex(1);
    // Cyrillic letters, an equals sign and a semicolon test encoding and escaping, since the last
    // two have a meaning in INI files.
    edit->setText("строка = значение; x");
    spin->setValue(345);
    exSpin->setValue(678);
    doubleSpin->setValue(12.25);
    check->setChecked(true);
    radio->setChecked(true);
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    dateTime->setDateTime(when);
    date->setDate(QDate(2025, 12, 31));
    action->setChecked(true);

    // The list holds QObject pointers because QAction is not a widget.
    const QList<QObject *> objects = {combo, edit, spin, exSpin, doubleSpin, check, radio, dateTime, date, action};
    for (QObject *object : objects)
        QVERIFY2(saveWidgetState(object, file, "p_"), qPrintable(object->objectName()));

    combo->setCurrentIndex(0);
    edit->clear();
    spin->setValue(0);
    exSpin->setValue(0);
    doubleSpin->setValue(0);
    check->setChecked(false);
    // Qt allows this because the radio button has no sibling in its parent; the checked button of
    // an exclusive group cannot be unchecked this way.
    radio->setChecked(false);
    dateTime->setDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    date->setDate(QDate(2000, 1, 1));
    action->setChecked(false);

    for (QObject *object : objects)
        QVERIFY2(restoreWidgetState(object, file, "p_"), qPrintable(object->objectName()));
    QCOMPARE(combo->currentText(), QString("Газ"));
    QCOMPARE(edit->text(), QString("строка = значение; x"));
    QCOMPARE(spin->value(), 345);
    QCOMPARE(exSpin->value(), 678);
    QCOMPARE(doubleSpin->value(), 12.25);
    QVERIFY(check->isChecked());
    QVERIFY(radio->isChecked());
    QCOMPARE(dateTime->dateTime(), when);
    QCOMPARE(date->date(), QDate(2025, 12, 31));
    QVERIFY(action->isChecked());
}

// Pins down the key layout, so settings already stored stay readable: top window name as group,
// then prefix and object name. With prefix k the box named spin in Window becomes Window/kspin.
void WidgetHelpersTest::stateKeysAndGroups()
{
    const QString file = settingsFile("keys.ini");
    QWidget window;
    window.setObjectName("Window");
    // The panel has no name and does not appear in the key, so the group comes from the top window
    // and not from the direct parent. Declared after the window, it is destroyed first; the other
    // way round the window would delete an object on the stack.
    QWidget panel(&window);
    auto *spin = new ExSpinBox(&panel);
    spin->setObjectName("spin");
    spin->setValue(5);
    auto *check = new QCheckBox(&panel);
    check->setObjectName("check");
    // A widget without a parent is its own top window, yet its group is the fixed name TopParent
    // and not its own name.
    QLineEdit lonely;
    lonely.setObjectName("lonely");
    lonely.setText("alone");
    auto *toolBar = new QToolBar(&window);
    toolBar->setObjectName("tools");
    // Showing the window first means that the toolbar's hidden state comes from hide() and not
    // from a window that was never shown.
    window.show();
    toolBar->hide();

    QVERIFY(saveWidgetState(spin, file, "k"));
    QVERIFY(saveWidgetState(check, file, "k"));
    QVERIFY(saveWidgetState(&lonely, file, ""));
    QVERIFY(saveWidgetState(toolBar, file, ""));

    // Reads the file independently of the restore helper, so a mistake made alike in saving and
    // restoring would still be noticed.
    QSettings settings(file, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    QCOMPARE(settings.value("Window/kspin").toInt(), 5);
    QCOMPARE(settings.value("Window/kcheck").toBool(), false);
    QCOMPARE(settings.value("TopParent/lonely").toString(), QString("alone"));
    QCOMPARE(settings.value("Window/tools").toBool(), false);

    // Made visible again, so restoring has to hide it.
    toolBar->show();
    QVERIFY(restoreWidgetState(toolBar, file, ""));
    QVERIFY(toolBar->isHidden());
}

// Nothing was saved to this file. A key that is not there counts as success and must not turn into
// a default such as 0 or the first item, which is why neither widget starts at one.
void WidgetHelpersTest::restoreMissingKeyLeavesValues()
{
    const QString file = settingsFile("empty.ini");
    QWidget window;
    auto *combo = new QComboBox(&window);
    combo->setObjectName("combo");
    combo->addItems({"a", "b"});
    combo->setCurrentIndex(1);
    auto *spin = new QSpinBox(&window);
    spin->setObjectName("spin");
    spin->setValue(9);
    QVERIFY(restoreWidgetState(combo, file, "x"));
    QVERIFY(restoreWidgetState(spin, file, "x"));
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(spin->value(), 9);
}

// The stored choice is the text c. The second combo box has the same name and so reads the same
// key, but offers only a and C: the match is case-sensitive, the result is false and the selection
// stays.
void WidgetHelpersTest::restoreComboWithoutText()
{
    const QString file = settingsFile("combo.ini");
    QComboBox combo;
    combo.setObjectName("combo");
    combo.addItems({"a", "b", "c"});
    combo.setCurrentIndex(2);
    QVERIFY(saveWidgetState(&combo, file, ""));

    QComboBox other;
    other.setObjectName("combo");
    other.addItems({"a", "C"});
    other.setCurrentIndex(1);
    QVERIFY(!restoreWidgetState(&other, file, ""));
    QCOMPARE(other.currentIndex(), 1);

    // This name has no stored key either, but with no items to choose from the result is false,
    // unlike the filled combo box in the previous test.
    QComboBox empty;
    empty.setObjectName("missing");
    QVERIFY(!restoreWidgetState(&empty, file, ""));
}

// An unhandled class is turned down before anything is written, so not even an empty file may
// appear.
void WidgetHelpersTest::stateRejectsUnhandledAndNull()
{
    const QString file = settingsFile("unhandled.ini");
    QLabel label("text");
    label.setObjectName("label");
    QVERIFY(!saveWidgetState(&label, file, ""));
    QVERIFY(!restoreWidgetState(&label, file, ""));
    QVERIFY(!QFile::exists(file));
    QVERIFY(!saveWidgetState(nullptr, file, ""));
    QVERIFY(!restoreWidgetState(nullptr, file, ""));
}

// A directory stands in for the settings file. QSettings::setValue() reports no failure, so the
// false result must come from a check made before the helper returns.
void WidgetHelpersTest::saveToUnwritableFile()
{
    QLineEdit edit("x");
    edit.setObjectName("edit");
    QVERIFY(!saveWidgetState(&edit, m_dir.path(), "")); // a folder
}

// The second row takes 4 + 2 = 6 pixels from each side through the style sheet, the third 7
// through text margins; neither may cut the placeholder.
void WidgetHelpersTest::placeholderGetsRoom_data()
{
    QTest::addColumn<QString>("styleSheet");
    QTest::addColumn<int>("textMargin");
    QTest::newRow("plain") << QString() << 0;
    QTest::newRow("padded") << QStringLiteral("QLineEdit { padding: 4px; border: 2px solid #4a525d; }") << 0;
    QTest::newRow("text margins") << QString() << 7;
}

// A line edit at its minimum width shows its placeholder whole, however its style sheet
// pads it; a minimum already larger stays.
void WidgetHelpersTest::placeholderGetsRoom()
{
    QFETCH(QString, styleSheet);
    QFETCH(int, textMargin);
    const QMargins textMargins(textMargin, 0, textMargin, 0);
    QWidget window;
    window.setStyleSheet(styleSheet);
    auto *edit = new QLineEdit(&window);
    edit->setTextMargins(textMargins);
    edit->setPlaceholderText(QStringLiteral("введите трехбуквенный ManId"));
    // Style sheet, margins and placeholder are set before this call, since the needed width
    // depends on all three.
    vexa::fitPlaceholder(edit);
    // The style computes the contents rectangle from the widget's current size, so the edit must
    // have its minimum width before initFrom() copies that size.
    edit->resize(edit->minimumWidth(), edit->sizeHint().height());
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    // QLineEdit keeps 2 pixels on either side of its text.
    const int room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width()
                     - textMargins.left() - textMargins.right() - 4;
    // The room is the contents width less both text margins and 4 pixels; in the row with margins
    // that is 14 + 4 = 18 pixels less.
    QVERIFY2(edit->fontMetrics().horizontalAdvance(edit->placeholderText()) <= room, qPrintable(QString::number(room)));
    // The upper bound keeps the helper from passing with a needlessly large width.
    QVERIFY(edit->minimumWidth() < 2 * edit->fontMetrics().horizontalAdvance(edit->placeholderText()));

    edit->setMinimumWidth(1000);
    vexa::fitPlaceholder(edit);
    QCOMPARE(edit->minimumWidth(), 1000);
    vexa::fitPlaceholder(nullptr);
}

// Creates a QApplication, which widgets need.
QTEST_MAIN(WidgetHelpersTest)
#include "WidgetHelpersTest.moc"
