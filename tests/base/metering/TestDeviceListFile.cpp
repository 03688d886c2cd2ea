/*
 * Tests the reading and writing of device list files, from single lines up to whole files. The
 * line tests feed texts to two parsers, one giving a DeviceListLine and the other the separate
 * values of a binary record. The file tests then run the line, record and text readers over
 * fixtures and over a list written into a temporary folder. Expected results go through two
 * helpers, rowText for parsed lines and record for bytes, so a change of either layout has to be
 * made there as well.
 */
#include "metering/DeviceListFile.h"
#include "metering/Identifiers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using talvix::DeviceListFile;
using talvix::DeviceListLine;

namespace {

// TEST_DATA_DIR must be defined as a string literal by the build, since it is joined to the slash
// at compile time.
QString fixture(const char* name)
{
    return QStringLiteral(TEST_DATA_DIR "/") + QLatin1String(name);
}

// The values of a meter row as one text: type, identification number, version,
// manufacturer, serial number; "-" for what the line did not give.
QString rowText(const DeviceListLine& line)
{
    // The dash keeps five positions in each row, so a missing value cannot pass for its neighbour.
    // Numbers lose their leading zeros here, while a serial text derived from the identification
    // number is padded to eight digits: 5678 gives "5678" and "00005678".
    return QStringList{line.hasType() ? QString::number(line.type) : QStringLiteral("-"),
                       line.hasIdentNum ? QString::number(line.identNum) : QStringLiteral("-"),
                       line.hasVersion() ? QString::number(line.version) : QStringLiteral("-"),
                       line.manufacturer.isEmpty() ? QStringLiteral("-") : line.manufacturer,
                       line.serialText().isEmpty() ? QStringLiteral("-") : line.serialText()}
        .join(QLatin1Char(' '));
}

// Builds the expected bytes: the hex text holds type, identification number with its lowest byte
// first, and version; the manufacturer code follows, also low byte first. In 077856341201 the type
// is 07, the number 12345678 and the version 01. A null manufacturer stands for a line without one
// and adds FF FF.
QByteArray record(const char* hex, const char* manufacturer)
{
    QByteArray bytes = QByteArray::fromHex(hex);
    const quint16 code = manufacturer ? talvix::manufacturerIdFromText(QLatin1String(manufacturer)) : 0xFFFF;
    bytes.append(char(code & 0xFF)).append(char(code >> 8));
    return bytes;
}

} // namespace

class TestDeviceListFile : public QObject
{
    Q_OBJECT

private slots:
    void meterRows_data();
    void meterRows();
    void deviceRecords_data();
    void deviceRecords();
    void readsFiles_data();
    void readsFiles();
    void fileThatCannotBeOpened();
    void writesWhatBothReadersRead();
    void writeToMissingFolderFails();
    void suffixAddedWhenMissing_data();
    void suffixAddedWhenMissing();
};

void TestDeviceListFile::meterRows_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("row"); // empty: the line is unreadable

    // With no serial number on the line, the identification number serves as the serial text.
    QTest::newRow("short code type") << "WM 12345678 1 ABC"
                                     << "7 12345678 1 ABC 12345678";
    QTest::newRow("semicolons, long serial") << "07;00001234;2;ABC;SN-ABCDEF"
                                             << "7 1234 2 ABC SN-ABCDEF";
    QTest::newRow("hexadecimal type") << "0x7 5678 3"
                                      << "7 5678 3 - 00005678";
    // "0x07" has four characters, so it is taken as identification number 7 and no type is found.
    // 5678 then becomes the version, cut to its low byte: 5678 - 22 * 256 = 46.
    QTest::newRow("four-character hex is a number") << "0x07 5678 3"
                                                    << "- 7 46 - 00000007";
    // The second number is cut to one byte as well: 12345678 is 0xBC614E, and 0x4E is 78.
    QTest::newRow("second number is the version") << "12345678 12345678"
                                                  << "- 12345678 78 - 12345678";
    // The type comes from WM; the single digit 7 goes to the version, and the number may follow
    // after it.
    QTest::newRow("one digit is no type") << "WM 7 12345678"
                                          << "7 12345678 7 - 12345678";
    // One recognised value is enough for a readable line, here the manufacturer ABC. The second
    // three-letter word is dropped.
    QTest::newRow("second word is no manufacturer") << "ABC XYZ"
                                                    << "- - - ABC -";
    QTest::newRow("lower case is no manufacturer") << "abc 1234"
                                                   << "- 1234 - - 00001234";
    // A serial number counts after the identification number. Standing before it, SN-77 is ignored
    // and the serial text falls back to 00012345.
    QTest::newRow("serial before the number") << "SN-77 12345"
                                              << "- 12345 - - 00012345";
    QTest::newRow("ten-digit serial kept whole") << "07 12345678 1 QVR 1234567890"
                                                 << "7 12345678 1 QVR 1234567890";
    QTest::newRow("three characters are no serial") << "07 12345678 1 QVR 123"
                                                    << "7 12345678 1 QVR 12345678";
    // Two-digit tokens fill the type first: 01 becomes type 1, and 07, coming later, becomes
    // version 7.
    QTest::newRow("type after the version") << "QVR 12345678 01 07"
                                            << "1 12345678 7 QVR 12345678";
    // Once the line contains blanks, semicolons no longer separate. "12345678;1;QVR" stays one
    // token that fits no value, which leaves just type 7.
    QTest::newRow("blanks win over semicolons") << "07 12345678;1;QVR"
                                                << "7 - - - -";
    QTest::newRow("runs of blanks") << "  07    12345678   1  QVR  "
                                    << "7 12345678 1 QVR 12345678";
    // 255 marks a missing type or version, so neither token yields a value and the line counts as
    // unreadable.
    QTest::newRow("255 is neither type nor version") << "255 255" << QString();
    QTest::newRow("words") << "hello world" << QString();
    // A single token is refused even if it would be valid in a longer line: ABC alone fails, while
    // "ABC XYZ" is read.
    QTest::newRow("one token") << "ABC" << QString();
    QTest::newRow("one number") << "12345678" << QString();
    QTest::newRow("only separators") << " ; ; " << QString();
}

