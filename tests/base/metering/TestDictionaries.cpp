/*
 * Checks the code-to-text dictionaries of talvix and the functions that turn texts back into
 * codes. Most naming functions share one data table: a row carries a function's name, a code and
 * the expected text, and names() finds the function through nameFunctions(). Other slots walk
 * whole code ranges to prove that tables have no gaps, that device predicates agree with the type
 * numbers and that no unexpected user role is accepted. Captions and fallback texts are compared
 * exactly, because list fillers use the fallback to find the end of a table.
 */
#include "metering/Dictionaries.h"
#include "metering/Identifiers.h"

#include <QtTest>

#include <functional>

namespace {

using NameFunction = std::function<QString(int)>;

// The naming functions under test, by name, so that one data table covers them all.
const QMap<QString, NameFunction> &nameFunctions()
{
    // Built once, on first use. Each lambda narrows the int to the type its function takes, so a
    // row may hold a code wider than that; functions taking an int receive negative codes
    // unchanged. A new naming function needs an entry here before rows can refer to it.
    static const QMap<QString, NameFunction> functions = {
        {"deviceType", [](int c) { return talvix::mbusDeviceTypeName(quint8(c)); }},
        {"shortCode", [](int c) { return talvix::resourceShortCode(quint8(c)); }},
        {"resource", [](int c) { return talvix::resourceName(quint16(c)); }},
        {"dataFormat", [](int c) { return talvix::dataFormatName(unsigned(c)); }},
        {"deviceRole", [](int c) { return talvix::deviceRoleName(quint8(c)); }},
        {"deviceState", [](int c) { return talvix::deviceStateName(quint16(c)); }},
        {"objectType", [](int c) { return talvix::objectTypeName(quint16(c)); }},
        {"concentratorType", [](int c) { return talvix::concentratorTypeName(quint8(c)); }},
        {"concentratorEvent", [](int c) { return talvix::concentratorEventName(quint8(c)); }},
        {"title", [](int c) { return talvix::valueTitleName(quint16(c)); }},
        {"unit", [](int c) { return talvix::unitName(quint16(c)); }},
        {"duration", [](int c) { return talvix::durationUnitName(c); }},
        {"period", [](int c) { return talvix::periodUnitName(c); }},
        {"command", [](int c) { return talvix::deviceCommandName(quint8(c)); }},
        {"commandState", [](int c) { return talvix::deviceCommandStateName(quint8(c)); }},
        {"commandResult", [](int c) { return talvix::deviceCommandResultName(quint8(c)); }},
        {"commandOption", [](int c) { return talvix::deviceCommandOptionName(c); }},
        {"resultType", [](int c) { return talvix::resultTypeName(c); }},
        {"resultKeyword", [](int c) { return talvix::resultTypeKeyword(c); }},
        {"userRole", [](int c) { return talvix::userRoleName(quint16(c)); }},
        {"userState", [](int c) { return talvix::userStateName(quint8(c)); }},
        {"manufacturer", [](int c) { return talvix::manufacturerCodeText(quint16(c)); }},
    };
    return functions;
}

} // namespace

class TestDictionaries : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void listEndsAtFallback_data();
    void listEndsAtFallback();
    void deviceTypeFilterHasEveryNamedType();
    void unitTextsAreExactCharacters();
    void devicePredicates();
    void deviceTypeFromShortCode_data();
    void deviceTypeFromShortCode();
    void resourceCodeFromText_data();
    void resourceCodeFromText();
    void resourceNamesReadBack();
    void durationUnitId();
    void knownUserRoles();
};

