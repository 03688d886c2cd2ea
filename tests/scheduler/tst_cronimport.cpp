// The concentrator journal import of the built talvixcron, end to end: the radio modem is
// the simulator on a pseudo-terminal pair, the server a scope of the stand-in server.

#include "CronSandbox.h"

#include "metering/Identifiers.h"
#include "modem/ModemSimulator.h"
#include "testkit/StandinServer.h"
#include "wmbus/FrameBuilder.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using talvix::test::StandinServer;

namespace {

// Runs the built scheduler as a separate process and judges an import task by its traces: exit
// status, log, stored lastDate, frames the modem received and uploads the server recorded. The
// helpers at the top build request patterns and matching answers, which become the simulator's
// script. A test fills a Setup, calls prepare to start the modem and write settings and tasks,
// then starts the program and reads the results back. The server fixture and the frame rules have
// to be in place before the program starts, because it talks to both while it runs.
const QString now = QStringLiteral("2021-07-26T14:05:09");
const QString token = QStringLiteral("tok-7");
const QString group = QStringLiteral("task_import");
// The same address appears in several notations: version 0x01 and type 0x31 are written "1 49" in
// the default numlist, while the log shows "0x01 0x31".
const DevStruct concentrator{0x12345678, talvix::manufacturerIdFromText(QStringLiteral("QVR")), 0x01, 0x31};
// The two records differ in length (32 and 31 bytes) and share no byte value, so a swapped, cut or
// padded record shows up in the joined upload.
const QByteArray record0 = QByteArray::fromHex("A0A1A2A3A4A5A6A7A8A9AAABACADAEAFB0B1B2B3B4B5B6B7B8B9BABBBCBDBEBF");
const QByteArray record1 = QByteArray::fromHex("C0C1C2C3C4C5C6C7C8C9CACBCCCDCECFD0D1D2D3D4D5D6D7D8D9DADBDCDDDE");

// Upper case matters, since the results are compared with literals such as "FFFFFFFF".
QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// Puts the low byte first: 0x12345678 with count 4 gives 78 56 34 12. The count must not exceed 4,
// as shifting a 32-bit value by 32 or more bits is undefined.
QByteArray littleEndian(quint32 value, int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(char(value >> (8 * i)));
    return bytes;
}

QVector<quint8> bytesOf(const QByteArray &bytes)
{
    return QVector<quint8>(bytes.begin(), bytes.end());
}

// The start of a request frame to a device: headers up to the first data bytes, the
// sender's own address left open.
QString requestPattern(const DevStruct &device, const QByteArray &data)
{
    // The parts before the data add up to 30 bytes: 12 open, the 5B, 8 of address (4 number, 2
    // manufacturer, version, type) and 9 open. The data therefore begins at byte 30, and the
    // offsets used in journal() depend on that.
    QByteArray address = littleEndian(device.identNum, 4) + littleEndian(device.manId, 2);
    address.append(char(device.ver));
    address.append(char(device.devType));
    return QStringLiteral("??").repeated(12) + QStringLiteral("5B") + hex(address) + QStringLiteral("??").repeated(9)
           + hex(data);
}

// An answer of a concentrator: C 00, CI 8A, the command record and the 0D 7C record.
QString answer(const DevStruct &from, quint8 first, quint8 last, const QByteArray &value)
{
    wmbus::FrameRequest request;
    request.own = from;
    // The low byte holds C and the next one CI, giving 0x8A00.
    request.header = 0x00 | (0x8A << 8);
    const DataVector records{DataStruct{{0x02}, {0xFF, 0x10}, {first, last}},
                             DataStruct{{0x0D}, {0x7C}, bytesOf(value)}};
    QByteArray frame;
    QString error;
    // The function returns a string, so QVERIFY, which leaves with a plain return, cannot be used
    // here. A frame that cannot be built ends the whole test program instead.
    if (!wmbus::buildFrame(request, records, frame, error))
        qFatal("%s", qPrintable(error));
    return hex(frame);
}

QJsonObject rule(const QString &match, const QStringList &replies)
{
    return {{QStringLiteral("match"), match}, {QStringLiteral("reply"), QJsonArray::fromStringList(replies)}};
}

// A concentrator that answers configuration, mode and a journal of two records.
QJsonArray concentratorRules(quint32 mode)
{
    // A journal request names the last record already received, with FFFFFFFF standing for none.
    // The answer carries its own record number before the bytes: FFFFFFFF brings record 0, 0
    // brings record 1, and 1 brings FFFFFFFF without bytes, which ends the journal.
    const QByteArray journal = QByteArray::fromHex("020F0D7C");
    return {rule(requestPattern(concentrator, QByteArray::fromHex("0100")),
                 {answer(concentrator, 0x01, 0x00, littleEndian(0, 4) + QByteArray(12, '\x55'))}),
            rule(requestPattern(concentrator, QByteArray::fromHex("0F00")),
                 {answer(concentrator, 0x0F, 0x00, littleEndian(mode, 4))}),
            rule(requestPattern(concentrator, journal + littleEndian(0xFFFFFFFF, 4)),
                 {answer(concentrator, 0x02, 0x0F, littleEndian(0, 4) + record0)}),
            rule(requestPattern(concentrator, journal + littleEndian(0, 4)),
                 {answer(concentrator, 0x02, 0x0F, littleEndian(1, 4) + record1)}),
            rule(requestPattern(concentrator, journal + littleEndian(1, 4)),
                 {answer(concentrator, 0x02, 0x0F, littleEndian(0xFFFFFFFF, 4))})};
}

QJsonObject searchRule()
{
    // The search goes to number FFFFFFFF with the usual manufacturer, version and type. The answer
    // comes from the concentrator's own address, which is how its real number becomes known.
    const DevStruct everyone{0xFFFFFFFF, talvix::manufacturerIdFromText(QStringLiteral("QVR")), 0x01, 0x31};
    const QString found = answer(concentrator, 0xFF, 0xFF, littleEndian(0, 4));
    // Answered twice: the concentrator is still listed once.
    return rule(requestPattern(everyone, QByteArray::fromHex("FFFF")), {found, found});
}

QList<QJsonObject> uploads(const StandinServer &server)
{
    QList<QJsonObject> found;
    // Keeps the order in which the server lists its requests; largeJournal relies on it to tell
    // the first block from the second.
    for (const QJsonObject &request : server.requests()) {
        if (request.value(QLatin1String("script")).toString() == QLatin1String("bin/talvix.cgi"))
            found.append(request);
    }
    return found;
}

// Returns the content of the first part with that name. A missing part and an empty one both give
// an empty array, so callers compare with the expected bytes or size.
QByteArray partBytes(const QJsonObject &request, const QString &name)
{
    for (const QJsonValue &value : request.value(QLatin1String("parts")).toArray()) {
        const QJsonObject part = value.toObject();
        if (part.value(QLatin1String("name")).toString() != name)
            continue;
        // A part is recorded either as base64 or as plain text; the text form is turned back into
        // bytes as UTF-8.
        if (part.contains(QLatin1String("base64")))
            return QByteArray::fromBase64(part.value(QLatin1String("base64")).toString().toLatin1());
        return part.value(QLatin1String("text")).toString().toUtf8();
    }
    return QByteArray();
}

} // namespace