void TestDeviceListFile::meterRows()
{
    QFETCH(QString, line);
    QFETCH(QString, row);

    DeviceListLine result;
    // The expected text doubles as the expected verdict. This works because rowText never returns
    // an empty text: even a line with no values would give five dashes.
    QCOMPARE(DeviceListFile::parseLine(line, &result), !row.isEmpty());
    if (!row.isEmpty())
        QCOMPARE(rowText(result), row);
}

void TestDeviceListFile::deviceRecords_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QByteArray>("record"); // empty: the line is unreadable

    QTest::newRow("complete line") << "07 12345678 1 QVR" << record("077856341201", "QVR");
    QTest::newRow("semicolons") << "07;12345678;1;QVR" << record("077856341201", "QVR");
    // Values the line does not give are filled with FF bytes: type, the four bytes of the number,
    // and version.
    QTest::newRow("only a manufacturer") << "ABC DEF" << record("ffffffffffff", "ABC");
    // The digits of the number are taken as hexadecimal, so 00001234 is stored as 34 12 00 00. The
    // meter row parser reads the same digits as decimal 1234.
    QTest::newRow("digits read as hexadecimal") << "WM 00001234" << record("0734120000ff", nullptr);
    QTest::newRow("one token") << "12345678" << QByteArray();
}

void TestDeviceListFile::deviceRecords()
{
    QFETCH(QString, line);
    // The fetched variable hides the helper function of the same name for the rest of this method.
    QFETCH(QByteArray, record);

    quint8 type = 0;
    quint32 identNum = 0;
    quint8 version = 0;
    quint16 manufacturer = 0;
    const bool read = DeviceListFile::parseDeviceLine(line, &type, &identNum, &version, &manufacturer);
    QCOMPARE(read, !record.isEmpty());
    // The values are compared just for readable lines, and as hex text, so that a failure prints
    // legible bytes.
    if (read)
        QCOMPARE(DeviceListFile::deviceRecord(type, identNum, version, manufacturer).toHex(), record.toHex());
}

void TestDeviceListFile::readsFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("allRead");

    // Unreadable lines make the result false but do not stop the reading: the good rows around
    // them are still delivered.
    QTest::newRow("CR LF, blank and unreadable lines")
        << fixture("crlf.zrv")
        << QStringList{"7 12345678 1 QVR 12345678", "7 1234 2 ABC SN-ABCDEF", "7 5678 3 - 00005678"} << false;
    QTest::newRow("byte-order mark, LF") << fixture("bom-lf.zrv")
                                         << QStringList{"7 12345678 1 ABC 12345678", "- - - ABC -"} << false;
    // Blank lines are skipped and are no failure, so a file made of nothing else reads as a
    // success with no rows.
    QTest::newRow("only blank lines") << fixture("blank.zrv") << QStringList() << true;
}

void TestDeviceListFile::readsFiles()
{
    QFETCH(QString, file);
    QFETCH(QStringList, rows);
    QFETCH(bool, allRead);

    const QString failure = QStringLiteral("Не удалось прочитать некоторые строки из файла\n") + file;
    DeviceListFile list(file);
    QVector<DeviceListLine> lines;
    QCOMPARE(list.readLines(&lines), allRead);
    // The verdict and the error text describe the latest read, so they are checked straight after
    // readLines and before readRecords.
    QCOMPARE(list.allLinesRead(), allRead);
    QCOMPARE(list.lastError(), allRead ? QString() : failure);
    QStringList texts;
    for (const DeviceListLine& line : lines)
        texts << rowText(line);
    QCOMPARE(texts, rows);

    // The raw reader keeps the records of the same lines, after what the array held.
    QByteArray records("head");
    QCOMPARE(list.readRecords(&records), allRead);
    // Records are appended: the 4 is the length of "head", and each readable line adds one record.
    // Three rows give 4 + 3 * kRecordSize bytes; the blank file leaves just the 4.
    QCOMPARE(records.size(), 4 + rows.size() * DeviceListFile::kRecordSize);
    QVERIFY(records.startsWith("head"));
}

