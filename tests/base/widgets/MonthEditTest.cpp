/*
 * Drives a month-and-year date edit through its keyboard input and compares the date it holds with
 * the text it shows, in Russian, where a month standing alone is nominative and a month after a
 * day is genitive. A new widget is built before each data row and destroyed after it, so no row
 * sees another's date or format. Input is sent to the edit as key events, while selection and
 * cursor are set on its inner line edit. Most checks press Return first, so that the typed text is
 * taken over before the date is read.
 */
#include "widgets/MonthEdit.h"

#include <QLineEdit>
#include <QtTest>

using vexa::MonthEdit;

namespace {

const QString kMonthFormat = QStringLiteral("MMMM yyyy");

// The pickers' locale: the programs make it the default; here the machine's is C.
QLocale russian()
{
    return QLocale(QLocale::Russian, QLocale::Russia);
}

// What the keyboard sends, the characters as the events' text (QTest::keyClicks knows
// Latin letters only): all at once, as an input method or a paste does, or key by key.
void typeAtOnce(QWidget* widget, const QString& text)
{
    // The key code is 0, so the letters reach the widget only through the event's text. sendEvent
    // delivers before it returns, so callers can check the result at once.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
}

void typeKeys(QWidget* widget, const QString& text)
{
    // One event per letter makes the edit accept every unfinished stage: "март" passes through
    // "м", "ма" and "мар" first.
    for (const QChar character : text)
        typeAtOnce(widget, QString(character));
}

} // namespace

class MonthEditTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void shownInNominative_data();
    void shownInNominative();
    void typedText_data();
    void typedText();
    void typedMonthSection_data();
    void typedMonthSection();
    void invalidTextRefused_data();
    void invalidTextRefused();
    void stepping_data();
    void stepping();
    void otherFormatsAsQDateEdit_data();
    void otherFormatsAsQDateEdit();
    void className();

private:
    QLineEdit* field() const;

    // Rebuilt by init() and released by cleanup(), which Qt Test calls around each data row; valid
    // only between the two.
    std::unique_ptr<MonthEdit> edit;
};

void MonthEditTest::init()
{
    edit.reset(new MonthEdit);
    edit->setLocale(russian());
    edit->setDisplayFormat(kMonthFormat);
    // Several tests count on this date: the typed month section keeps its year 2026, and the other
    // formats first show it as "1 декабря 2026", "01.12.2026" or "дек. 2026".
    edit->setDate(QDate(2026, 12, 1));
    edit->show();
    // Keys and selection are used next, so the window has to be on screen first; a failure here
    // skips the test body.
    QVERIFY(QTest::qWaitForWindowExposed(edit.get()));
    edit->setFocus();
}

void MonthEditTest::cleanup()
{
    edit.reset();
}

QLineEdit* MonthEditTest::field() const
{
    // The date edit keeps its text in a child QLineEdit. Selection and cursor position are reached
    // through it, as the date edit does not offer them.
    return edit->findChild<QLineEdit*>();
}

void MonthEditTest::shownInNominative_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("text");
    // Nominative names in calendar order, so month 1 is at index 0. The same bytes name the data
    // row and, decoded from UTF-8, give the expected text.
    const char* const texts[] = {"январь 2026",   "февраль 2026", "март 2026",   "апрель 2026",
                                 "май 2026",      "июнь 2026",    "июль 2026",   "август 2026",
                                 "сентябрь 2026", "октябрь 2026", "ноябрь 2026", "декабрь 2026"};
    for (int month = 1; month <= 12; ++month)
        QTest::newRow(texts[month - 1]) << month << QString::fromUtf8(texts[month - 1]);
}

void MonthEditTest::shownInNominative()
{
    QFETCH(int, month);
    QFETCH(QString, text);
    // The day is 15 and not 1, to show that it has no part in the text.
    edit->setDate(QDate(2026, month, 15));
    QCOMPARE(edit->text(), text);
    // The edit's own text and the text in its inner field must agree, as the user sees the second
    // and programs read the first.
    QCOMPARE(field()->text(), text);
}