class CronImportTest : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the modem is gone before the temporary directory
    // it was started in is removed. The random UUID in the server's scope name keeps the requests
    // and fixtures of one test apart from those of another.
    struct Setup
    {
        QTemporaryDir modemDir;
        ModemSimulator modem;
        CronSandbox sandbox;
        StandinServer server{QStringLiteral("cronimport-") + QUuid::createUuid().toString(QUuid::Id128)};
    };
    // A failed QVERIFY in this helper or in run returns only from the helper itself. Callers
    // therefore check QTest::currentTestFailed() afterwards, or they would go on with a half-built
    // setup.
    static void prepare(Setup &setup, const QMap<QString, QVariant> &task, const QJsonArray &frames);
    // Runs the program; its exit status tells whether the task succeeded.
    static void run(Setup &setup, const QProcessEnvironment &extra = {}, bool succeeds = true);

private slots:
    void initTestCase();
    void journal_data();
    void journal();
    void largeJournal();
    void silentConcentrator();
    void watchdogEndsRadioWait();
    void badNumberList_data();
    void badNumberList();
    void portSearch();
};

// Qt Test calls this before the other slots; if it fails or skips, none of the tests run.
void CronImportTest::initTestCase()
{
    TALVIX_REQUIRE_STANDIN();
}