void TestDictionaries::names_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    // The row name is made of function and code, such as "deviceType 5", so a failure points to
    // its entry.
    const auto row = [](const char *function, int code, const QString &text) {
        QTest::addRow("%s %d", function, code) << QString::fromLatin1(function) << code << text;
    };
    row("deviceType", 0, "Другие");
    row("deviceType", 5, "Steam");
    row("deviceType", 8, "Heat Cost Allocator");
    row("deviceType", 15, "Неизвестно");
    row("deviceType", 25, "Счетчик импульсов");
    row("deviceType", 49, "Концентратор");
    row("deviceType", 55, "Преобразователь интерфейсов");
    row("deviceType", 56, "Неизвестно");
    row("deviceType", 255, "Неизвестно");
    row("deviceType", 0x102, "Электричество (счетчик)"); // only the low byte counts
    row("shortCode", 2, "EM");
    row("shortCode", 22, "CWM");
    // A type without a short code gives its number in decimal, even though type 25 has a full
    // name.
    row("shortCode", 25, "25");
    row("resource", 0, "Нет");
    row("resource", 1, "0x0001 - Неизвестно");
    row("resource", 7, "Составное устройство");
    // The fallback shows the code in upper-case hex, padded to the width of its type: 300 becomes
    // 0x012C with four digits, while one-byte codes get two, as in 0x03.
    row("resource", 300, "0x012C - Неизвестно");
    row("dataFormat", 0, "Неизвестный формат");
    row("dataFormat", 9, "ДМОК - LoRa");
    row("dataFormat", 10, "Неизвестный формат");
    // Named formats need not be contiguous: 10 falls back, yet 100 has a name.
    row("dataFormat", 100, "Карат - Тепловычислитель");
    row("deviceRole", 2, "Устройство, подключенное к концентратору или СИ");
    row("deviceRole", 3, "0x03 - Неизвестно");
    row("deviceState", 1, "Недействующее устройство");
    row("deviceState", 2, "0x0002 - Неизвестно");
    row("objectType", 8, "Общедомовые");
    row("objectType", 9, "0x0009 - Неизвестно");
    row("concentratorType", 3, "Zorvan_D.E");
    row("concentratorType", 4, "0x04 - Неизвестно");
    row("concentratorEvent", 8, "RESTART_IrDA");
    row("concentratorEvent", 9, "0x09 - Неизвестно");
    row("title", 0, QString());
    row("title", 1, "Энергия");
    // Code 48 has a text of its own saying that the value is unknown. It is not the empty
    // fallback, so a walk over the titles goes on to 63.
    row("title", 48, "Неизвестное значение VIB");
    row("title", 63, "Серийный номер");
    row("title", 64, QString());
    row("unit", 0, QString());
    row("unit", 2, "кВт⋅час");
    row("unit", 84, "мБТЕ/сек");
    row("unit", 85, QString());
    row("duration", -1, QString());
    row("duration", 0, "second(s)");
    row("duration", 3, "day(s)");
    row("duration", 4, QString());
    row("period", 0, "hour(s)");
    row("period", 3, "year(s)");
    row("period", 4, QString());
    row("command", 0, "Нет");
    row("command", 4, "Запрос показаний прибора");
    // Commands, their states, results and options fall back to the bare hex number, with no word
    // after it.
    row("command", 5, "0x05");
    row("commandState", 3, "Ошибка выполнения");
    row("commandState", 4, "0x04");
    row("commandResult", 0, "Ошибок нет");
    row("commandResult", 1, "Ошибка выполнения");
    row("commandResult", 2, "0x02");
    row("commandOption", 1, "Не удалять после выполнения");
    row("commandOption", 2, "0x00000002");
    // The option is passed on as an int, so -1 shows up as all eight hex digits set.
    row("commandOption", -1, "0xFFFFFFFF");
    row("resultType", 3, "Ошибка при выполнении");
    row("resultType", 4, QString());
    row("resultKeyword", 2, "TABLE");
    row("resultKeyword", -1, QString());
    row("userRole", 1, "root");
    row("userRole", 5, "0x0005 - Неизвестный");
    row("userRole", 131, "Пользователь (организация)");
    row("userRole", 132, "0x0084 - Неизвестный");
    row("userState", 2, "Учетная запись выключена");
    row("userState", 3, "0x03 - Неизвестный");
    // The code packs three letters into five bits each, counted from 64. 0x0443 splits into 1, 2
    // and 3, which gives A, B and C.
    row("manufacturer", 0x0443, "ABC");
    row("manufacturer", 0x6B5A, "ZZZ");
    row("manufacturer", 0, "@@@");
    // The top bit plays no part: the three groups of 0xFFFF are 31 each, and 64 + 31 = 95 is the
    // underscore. Likewise code 0 gives three characters of value 64, the at sign.
    row("manufacturer", 0xFFFF, "___");
}

void TestDictionaries::names()
{
    QFETCH(QString, function);
    QFETCH(int, code);
    QFETCH(QString, text);
    // A function name missing from the map would yield an empty std::function, and calling that
    // throws, so names in the rows must match the keys exactly.
    QCOMPARE(nameFunctions().value(function)(code), text);
}

