/*
 * Table-driven checks of two list line parsers and of the rule that matches an object name by its
 * ending. A _data slot fills the rows, and Qt Test runs the slot of the same name once for each of
 * them, fetching the columns by name. The functions take plain strings, so the slots share no
 * state and can run in any order.
 */
#include "frame/AbonentListLine.h"
#include "frame/AccountListLine.h"

#include <QTest>

using talvix::AbonentListLine;
using talvix::AccountListLine;

class ListFileLinesTest : public QObject
{
    Q_OBJECT

private slots:
    void abonentLines_data();
    void abonentLines();
    void accountLines_data();
    void accountLines();
    void objectRule_data();
    void objectRule();
};

void ListFileLinesTest::abonentLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QStringList>("fields"); // name, login, password

    QTest::newRow("three fields") << "Иванов И.И.;ivanov;Ab3cd9" << true
                                  << QStringList{"Иванов И.И.", "ivanov", "Ab3cd9"};
    QTest::newRow("fields trimmed") << "  Петров П.П. ;  petrov ; x1y2z3  " << true
                                    << QStringList{"Петров П.П.", "petrov", "x1y2z3"};
    QTest::newRow("name only") << "ООО «Ромашка»" << true << QStringList{"ООО «Ромашка»", "", ""};
    QTest::newRow("empty login keeps its place") << "Сидоров;;pa55wd" << true << QStringList{"Сидоров", "", "pa55wd"};
    QTest::newRow("further fields ignored")
        << "Кузнецов;kuz;q1w2e3;лишнее;ещё" << true << QStringList{"Кузнецов", "kuz", "q1w2e3"};
    // An unreadable line still fills the record: ";login;pass" returns false, yet login and
    // password are expected in their places.
    QTest::newRow("empty first field") << ";login;pass" << false << QStringList{"", "login", "pass"};
    QTest::newRow("first field of spaces") << "   ;login" << false << QStringList{"", "login", ""};
    QTest::newRow("blank line") << "   " << false << QStringList{"", "", ""};
    QTest::newRow("tab is no separator") << "Орлов\torlov\tpass" << true << QStringList{"Орлов\torlov\tpass", "", ""};
    QTest::newRow("bar is no separator") << "Орлов|orlov" << true << QStringList{"Орлов|orlov", "", ""};
}

void ListFileLinesTest::abonentLines()
{
    QFETCH(QString, line);
    QFETCH(bool, readable);
    QFETCH(QStringList, fields);

    AbonentListLine record;
    QCOMPARE(talvix::parseAbonentListLine(line, &record), readable);
    // The outer parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    QCOMPARE((QStringList{record.name, record.login, record.password}), fields);
}

void ListFileLinesTest::accountLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("parts"); // object, number, resource

    QTest::newRow("spaces") << "12 100200300 ХВ" << QStringList{"12", "100200300", "хв"};
    // Object and resource come back in lower case, so "Кв.12" is expected as "кв.12".
    QTest::newRow("runs of spaces") << "  Кв.12    100200300   ГВ  " << QStringList{"кв.12", "100200300", "гв"};
    QTest::newRow("semicolons") << "12;100200300;Тепло" << QStringList{"12", "100200300", "тепло"};
    // Unlike in the subscriber lines, an empty part does not hold a place here: the number is
    // still the second part left after the gaps are dropped.
    QTest::newRow("empty parts dropped") << "12;;100200300;;CWM" << QStringList{"12", "100200300", "cwm"};
    QTest::newRow("without resource") << "5 4711" << QStringList{"5", "4711", ""};
    QTest::newRow("further parts ignored") << "5 4711 gas лишнее" << QStringList{"5", "4711", "gas"};
    // A single part is taken as the number, not as the object, although the object comes first in
    // longer lines.
    QTest::newRow("number only") << "100200300" << QStringList{"", "100200300", ""};
    // Splitting at the semicolon would leave only one part, so the line stays whole and the number
    // keeps its semicolon.
    QTest::newRow("one part before a semicolon") << "100200300;" << QStringList{"", "100200300;", ""};
    QTest::newRow("tab does not separate") << "12\t100200300" << QStringList{"", "12\t100200300", ""};
    // Spaces already give two parts, so the semicolons remain as ordinary characters inside "12;a"
    // and "34;b".
    QTest::newRow("spaces win over semicolons") << "12;a 34;b" << QStringList{"12;a", "34;b", ""};
}

void ListFileLinesTest::accountLines()
{
    QFETCH(QString, line);
    QFETCH(QStringList, parts);

    const AccountListLine record = talvix::parseAccountListLine(line);
    QCOMPARE((QStringList{record.object, record.number, record.resource}), parts);
}

void ListFileLinesTest::objectRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("matches");

    QTest::newRow("after a space") << "кв. 2"
                                   << "2" << true;
    QTest::newRow("after a point") << "кв.2"
                                   << "2" << true;
    // The name does end in "2", but the digit before it means that the match would begin in the
    // middle of the number 12.
    QTest::newRow("digit before") << "кв. 12"
                                  << "2" << false;
    QTest::newRow("longer number") << "кв. 112"
                                   << "12" << false;
    QTest::newRow("whole name") << "12"
                                << "12" << true;
    QTest::newRow("letter case") << "Помещение А"
                                 << "а" << true;
    // Only a digit before the ending blocks the match here; a letter directly before it does not.
    QTest::newRow("letter before") << "Кв12"
                                   << "12" << true;
    QTest::newRow("other ending") << "кв. 13"
                                  << "12" << false;
    // Every string ends with the empty string, so this case needs its own refusal, or an absent
    // object would match any name.
    QTest::newRow("empty ending") << "кв. 1"
                                  << "" << false;
}

void ListFileLinesTest::objectRule()
{
    QFETCH(QString, name);
    QFETCH(QString, ending);
    QFETCH(bool, matches);

    QCOMPARE(talvix::objectNameMatches(name, ending), matches);
}

QTEST_GUILESS_MAIN(ListFileLinesTest)
#include "ListFileLinesTest.moc"