void CronImportTest::prepare(Setup &setup, const QMap<QString, QVariant> &task, const QJsonArray &frames)
{
    QVERIFY2(setup.sandbox.isValid(), qPrintable(setup.sandbox.error()));
    QVERIFY(setup.modemDir.isValid());
    // The modem has to be started before the task values are put together, because they include
    // its driverPort().
    QVERIFY2(setup.modem.start(setup.modemDir.path()), qPrintable(setup.modem.lastError()));
    QVERIFY(setup.modem.configure({{QStringLiteral("frames"), frames}}));
    // Defaults describe a task that polls one known concentrator on the simulator's port. The
    // lastDate lies well before the fixed current time, so a successful run visibly moves it and a
    // failed one leaves it at 2021-01-05.
    QMap<QString, QVariant> values{{QStringLiteral("type"), QStringLiteral("import")},
                                   {QStringLiteral("format"), QStringLiteral("zorvan")},
                                   {QStringLiteral("autoport"), false},
                                   {QStringLiteral("port"), setup.modem.driverPort()},
                                   {QStringLiteral("allfind"), false},
                                   {QStringLiteral("numlist"), QStringLiteral("QVR 12345678 1 49")},
                                   {QStringLiteral("lastDate"), QStringLiteral("2021-01-05")}};
    // insert replaces an existing key, so a test passes just the values it wants changed, such as
    // allfind set to true.
    for (auto it = task.constBegin(); it != task.constEnd(); ++it)
        values.insert(it.key(), it.value());
    QVERIFY(setup.sandbox.writeSettings(QStringLiteral("p"), setup.server.url(QString()), true));
    QVERIFY(setup.sandbox.writeTasks(QStringLiteral("p"), token, {{group, values}}));
}

void CronImportTest::run(Setup &setup, const QProcessEnvironment &extra, bool succeeds)
{
    QProcessEnvironment environment = extra;
    // Set after copying extra, so the fixed time wins over a value the caller may have put there.
    // The lastDate checks and the time bytes in the journal request depend on it.
    environment.insert(QStringLiteral("TALVIX_CRON_NOW"), now);
    QVERIFY2(setup.sandbox.run({}, environment, 120000), qPrintable(setup.sandbox.error()));
    QCOMPARE(setup.sandbox.exitCode(), succeeds ? 0 : 1);
}

void CronImportTest::journal_data()
{
    QTest::addColumn<quint32>("mode");
    QTest::addColumn<QJsonObject>("uploadRule");
    // An empty failure text means the task is expected to succeed; otherwise it is the reason the
    // log must give.
    QTest::addColumn<QString>("failure");

    const QJsonObject accepted = StandinServer::envelopeRule(QStringLiteral("OK"));
    QTest::newRow("uploaded") << quint32(0) << accepted << QString();
    // Here the upload does reach the server and is answered, but with error 5, so the task must
    // fail although the radio part went well.
    QTest::newRow("server refuses the upload")
        << quint32(0)
        << StandinServer::envelopeRule(QStringLiteral("OK"), 5,
                                       {{QStringLiteral("errorText"), QStringLiteral("Отказ")}})
        << QStringLiteral("Ни один журнал не передан на сервер.");
    QTest::newRow("concentrator not receiving")
        << quint32(2) << accepted << QStringLiteral("Ни один журнал не передан на сервер.");
}