// The list fillers walk each table from its first code and stop at the fallback,
// so every table must run without a gap up to its last named code.
void TestDictionaries::listEndsAtFallback_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("end");

    QTest::newRow("device states") << "deviceState" << 0 << 2;
    QTest::newRow("object types") << "objectType" << 0 << 9;
    // The end is the first code without a name, so titles 1 to 63 give 64. Titles and units start
    // at 1 because their code 0 is empty and would stop the walk at once.
    QTest::newRow("value titles") << "title" << 1 << 64;
    QTest::newRow("units") << "unit" << 1 << 85;
    // Command 0 does have a name, "Нет", but this walk begins with the first real command.
    QTest::newRow("commands") << "command" << 1 << 5;
}

void TestDictionaries::listEndsAtFallback()
{
    QFETCH(QString, function);
    QFETCH(int, first);
    QFETCH(int, end);
    const NameFunction name = nameFunctions().value(function);
    // Two kinds of fallback end a list: an empty text, and one beginning with 0x, with or without
    // words after it. A real caption must therefore never start that way.
    const auto isEnd = [](const QString &text) {
        return text.isEmpty() || text.left(2).toLower() == QLatin1String("0x");
    };
    int code = first;
    // The loop has no limit of its own and relies on the table reaching its fallback. A gap stops
    // it early, and the comparison below then shows the code where it happened.
    while (!isEnd(name(code)))
        ++code;
    QCOMPARE(code, end);
}

void TestDictionaries::deviceTypeFilterHasEveryNamedType()
{
    QList<int> named;
    // The walk stops at 254, leaving out 255, which deviceTypeFromShortCode returns for texts it
    // cannot read.
    for (int type = 0; type <= 254; ++type) {
        // Device types have no hex fallback, so an unnamed one is recognised by this exact word.
        // Changing the word in the dictionary would make all the gaps count as named.
        if (talvix::mbusDeviceTypeName(quint8(type)) != QStringLiteral("Неизвестно"))
            named << type;
    }
    const QList<int> expected = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                 21, 22, 23, 24, 25, 26, 32, 33, 34, 37, 38, 49, 54, 55};
    QCOMPARE(named, expected);
}

void TestDictionaries::unitTextsAreExactCharacters()
{
    // Code points are spelled out because lookalikes cannot be told apart on screen: the dot is
    // U+22C5, the letters of the metre are Cyrillic, and so is the C after the degree sign, while
    // the F is Latin.
    QCOMPARE(talvix::unitName(1), QString::fromUtf16(u"\u0412\u0442\u22C5\u0447\u0430\u0441"));
    QCOMPARE(talvix::unitName(10), QString::fromUtf16(u"\u043C\u00B3"));
    QCOMPARE(talvix::unitName(33), QString::fromUtf16(u"\u043A\u0433/\u0441\u043C\u00B2"));
    QCOMPARE(talvix::unitName(29), QString::fromUtf16(u"\u00B0\u0421"));
    // Codes 29 and 30 deliberately share one text, so a unit name cannot be mapped back to a
    // single code.
    QCOMPARE(talvix::unitName(30), talvix::unitName(29));
    QCOMPARE(talvix::unitName(31), QString::fromUtf16(u"\u00B0F"));
}

void TestDictionaries::devicePredicates()
{
    // The counter is an int because a quint8 would wrap from 255 to 0 and never end the loop.
    // Testing each value also proves that a predicate accepts no extra type.
    for (int type = 0; type < 256; ++type) {
        const quint8 t = quint8(type);
        QCOMPARE(talvix::isWaterDevice(t), type == 6 || type == 7 || type == 21 || type == 22);
        QCOMPARE(talvix::isGasDevice(t), type == 3);
        QCOMPARE(talvix::isElectricityDevice(t), type == 2);
        QCOMPARE(talvix::isHeatDevice(t), type == 4 || type == 12);
        QCOMPARE(talvix::isCompositeDevice(t), type == 26);
    }
}