void TestDeviceListFile::fileThatCannotBeOpened()
{
    const QString name = fixture("no-such-list.zrv");
    DeviceListFile list(name);
    QVector<DeviceListLine> lines;
    QByteArray records;
    // All three readers must refuse a file that cannot be opened and leave their output empty.
    QVERIFY(!list.readLines(&lines));
    QCOMPARE(list.lastError(), QStringLiteral("Не удалось открыть файл\n") + name);
    QVERIFY(!list.readRecords(&records));
    QStringList texts;
    QVERIFY(!list.readTexts(&texts));
    QVERIFY(lines.isEmpty());
    QVERIFY(texts.isEmpty());
    QVERIFY(records.isEmpty());
}

void TestDeviceListFile::writesWhatBothReadersRead()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString name = folder.filePath(QStringLiteral("list.zrv"));
    DeviceListFile list(name);
    // A line break inside a device text and a line of only line breaks must not split or
    // add devices; the text is UTF-8 without a byte-order mark, lines end in CR LF.
    QVERIFY2(list.write({"07 12345678 1 QVR", QString(), "\r\n", "03 00000042\r\n 2 ABC", "07 00000043 1 QVR Ввод"}),
             qPrintable(list.lastError()));

    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is opened without text mode, so the bytes arrive untranslated and the CR LF endings
    // can be checked. Five texts went in and three lines come out: the empty text and the one of
    // line breaks vanish, and "03 00000042\r\n 2 ABC" is joined into one line.
    QCOMPARE(file.readAll(), QByteArray("07 12345678 1 QVR\r\n03 00000042 2 ABC\r\n07 00000043 1 QVR ")
                                 + QStringLiteral("Ввод").toUtf8() + QByteArray("\r\n"));

    QVector<DeviceListLine> lines;
    QVERIFY(list.readLines(&lines));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(rowText(lines.at(1)), QStringLiteral("3 42 2 ABC 00000042"));
    QByteArray records;
    QVERIFY(list.readRecords(&records));
    // The number 00000042 is stored here as 42 00 00 00, its digits read as hexadecimal, whereas
    // the row above has decimal 42.
    QCOMPARE(records.toHex(), QByteArray(record("077856341201", "QVR"))
                                  .append(record("034200000002", "ABC"))
                                  .append(record("074300000001", "QVR"))
                                  .toHex());
    // The lines to choose from, as written, whether a reader takes them or not.
    QStringList texts;
    QVERIFY(list.readTexts(&texts));
    // The extra parentheses are needed because the preprocessor would split the macro argument at
    // the commas inside the braces.
    QCOMPARE(texts, (QStringList{"07 12345678 1 QVR", "03 00000042 2 ABC", QStringLiteral("07 00000043 1 QVR Ввод")}));
}

void TestDeviceListFile::writeToMissingFolderFails()
{
    QTemporaryDir folder;
    // The temporary folder exists but its subfolder does not. Writing must fail instead of
    // creating it.
    const QString name = folder.filePath(QStringLiteral("missing/list.zrv"));
    DeviceListFile list(name);
    QVERIFY(!list.write({"07 12345678 1 QVR"}));
    QCOMPARE(list.lastError(), QStringLiteral("Не удалось открыть файл\n") + name);
    QVERIFY(!QFile::exists(name));
    // Opened first, the same refusal comes before anything is written.
    DeviceListFile opened(name);
    QVERIFY(!opened.openForWriting());
    QCOMPARE(opened.lastError(), QStringLiteral("Не удалось открыть файл\n") + name);
    QVERIFY(!QFile::exists(name));
}

void TestDeviceListFile::suffixAddedWhenMissing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no suffix") << "/tmp/list"
                               << "/tmp/list.zrv";
    QTest::newRow("own suffix") << "/tmp/list.zrv"
                                << "/tmp/list.zrv";
    // A different suffix is kept as typed; the own one is added just when the file name has none.
    QTest::newRow("other suffix") << "/tmp/list.txt"
                                  << "/tmp/list.txt";
    // The dot in the folder name must not count as a suffix, so the check has to look at the part
    // after the last slash.
    QTest::newRow("dot in the folder only") << "/tmp/lists.old/march"
                                            << "/tmp/lists.old/march.zrv";
}

void TestDeviceListFile::suffixAddedWhenMissing()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QCOMPARE(DeviceListFile::withSuffix(typed), saved);
}

QTEST_GUILESS_MAIN(TestDeviceListFile)
#include "TestDeviceListFile.moc"