void CronImportTest::journal()
{
    QFETCH(quint32, mode);
    QFETCH(QJsonObject, uploadRule);
    QFETCH(QString, failure);

    Setup setup;
    QVERIFY(setup.server.installFixture(QStringLiteral("DevVal"), uploadRule));
    prepare(setup, {}, concentratorRules(mode));
    if (QTest::currentTestFailed())
        return;
    run(setup, {}, failure.isEmpty());
    if (QTest::currentTestFailed())
        return;

    const QString log = setup.sandbox.cronLog();
    QVERIFY(log.contains(QStringLiteral("--- Опрос концентратора QVR 12345678 0x01 0x31 ---")));
    QVERIFY(log.contains(QStringLiteral("Порт подключения: ") + setup.modem.driverPort()));
    const QString lastDate = setup.sandbox.taskValue(QStringLiteral("p"), group, QStringLiteral("lastDate")).toString();
    const QJsonArray frames = setup.modem.events(QStringLiteral("frame"));
    // Checks the frames the program sent, not the simulator's answers: each must have arrived with
    // a correct checksum.
    for (const QJsonValue &frame : frames)
        QVERIFY(frame.toObject().value(QLatin1String("crc_ok")).toBool());

    if (mode != 0) {
        QVERIFY(log.contains(QStringLiteral("Концентратор работает не в режиме приема данных. Выгрузка невозможна.")));
        // Only the configuration and mode requests go out; a mode other than 0 stops the poll
        // before the journal is asked for.
        QCOMPARE(frames.size(), 2);
        QVERIFY(uploads(setup.server).isEmpty());
    } else {
        // Configuration, mode and three journal requests: FFFFFFFF, 0 and 1.
        QCOMPARE(frames.size(), 5);
        // Index 2 is the first journal request, as configuration and mode come before it.
        const QByteArray first =
            QByteArray::fromHex(frames.at(2).toObject().value(QLatin1String("frame")).toString().toLatin1());
        // Data starts at byte 30 and the command 02 0F 0D 7C takes four bytes, so the record
        // number stands at 34 to 37 and the time follows at 38.
        QCOMPARE(hex(first.mid(34, 4)), QStringLiteral("FFFFFFFF"));
        // The request carries the current time in UTC.
        const QDateTime utc = QDateTime::fromString(now, Qt::ISODate).toUTC();
        // Eight bytes: the year low byte first, then month, day, weekday (Monday is 1), hour,
        // minute and second. On a machine set to UTC this gives E5 07 07 1A 01 0E 05 09.
        QByteArray time = littleEndian(quint32(utc.date().year()), 2);
        for (int part : {utc.date().month(), utc.date().day(), utc.date().dayOfWeek(), utc.time().hour(),
                         utc.time().minute(), utc.time().second()})
            time.append(char(part));
        QCOMPARE(hex(first.mid(38, 8)), hex(time));
        const QByteArray third =
            QByteArray::fromHex(frames.at(4).toObject().value(QLatin1String("frame")).toString().toLatin1());
        QCOMPARE(hex(third.mid(34, 4)), QStringLiteral("01000000"));

        const QList<QJsonObject> sent = uploads(setup.server);
        // This also holds for the refused upload: it is sent once and not repeated.
        QCOMPARE(sent.size(), 1);
        QStringList names;
        for (const auto &field : StandinServer::fields(sent.first()))
            names.append(field.first + QLatin1Char('=') + field.second);
        // The whole list is compared, so an extra, missing or reordered field fails the test.
        // Zorvan is the concentrator's number in hexadecimal digits, without a prefix.
        QCOMPARE(names, (QStringList{QStringLiteral("CMD=DevVal"), QStringLiteral("AllErrors=1"),
                                     QStringLiteral("Zorvan=12345678"), QStringLiteral("Auth=") + token}));
        QCOMPARE(partBytes(sent.first(), QStringLiteral("DATA")), record0 + record1);
    }
    if (failure.isEmpty()) {
        QVERIFY(log.contains(QStringLiteral("Передача данных завершена.")));
        QVERIFY(log.contains(QStringLiteral("Задание выполнено успешно.")));
        QCOMPARE(lastDate, QStringLiteral("2021-07-26"));
    } else {
        QVERIFY2(log.contains(QStringLiteral("Ошибка при выполнении задания: ") + failure), qPrintable(log));
        QCOMPARE(lastDate, QStringLiteral("2021-01-05"));
    }
}