void TestDictionaries::deviceTypeFromShortCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");

    QTest::newRow("EM") << "EM" << 2;
    QTest::newRow("CWM") << "CWM" << 22;
    QTest::newRow("HM") << "HM" << 4;
    QTest::newRow("WWM") << "WWM" << 6;
    QTest::newRow("WM") << "WM" << 7;
    QTest::newRow("GM") << "GM" << 3;
    // Short codes must be in upper case. Anything else is tried as a number, decimal or with 0x,
    // and a text that is neither gives 255.
    QTest::newRow("lower case") << "em" << 255;
    QTest::newRow("decimal") << "7" << 7;
    QTest::newRow("hex") << "0x16" << 22;
    QTest::newRow("text") << "abc" << 255;
    QTest::newRow("empty") << "" << 255;
}

void TestDictionaries::deviceTypeFromShortCode()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    QCOMPARE(talvix::deviceTypeFromShortCode(text), type);
}

void TestDictionaries::resourceCodeFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");

    QTest::newRow("EM") << "em" << 4;
    // Abbreviations ignore case but must match the whole text, so one leading blank is enough to
    // miss.
    QTest::newRow("EM with blank") << " EM" << 0;
    // Words, unlike abbreviations, are searched for inside the text and in any case.
    QTest::newRow("electricity ru") << "Счетчик ЭЛЕКТРОэнергии" << 4;
    QTest::newRow("electricity en") << "Electricity" << 4;
    // As a resource, WM means cold water, code 2, the same as CWM. As a device type the two
    // differ: 7 and 22.
    QTest::newRow("WM means cold water") << "wm" << 2;
    QTest::newRow("CWM") << "CWM" << 2;
    QTest::newRow("cold") << "Холодная вода" << 2;
    QTest::newRow("ХВ") << "ХВ" << 2;
    QTest::newRow("ХВС is no abbreviation") << "ХВС" << 0;
    QTest::newRow("HM") << "hm" << 6;
    QTest::newRow("heat") << "Теплосчетчик" << 6;
    QTest::newRow("WWM") << "WWM" << 3;
    QTest::newRow("hot") << "Горячая вода" << 3;
    QTest::newRow("ГВ") << "гв" << 3;
    QTest::newRow("GM") << "GM" << 5;
    QTest::newRow("gas") << "Газ" << 5;
    // The order of the checks decides when several words occur: electricity is tested before gas,
    // although gas comes first in the text.
    QTest::newRow("electricity before gas") << "газ и электричество" << 4;
    // Water alone is not enough; the text must say whether it is cold or hot.
    QTest::newRow("nothing") << "вода" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestDictionaries::resourceCodeFromText()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    QCOMPARE(talvix::resourceCodeFromText(text), code);
}

void TestDictionaries::resourceNamesReadBack()
{
    // Codes 2 to 6 must survive the round trip through their own names, so rewording a resource
    // name may also call for a change in the text search.
    for (quint16 code = 2; code <= 6; ++code)
        QCOMPARE(talvix::resourceCodeFromText(talvix::resourceName(code)), int(code));
}

void TestDictionaries::durationUnitId()
{
    // Durations 0 to 3 map to the unit codes 15 to 18, that is 15 plus the duration.
    QCOMPARE(talvix::durationUnitId(0), quint16(15));
    QCOMPARE(talvix::durationUnitId(1), quint16(16));
    QCOMPARE(talvix::durationUnitId(2), quint16(17));
    QCOMPARE(talvix::durationUnitId(3), quint16(18));
    // A duration beyond the last one is treated as days and gives 18 too.
    QCOMPARE(talvix::durationUnitId(7), quint16(18));
    // This ties the two tables together: if the units were renumbered, code 16 would no longer be
    // minutes.
    QCOMPARE(talvix::unitName(talvix::durationUnitId(1)), QStringLiteral("мин"));
}

void TestDictionaries::knownUserRoles()
{
    QList<int> known;
    // All 65536 role values are tried. The counter must be wider than the role type, since a
    // quint16 could never reach 0x10000.
    for (int role = 0; role < 0x10000; ++role) {
        if (talvix::isKnownUserRole(quint16(role)))
            known << role;
    }
    // The known roles form two groups, 1 to 4 and 129 to 131; their neighbours 5 and 132 get the
    // fallback name in names().
    QCOMPARE(known, (QList<int>{1, 2, 3, 4, 129, 130, 131}));
}

QTEST_APPLESS_MAIN(TestDictionaries)
#include "TestDictionaries.moc"