void MonthEditTest::typedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("shown");
    QTest::newRow("декабрь 2026") << QStringLiteral("декабрь 2026") << QDate(2026, 12, 1)
                                  << QStringLiteral("декабрь 2026");
    QTest::newRow("март 2025") << QStringLiteral("март 2025") << QDate(2025, 3, 1) << QStringLiteral("март 2025");
    QTest::newRow("май 2023") << QStringLiteral("май 2023") << QDate(2023, 5, 1) << QStringLiteral("май 2023");
    QTest::newRow("август 2024") << QStringLiteral("август 2024") << QDate(2024, 8, 1) << QStringLiteral("август 2024");
    // Case is ignored on input, and the shown text goes back to the small letter.
    QTest::newRow("capital letter") << QStringLiteral("Сентябрь 2027") << QDate(2027, 9, 1)
                                    << QStringLiteral("сентябрь 2027");
    // "марта" is taken as March too, and then shown as "март".
    QTest::newRow("genitive") << QStringLiteral("марта 2025") << QDate(2025, 3, 1) << QStringLiteral("март 2025");
}

void MonthEditTest::typedText()
{
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    QFETCH(QString, shown);
    // A date that no row expects, so input that was ignored cannot pass. Its day is 1, as in the
    // expected dates.
    edit->setDate(QDate(2020, 1, 1));
    // With everything selected the typed text replaces the whole field instead of being inserted
    // into it.
    field()->selectAll();
    typeAtOnce(edit.get(), typed);
    QTest::keyClick(edit.get(), Qt::Key_Return);
    QCOMPARE(edit->date(), date);
    QCOMPARE(edit->text(), shown);
}

void MonthEditTest::typedMonthSection_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("shown");
    QTest::newRow("март") << QStringLiteral("март") << 3 << QStringLiteral("март 2026");
    QTest::newRow("август") << QStringLiteral("август") << 8 << QStringLiteral("август 2026");
    QTest::newRow("июнь") << QStringLiteral("июнь") << 6 << QStringLiteral("июнь 2026");
    QTest::newRow("genitive") << QStringLiteral("февраля") << 2 << QStringLiteral("февраль 2026");
}

// The user selects the month of the field and types another one over it, key by key.
void MonthEditTest::typedMonthSection()
{
    QFETCH(QString, typed);
    QFETCH(int, month);
    QFETCH(QString, shown);
    // The selection runs from 0 up to the space: for "декабрь 2026" that is 7 letters, which
    // leaves " 2026" untouched.
    field()->setSelection(0, edit->text().indexOf(QLatin1Char(' ')));
    typeKeys(edit.get(), typed);
    // Checked before Return: the nominative must already be there after the last letter, so
    // "февраля" reads "февраль 2026" while the field is still being edited.
    QCOMPARE(field()->text(), shown);
    QTest::keyClick(edit.get(), Qt::Key_Return);
    QCOMPARE(edit->date(), QDate(2026, month, 1));
    QCOMPARE(edit->text(), shown);
}

void MonthEditTest::invalidTextRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("no month") << QStringLiteral("фуу 2026");
    QTest::newRow("letter after the name") << QStringLiteral("декабрьх 2026");
    // The format asks for a name, so a number is refused even though 12 is a valid month.
    QTest::newRow("month number") << QStringLiteral("12 2026");
    QTest::newRow("Latin name") << QStringLiteral("December 2026");
}

void MonthEditTest::invalidTextRefused()
{
    QFETCH(QString, typed);
    // validate() takes both arguments by reference and may change them, so it gets a copy of the
    // text and a cursor position at its end.
    QString text = typed;
    int position = text.size();
    QCOMPARE(edit->validate(text, position), QValidator::Invalid);

    // The typed rows all say 2026 and none says July, so a part of the text taken over by mistake
    // would show in the date or the text.
    edit->setDate(QDate(2021, 7, 1));
    field()->selectAll();
    typeAtOnce(edit.get(), typed);
    QTest::keyClick(edit.get(), Qt::Key_Return);
    QCOMPARE(edit->date(), QDate(2021, 7, 1));
    QCOMPARE(edit->text(), QStringLiteral("июль 2021"));
}