void CronImportTest::largeJournal()
{
    // 120 records of 200 bytes: a block closes once it holds more than 20000 bytes, but
    // the last ten records always travel in the final block.
    constexpr int count = 120;
    constexpr int size = 200;
    QJsonArray frames = concentratorRules(0);
    // Keeps the configuration and mode rules and drops the short journal, whose requests would
    // clash with the ones added below.
    while (frames.size() > 2)
        frames.removeLast();
    const QByteArray journal = QByteArray::fromHex("020F0D7C");
    QByteArray all;
    for (int k = 0; k < count; ++k) {
        QByteArray record(size, '\0');
        // Bytes run from 0x80 to 0xBF and start one higher in each following record (record 0 with
        // 80, record 1 with 81), so neighbouring records differ and a swap at the block border is
        // noticed.
        for (int j = 0; j < size; ++j)
            record[j] = char(0x80 + ((k + j) & 0x3F));
        all += record;
        // Record k is the answer to a request naming k - 1: the request with 4 brings record 5.
        // Record 0 answers FFFFFFFF.
        frames.append(rule(requestPattern(concentrator, journal + littleEndian(k == 0 ? 0xFFFFFFFF : k - 1, 4)),
                           {answer(concentrator, 0x02, 0x0F, littleEndian(k, 4) + record)}));
    }
    frames.append(rule(requestPattern(concentrator, journal + littleEndian(count - 1, 4)),
                       {answer(concentrator, 0x02, 0x0F, littleEndian(0xFFFFFFFF, 4))}));

    Setup setup;
    QVERIFY(setup.server.installFixture(QStringLiteral("DevVal"), StandinServer::envelopeRule(QStringLiteral("OK"))));
    prepare(setup, {}, frames);
    if (QTest::currentTestFailed())
        return;
    run(setup);
    const QList<QJsonObject> sent = uploads(setup.server);
    QCOMPARE(sent.size(), 2);
    const QByteArray first = partBytes(sent.at(0), QStringLiteral("DATA"));
    const QByteArray second = partBytes(sent.at(1), QStringLiteral("DATA"));
    // 100 records make exactly 20000 bytes, which is not yet more than the limit, so record 101
    // closes the block at 20200. The other 19 records go into the final block, which covers the
    // last ten.
    QCOMPARE(first.size(), 101 * size);
    QCOMPARE(second.size(), 19 * size);
    QCOMPARE(first + second, all);
    QCOMPARE(setup.sandbox.taskValue(QStringLiteral("p"), group, QStringLiteral("lastDate")).toString(),
             QStringLiteral("2021-07-26"));
}

void CronImportTest::silentConcentrator()
{
    Setup setup;
    // Without any rules the simulator has no answer to give, so the first request already goes
    // unanswered.
    prepare(setup, {}, QJsonArray());
    if (QTest::currentTestFailed())
        return;
    run(setup, {}, false);
    const QString log = setup.sandbox.cronLog();
    QVERIFY(log.contains(QStringLiteral("[wrn] Нет ответа от концентратора.")));
    QVERIFY(log.contains(QStringLiteral("Ошибка при выполнении задания: Ни один концентратор не ответил.")));
    QCOMPARE(setup.sandbox.taskValue(QStringLiteral("p"), group, QStringLiteral("lastDate")).toString(),
             QStringLiteral("2021-01-05"));
    QVERIFY(uploads(setup.server).isEmpty());
    // The configuration request is sent once; it is neither repeated nor followed by the mode
    // request.
    QCOMPARE(setup.modem.events(QStringLiteral("frame")).size(), 1);
}

void CronImportTest::watchdogEndsRadioWait()
{
    // The concentrator search waits ten seconds for answers; the watchdog ends the wait.
    Setup setup;
    prepare(setup, {{QStringLiteral("allfind"), true}}, QJsonArray());
    if (QTest::currentTestFailed())
        return;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TALVIX_CRON_NOW"), now);
    environment.insert(QStringLiteral("TALVIX_CRON_WATCHDOG_MS"), QStringLiteral("1000"));
    // Calls the sandbox directly because run() passes 120000. The 8000 given here lies between the
    // watchdog's 1000 ms and the ten seconds of the search, so the test passes only if the
    // watchdog ended the program.
    QVERIFY2(setup.sandbox.run({}, environment, 8000), qPrintable(setup.sandbox.error()));
    QCOMPARE(setup.sandbox.exitCode(), 1);
    const QString log = setup.sandbox.cronLog();
    QVERIFY2(log.contains(QStringLiteral("Превышено время работы планировщика. Работа прервана.")), qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("Запрос поиска концентраторов.")));
    // The closing log line must appear even after the watchdog has stepped in, so the program
    // still ends in its usual way.
    QVERIFY(log.contains(QStringLiteral("Завершение программы планировщика")));
    QCOMPARE(setup.sandbox.taskValue(QStringLiteral("p"), group, QStringLiteral("lastDate")).toString(),
             QStringLiteral("2021-01-05"));
    QVERIFY(uploads(setup.server).isEmpty());
}

void CronImportTest::badNumberList_data()
{
    QTest::addColumn<QString>("numlist");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << QString() << QStringLiteral("Нет номеров для поиска в списке концентраторов.");
    // The first entry is complete and the second has three parts instead of four. One bad entry
    // rejects the whole list, so the good concentrator is not polled either.
    QTest::newRow("three parts") << QStringLiteral("QVR 12345678 0x01 0x31, QVR 1 1")
                                 << QStringLiteral("Неверный формат списка номеров концентраторов.");
}

void CronImportTest::badNumberList()
{
    QFETCH(QString, numlist);
    QFETCH(QString, reason);
    Setup setup;
    prepare(setup, {{QStringLiteral("numlist"), numlist}}, QJsonArray());
    if (QTest::currentTestFailed())
        return;
    run(setup, {}, false);
    QVERIFY(setup.sandbox.cronLog().contains(QStringLiteral("Ошибка при выполнении задания: ") + reason));
    // The list is checked before anything is sent by radio.
    QCOMPARE(setup.modem.events(QStringLiteral("frame")).size(), 0);
}

void CronImportTest::portSearch()
{
    Setup setup;
    QVERIFY(setup.server.installFixture(QStringLiteral("DevVal"), StandinServer::envelopeRule(QStringLiteral("OK"))));
    QJsonArray frames = concentratorRules(0);
    frames.prepend(searchRule());
    // The list of numbers is ignored when the port is searched for.
    prepare(setup,
            {{QStringLiteral("autoport"), true},
             {QStringLiteral("port"), QStringLiteral("COM9")},
             {QStringLiteral("numlist"), QStringLiteral("QVR 00000001 0x01 0x31")}},
            frames);
    if (QTest::currentTestFailed())
        return;
    const QString missing = setup.sandbox.root() + QStringLiteral("/no-such-port");
    QProcessEnvironment environment;
    // The port that cannot be opened comes first, so the search has to log a warning and go on to
    // the next one to reach the simulator.
    environment.insert(QStringLiteral("TALVIX_CRON_PORTS"), missing + QLatin1Char(',') + setup.modem.driverPort());
    run(setup, environment);

    const QString log = setup.sandbox.cronLog();
    QVERIFY(log.contains(QStringLiteral("Автоматический поиск порта подключения.")));
    QVERIFY(log.contains(QStringLiteral("[wrn] Не удалось открыть порт ") + missing));
    // The search rule replies twice, yet the concentrator must be reported once and, as checked
    // below, uploaded once.
    QCOMPARE(log.count(QStringLiteral("Найден концентратор: 12345678")), 1);
    QVERIFY(log.contains(QStringLiteral("Порт подключения: ") + setup.modem.driverPort()));
    QVERIFY(!log.contains(QStringLiteral("Опрос концентратора QVR 00000001")));
    QVERIFY(log.contains(QStringLiteral("--- Опрос концентратора QVR 12345678 0x01 0x31 ---")));
    QCOMPARE(uploads(setup.server).size(), 1);
    QCOMPARE(setup.sandbox.taskValue(QStringLiteral("p"), group, QStringLiteral("lastDate")).toString(),
             QStringLiteral("2021-07-26"));
}

// Creates a main with QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(CronImportTest)
#include "tst_cronimport.moc"