void MonthEditTest::stepping_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<bool>("onYear");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("shown");
    QTest::newRow("month down") << QDate(2026, 5, 1) << false << int(Qt::Key_Down) << QStringLiteral("апрель 2026");
    QTest::newRow("month up") << QDate(2026, 2, 1) << false << int(Qt::Key_Up) << QStringLiteral("март 2026");
    // "март" is one letter shorter than "марта": the year is still found where it is shown.
    QTest::newRow("year of a short name")
        << QDate(2026, 3, 1) << true << int(Qt::Key_Up) << QStringLiteral("март 2027");
    QTest::newRow("year down") << QDate(2026, 8, 1) << true << int(Qt::Key_Down) << QStringLiteral("август 2025");
}

void MonthEditTest::stepping()
{
    QFETCH(QDate, from);
    QFETCH(bool, onYear);
    QFETCH(int, key);
    QFETCH(QString, shown);
    edit->setDate(from);
    // The cursor chooses what the arrow key steps. Position 1 is inside the month name; size() - 1
    // is before the last digit of the year, 8 in the nine characters of "март 2026".
    field()->setCursorPosition(onYear ? edit->text().size() - 1 : 1);
    QTest::keyClick(edit.get(), Qt::Key(key));
    QCOMPARE(edit->text(), shown);
    // The stepped part is left selected: for "март 2027" piece 0 is "март" and piece 1 is "2027".
    // This fails if the selection is placed by the longer genitive name.
    QCOMPARE(field()->selectedText(), shown.section(QLatin1Char(' '), onYear ? 1 : 0, onYear ? 1 : 0));
}

void MonthEditTest::otherFormatsAsQDateEdit_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");
    // Both the input and the text expected after Return, so each row is spelled just as its format
    // writes the date.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("asMonth");
    QTest::newRow("day and month") << QStringLiteral("d MMMM yyyy") << QStringLiteral("1 декабря 2026")
                                   << QStringLiteral("8 марта 2025") << QDate(2025, 3, 8)
                                   << QStringLiteral("март 2025");
    QTest::newRow("numbers") << QStringLiteral("dd.MM.yyyy") << QStringLiteral("01.12.2026")
                             << QStringLiteral("24.07.2021") << QDate(2021, 7, 24) << QStringLiteral("июль 2021");
    // The typed text has no day, and the date comes out on the 1st, the day that init() set.
    QTest::newRow("short name") << QStringLiteral("MMM yyyy") << QStringLiteral("дек. 2026")
                                << QStringLiteral("мая 2025") << QDate(2025, 5, 1) << QStringLiteral("май 2025");
}

// A format that is not a month on its own, also after a month one (the report sheets
// switch between them).
void MonthEditTest::otherFormatsAsQDateEdit()
{
    QFETCH(QString, format);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    QFETCH(QString, asMonth);
    edit->setDisplayFormat(format);
    QCOMPARE(edit->text(), shown);
    field()->selectAll();
    typeAtOnce(edit.get(), typed);
    QTest::keyClick(edit.get(), Qt::Key_Return);
    QCOMPARE(edit->date(), date);
    QCOMPARE(edit->text(), typed);
    // Going back to the month format must keep the date and change the text alone: 8 March 2025
    // turns from "8 марта 2025" into "март 2025".
    edit->setDisplayFormat(kMonthFormat);
    QCOMPARE(edit->text(), asMonth);
}

// Designer forms promote their date edits to it by this name.
void MonthEditTest::className()
{
    // The class name comes from the meta-object, so it holds the namespace only if the class has
    // its own Q_OBJECT; without that the name would be that of the base class.
    QCOMPARE(QByteArray(edit->metaObject()->className()), QByteArray("vexa::MonthEdit"));
    QVERIFY(qobject_cast<QDateEdit*>(edit.get()));
}

QTEST_MAIN(MonthEditTest)
#include "MonthEditTest.moc"
