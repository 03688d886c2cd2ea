/*
 * Drives the serial port class for a wireless M-Bus modem against a simulator and compares both
 * ends: what the simulator recorded as commands, frames and DTR changes, and what the port
 * returned, logged or signalled. The simulator starts once for the whole run and is reset before
 * each test. A test first configures its answers, then calls openModem(), because opening in modem
 * mode already sends commands. Frames travel as hex text, two characters a byte, built by
 * deviceFrame() and handed to the simulator to send. Waiting checks let the event loop run, so
 * that serial data and timers can be handled.
 */
#include "modem/ModemSimulator.h"
#include "wmbus/ComPort.h"
#include "wmbus/FrameBuilder.h"
#include "wmbus/PortEnvironment.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// What the simulator's default RM+ATI answer describes.
const DevStruct modemIdentity{0x00012345u, 0x46D2 /* QVR */, 0x05, 0x37};
// The identity the port reports in direct mode, where it asks the modem nothing.
const DevStruct directIdentity{0x88880000u, 0x56C2 /* UVB */, 0x02, 0x36};

// Builds the answer to RM+ATI with a chosen version, as the version decides which commands the
// driver uses.
QString ati(const QString& version)
{
    return QStringLiteral("Manufacturer: QVR\r\nSerial: 00012345\r\nVer.: %1\r\nType: 37\r\n").arg(version);
}

// A frame from a device, as the modem delivers it.
QString deviceFrame(const DataVector& records, quint32 header = 0x00008A00)
{
    // The lowest byte of the header is the C field and the next the CI field, so the default
    // 0x00008A00 gives C 00 and CI 8A. The own device is the sender the receiver should report.
    wmbus::FrameRequest request;
    request.own = DevStruct{0x00001234u, 0x4656, 0x01, 0x07};
    request.header = header;
    request.config = 0x1005;
    QByteArray frame;
    QString error;
    if (!wmbus::buildFrame(request, records, frame, error))
        qFatal("%s", qPrintable(error));
    // Two hex characters stand for one byte, so tests must cut this string at even positions;
    // left(20) is ten bytes.
    return QString::fromLatin1(frame.toHex().toUpper());
}

// Builds a record from three hex strings: data information block, value information block and
// data.
DataStruct record(const char* dib, const char* vib, const char* data)
{
    auto v = [](const char* hex) {
        const QByteArray b = QByteArray::fromHex(hex);
        return QVector<quint8>(b.begin(), b.end());
    };
    return DataStruct{v(dib), v(vib), v(data)};
}

// DIF 02 announces a 16-bit value, hence the two data bytes. Tests compare the first received
// record with this one.
const DataStruct answerRecord = record("02", "FF10", "0102");

// Takes one field from each event as text. Going through QVariant turns booleans into true and
// false, so DTR events can be compared as strings too.
QStringList texts(const QJsonArray& events, const QString& kind)
{
    QStringList list;
    for (const QJsonValue& e : events)
        list << e.toObject().value(kind).toVariant().toString();
    return list;
}

} // namespace

// QtTest calls init() and cleanup() around each row of a table as well, so rows do not inherit a
// port or a log from one another.
class ComPortTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void noPortAndClosedPort();
    void openSequence_data();
    void openSequence();
    void openFailures_data();
    void openFailures();
    void commandAnswers_data();
    void commandAnswers();
    void radioParameters();
    void freeModeLeavesBytesForReadRaw();
    void atCommand();
    void carrierTest();
    void directModeSendsNoCommands();
    void sendPacketBytes_data();
    void sendPacketBytes();
    void receiveFrames_data();
    void receiveFrames();
    void partialFrameClearedAfterTimeout();
    void requestAndAnswer_data();
    void requestAndAnswer();
    void oldModemLacksNewCommands();
    void closingEndsCarrier_data();
    void closingEndsCarrier();
    void clearBuffersDropsPartialFrame();
    void parseOutcomes_data();
    void parseOutcomes();
    void readRawCount();
    void portErrors_data();
    void portErrors();
    void findModemPort();

private:
    bool openModem(bool direct = false);
    QStringList commands();

    // The directory of the simulator's port, used to form the path of a port that does not exist.
    QString m_dir;
    ModemSimulator m_sim;
    // Created by openModem() and destroyed in cleanup(), while the simulator and the log it still
    // writes to are alive.
    std::unique_ptr<wmbus::ComPort> m_port;
    QStringList m_log;
};

// Runs once. The DTR switch must be in place before the first open, as DTR changes are counted
// through the simulator's events.
void ComPortTest::initTestCase()
{
    // Signal spies and queued arguments can carry the error value only once its type is registered
    // under this name.
    qRegisterMetaType<QSerialPort::SerialPortError>("QSerialPort::SerialPortError");
    QVERIFY2(m_sim.startForTest(QStringLiteral("wmbus-driver")), qPrintable(m_sim.lastError()));
    m_dir = QFileInfo(m_sim.driverPort()).path();
    wmbus::PortEnvironment::setDtrSwitch([this](QSerialPort&, bool on) { return m_sim.setDtr(on); });
}

void ComPortTest::cleanupTestCase()
{
    // The switch captures this object, so it is taken out before the object goes away.
    wmbus::PortEnvironment::setDtrSwitch({});
    wmbus::PortEnvironment::setPortLister({});
    m_sim.stop();
}

// Without the reset, commands recorded for an earlier test would be counted in the next one.
void ComPortTest::init()
{
    QVERIFY2(m_sim.reset(), qPrintable(m_sim.lastError()));
    m_log.clear();
}

void ComPortTest::cleanup()
{
    m_port.reset();
}

// Replaces any earlier port. The log is connected before openPort(), so the lines written while
// opening are caught, including those of a failed attempt.
bool ComPortTest::openModem(bool direct)
{
    m_port = std::make_unique<wmbus::ComPort>(nullptr, direct);
    connect(m_port.get(), &wmbus::ComPort::log, this, [this](const QString& line) { m_log << line; });
    m_port->setPortName(m_sim.driverPort());
    return m_port->openPort();
}

// The recorded commands in the order they arrived, repeats included.
QStringList ComPortTest::commands()
{
    return texts(m_sim.events(QStringLiteral("command")), QStringLiteral("command"));
}

// Covers two states without a connection: a port never opened, and one whose device does not
// exist. Closing an unopened port succeeds, while sending, reading and configuring fail.
void ComPortTest::noPortAndClosedPort()
{
    wmbus::ComPort port(nullptr, false);
    port.setPortName(m_sim.driverPort());
    QVERIFY(port.closePort());
    QVERIFY(!port.sendPacket(0, 0, true, 0, 0, {}));
    QCOMPARE(port.errorString(), QStringLiteral("Порт закрыт."));
    QVector<quint8> bytes;
    QCOMPARE(port.readRaw(bytes, 0), -1);
    QVERIFY(!port.configureChannel(1));
    QCOMPARE(port.errorString(), QStringLiteral("Порт закрыт."));

    wmbus::ComPort missing(nullptr, true);
    missing.setPortName(m_dir + QStringLiteral("/no-such-tty"));
    QSignalSpy opened(&missing, &wmbus::ComPort::afterOpen);
    QSignalSpy errors(&missing, &wmbus::ComPort::portError);
    QStringList log;
    connect(&missing, &wmbus::ComPort::log, this, [&log](const QString& line) { log << line; });
    // The failure is reported three ways: one portError signal, two log lines with the error name
    // before the message, and errorString(). afterOpen must stay silent.
    QVERIFY(!missing.openPort());
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().value<QSerialPort::SerialPortError>(), QSerialPort::DeviceNotFoundError);
    QCOMPARE(log, (QStringList{QStringLiteral("Ошибка порта: DeviceNotFoundError"), missing.errorString()}));
    QCOMPARE(missing.errorString(),
             QStringLiteral("Не удалось открыть порт ") + m_dir + QStringLiteral("/no-such-tty"));
    QCOMPARE(opened.count(), 0);
}

// Version 05 takes the channel as RM+CH and also gets packet length and speed. Version 04 sets the
// channel through register 10 and gets neither of those two.
void ComPortTest::openSequence_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("version 05") << QStringLiteral("05")
                                << QStringList{"RM+ATI", "RM+CH=0", "RM+PAT=192", "RM+LEN=64", "RM+BDR=2", "RM+LQI=1"};
    QTest::newRow("version 04") << QStringLiteral("04")
                                << QStringList{"RM+ATI", "RM+REG=10,0", "RM+PAT=192", "RM+LQI=1"};
}

// Checks the exact command order on opening, then that a second open and a second close have no
// effect.
void ComPortTest::openSequence()
{
    QFETCH(QString, version);
    QFETCH(QStringList, expected);
    QVERIFY(m_sim.configure({{"ati", ati(version)}}));
    QVERIFY2(openModem(), qPrintable(m_port->errorString()));
    QCOMPARE(commands(), expected);
    // A single on and off pair shows that the opening commands run as one configuration step
    // instead of switching DTR for each.
    QCOMPARE(texts(m_sim.events(QStringLiteral("dtr_set")), QStringLiteral("dtr_set")), (QStringList{"true", "false"}));
    DevStruct own = modemIdentity;
    // The version in the answer becomes part of the port's own identity: the text 05 is read as
    // the number 5.
    own.ver = quint8(version.toInt());
    QCOMPARE(m_port->ownIdentity(), own);
    QCOMPARE(m_port->state(), wmbus::ComPort::Work);
    QCOMPARE(m_port->workMode(), wmbus::ComPort::ProtocolMode);
    QVERIFY(m_port->signalLevelOn());
    QVERIFY(m_log.contains(QStringLiteral("Порт ") + m_sim.driverPort() + QStringLiteral(" открыт.")));
    QVERIFY(m_log.contains(QStringLiteral("Команда установки мощности сигнала +10 модема:")));

    // Opening again sends nothing.
    QVERIFY(m_port->openPort());
    QCOMPARE(commands(), expected);

    QSignalSpy closed(m_port.get(), &wmbus::ComPort::afterClose);
    QVERIFY(m_port->closePort());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(m_port->state(), wmbus::ComPort::Idle);
    QVERIFY(!m_port->signalLevelOn());
    // Closing a closed port still returns true but must not emit afterClose a second time.
    QVERIFY(m_port->closePort());
    QCOMPARE(closed.count(), 1);
}

// Separates failures that are retried from those that end the open, and those that stop it from
// the one that does not.
void ComPortTest::openFailures_data()
{
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("atiTries");
    QTest::addColumn<QString>("error");

    const QString noSerial = QStringLiteral("Manufacturer: QVR\r\nVer.: 05\r\nType: 37\r\n");
    // A list of replies is used up in order: the first RM+ATI gets Error, the second the real
    // answer, which makes two tries.
    QTest::newRow("ATI error, then an answer")
        << QJsonObject{{"replies", QJsonObject{{"RM+ATI", QJsonArray{"Error", ati("05")}}}}} << true << 2 << QString();
    // An answer that arrives but lacks the serial is final, so there is one try and not three.
    QTest::newRow("ATI without a serial fails at once")
        << QJsonObject{{"ati", noSerial}} << false << 1 << QStringLiteral("Не удалось прочитать информацию о модеме.");
    // A null reply makes the simulator stay silent; the driver gives up after three tries.
    QTest::newRow("ATI silent") << QJsonObject{{"replies", QJsonObject{{"RM+ATI", QJsonValue()}}}} << false << 3
                                << QStringLiteral("Не удалось прочитать информацию о модеме.");
    QTest::newRow("power refused") << QJsonObject{{"replies", QJsonObject{{"RM+PAT=192", "Error"}}}} << false << 1
                                   << QStringLiteral("Не удалось установить мощность сигнала модема.");
    QTest::newRow("RSSI refused does not stop the open")
        << QJsonObject{{"replies", QJsonObject{{"RM+LQI=1", "Error"}}}} << true << 1 << QString();
}

void ComPortTest::openFailures()
{
    QFETCH(QJsonObject, settings);
    QFETCH(bool, opens);
    QFETCH(int, atiTries);
    QFETCH(QString, error);
    QVERIFY(m_sim.configure(settings));
    QCOMPARE(openModem(), opens);
    QCOMPARE(commands().count(QStringLiteral("RM+ATI")), atiTries);
    if (opens) {
        // The row that refuses RM+LQI=1 still opens, but signal level must then be reported as
        // off.
        QCOMPARE(m_port->signalLevelOn(), !settings.value("replies").toObject().contains("RM+LQI=1"));
        return;
    }
    // Read before sendRaw() below, whose own failure replaces this text.
    QCOMPARE(m_port->errorString(), error);
    QCOMPARE(m_port->state(), wmbus::ComPort::Idle);
    // A failed open leaves the port closed: an operation that needs it says so.
    QVERIFY(!m_port->sendRaw(QByteArray("x")));
    QCOMPARE(m_port->errorString(), QStringLiteral("Порт закрыт."));
}

// A command is sent at most three times and stops at the first OK; the comparison is
// case-sensitive.
void ComPortTest::commandAnswers_data()
{
    QTest::addColumn<QJsonValue>("answers");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("tries");

    QTest::newRow("OK") << QJsonValue("OK") << true << 1;
    QTest::newRow("Error, then OK") << QJsonValue(QJsonArray{"Error", "OK"}) << true << 2;
    QTest::newRow("Error") << QJsonValue("Error") << false << 3;
    QTest::newRow("silence") << QJsonValue() << false << 3;
    QTest::newRow("lower-case ok is no answer") << QJsonValue("ok") << false << 3;
}

void ComPortTest::commandAnswers()
{
    QFETCH(QJsonValue, answers);
    QFETCH(bool, ok);
    QFETCH(int, tries);
    QVERIFY(openModem());
    // Drops the commands recorded while opening, so the counts below concern configureChannel()
    // alone.
    QVERIFY(m_sim.reset());
    QVERIFY(m_sim.configure({{"replies", QJsonObject{{"RM+CH=5", answers}}}}));
    QCOMPARE(m_port->configureChannel(5), ok);
    // The expected list is the same command repeated once per try.
    QCOMPARE(commands(), QStringList(QVector<QString>(tries, QStringLiteral("RM+CH=5")).toList()));
    // One configuration step: DTR on for the command, off again after it.
    QCOMPARE(texts(m_sim.events(QStringLiteral("dtr_set")), QStringLiteral("dtr_set")), (QStringList{"true", "false"}));
    // The port must return to protocol mode after a refused command too, or it would stop
    // delivering frames.
    QCOMPARE(m_port->workMode(), wmbus::ComPort::ProtocolMode);
    if (!ok)
        QCOMPARE(m_port->errorString(), QStringLiteral("Не удалось установить канал модема."));
}

// The arguments are channel, power, packet length, speed and the free mode flag. Values are
// checked before anything is sent, so a bad one cannot leave the modem half configured.
void ComPortTest::radioParameters()
{
    QVERIFY(openModem());
    QVERIFY(m_sim.reset());
    // Channel 17 and power 3 are both wrong here and the channel is reported, so it is checked
    // first. The next call has the accepted channel 16 and gets as far as the power; the third
    // passes both and fails on the speed.
    QVERIFY(!m_port->setRadioParameters(17, 3, 64, 2400, false));
    QCOMPARE(m_port->errorString(), QStringLiteral("Номер канала задан неверно."));
    QVERIFY(!m_port->setRadioParameters(16, 3, 64, 2400, false));
    QCOMPARE(m_port->errorString(), QStringLiteral("Мощность сигнала задана неверно."));
    QVERIFY(!m_port->setRadioParameters(16, 5, 64, 2500, false));
    QCOMPARE(m_port->errorString(), QStringLiteral("Значение скорости задано неверно."));
    QVERIFY(commands().isEmpty());

    // Only what differs from the stored values is sent.
    QVERIFY(m_port->setRadioParameters(3, 5, 64, 9600, true));
    // Length 64 was already set while opening, so no RM+LEN goes out. Speed 9600 is sent as code 4
    // and power +5 as 132, in the order speed, channel, power.
    QCOMPARE(commands(), (QStringList{"RM+BDR=4", "RM+CH=3", "RM+PAT=132"}));
    // The last argument was true, so the port stays in free mode after configuring.
    QCOMPARE(m_port->workMode(), wmbus::ComPort::FreeMode);
    QVERIFY(m_log.contains(QStringLiteral("Команда установки мощности сигнала +5 модема:")));

    QVERIFY(m_port->configurePower(-10));
    QVERIFY(m_log.contains(QStringLiteral("Команда установки мощности сигнала -10 модема:")));
    QCOMPARE(commands().last(), QStringLiteral("RM+PAT=52"));
    QVERIFY(!m_port->configureRadioSpeed(1000));
    QCOMPARE(m_port->errorString(), QStringLiteral("Значение скорости задано неверно."));
    QVERIFY(m_port->configurePacketLength(32));
    QCOMPARE(commands().last(), QStringLiteral("RM+LEN=32"));
}

// In free mode even a complete, valid frame is not parsed: no rxWMBus, and its bytes wait for
// readRaw().
void ComPortTest::freeModeLeavesBytesForReadRaw()
{
    QVERIFY(openModem());
    QSignalSpy frames(m_port.get(), &wmbus::ComPort::rxWMBus);
    QVERIFY(m_port->setFreeMode(true));
    QCOMPARE(m_port->workMode(), wmbus::ComPort::FreeMode);
    const QString frame = deviceFrame({answerRecord});
    QVERIFY(m_sim.send({frame}));
    QVector<quint8> bytes;
    // readRaw() appends what has arrived, so repeated calls gather the frame until half the hex
    // length is reached. The macro may evaluate the expression once more after it held; a read
    // that finds nothing must then not return -1.
    QTRY_VERIFY(m_port->readRaw(bytes, 0) >= 0 && bytes.size() == frame.size() / 2);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes.constData()), bytes.size()).toHex().toUpper(),
             frame.toLatin1());
    QCOMPARE(frames.count(), 0);
    QVERIFY(m_log.last().startsWith(QStringLiteral("<< ")));
    QVERIFY(m_port->setFreeMode(false));
    QCOMPARE(m_port->workMode(), wmbus::ComPort::ProtocolMode);
}

// Sends free text to the modem. The reply comes back without the trailing line break, an empty
// command is refused, and a silent modem gives an error and empties the reply left from the
// earlier call.
void ComPortTest::atCommand()
{
    QVERIFY(openModem());
    QString reply;
    QVERIFY(m_port->sendAtCommand(QStringLiteral("RM+ATI"), &reply));
    QCOMPARE(reply, ati("05").trimmed());
    QVERIFY(!m_port->sendAtCommand(QString(), &reply));
    QCOMPARE(m_port->errorString(), QStringLiteral("Пустая строка команды."));
    QVERIFY(m_sim.configure({{"replies", QJsonObject{{"RM+XYZ", QJsonValue()}}}}));
    QVERIFY(!m_port->sendAtCommand(QStringLiteral("RM+XYZ"), &reply));
    QCOMPARE(m_port->errorString(), QStringLiteral("Команда не вернула результат."));
    QVERIFY(reply.isEmpty());
    QCOMPARE(m_port->workMode(), wmbus::ComPort::ProtocolMode);
}

// A timed test ends by itself through the event loop. While the carrier is on, other sending is
// refused because the port is in a different state.
void ComPortTest::carrierTest()
{
    QVERIFY(openModem());
    QSignalSpy begin(m_port.get(), &wmbus::ComPort::beginCarrier);
    QSignalSpy end(m_port.get(), &wmbus::ComPort::endCarrier);
    QVERIFY(m_port->startCarrier(500));
    QCOMPARE(m_port->state(), wmbus::ComPort::Carrier);
    QCOMPARE(begin.count(), 1);
    QVERIFY(m_sim.state().value("carrier").toBool());
    QVERIFY(!m_port->sendRaw(QByteArray("x")));
    QCOMPARE(m_port->errorString(), QStringLiteral("Устройство находится в другом режиме."));
    QTRY_COMPARE(end.count(), 1);
    QCOMPARE(m_port->state(), wmbus::ComPort::Work);
    // RM+STR=52 is the command that turns the carrier off, sent here by the timer and not by a
    // call from the test.
    QCOMPARE(commands().last(), QStringLiteral("RM+STR=52"));
    QVERIFY(!m_sim.state().value("carrier").toBool());

    // A test without a time ends with stopCarrier; a refused carrier-off keeps the state.
    QVERIFY(m_port->startCarrier(0));
    // Makes the modem refuse to turn the carrier off. Going back to Work regardless would hide
    // that the radio still transmits.
    QVERIFY(m_sim.configure({{"replies", QJsonObject{{"RM+STR=52", "Error"}}}}));
    QVERIFY(!m_port->stopCarrier());
    QCOMPARE(m_port->errorString(), QStringLiteral("Команда выключения несущей частоты не выполнена."));
    QCOMPARE(m_port->state(), wmbus::ComPort::Carrier);
    QVERIFY(m_sim.configure({{"replies", QJsonObject{{"RM+STR=52", "OK"}}}}));
    QVERIFY(m_port->stopCarrier());
    // One end from the timed test and one from the successful stop; the refused stop emitted none.
    QCOMPARE(end.count(), 2);
}

// Direct mode skips identification and setup altogether: no commands and no DTR change. Functions
// that need the modem's commands refuse with their own message.
void ComPortTest::directModeSendsNoCommands()
{
    QVERIFY2(openModem(true), qPrintable(m_port->errorString()));
    QVERIFY(commands().isEmpty());
    QVERIFY(m_sim.events(QStringLiteral("dtr_set")).isEmpty());
    QCOMPARE(m_port->ownIdentity(), directIdentity);
    QVERIFY(!m_port->configureChannel(1));
    QCOMPARE(m_port->errorString(), QStringLiteral("Данная функция доступна только для RF."));
    QVERIFY(!m_port->startCarrier(100));
    QCOMPARE(m_port->errorString(), QStringLiteral("Данная функция доступна только для RF."));
}

void ComPortTest::sendPacketBytes_data()
{
    QTest::addColumn<bool>("direct");
    QTest::addColumn<QString>("identity");

    // The identity goes out with its low bytes first: 0x56C2 becomes C256, 0x88880000 becomes
    // 00008888, then version 02 and type 36.
    QTest::newRow("direct mode") << true << QStringLiteral("C256000088880236");
    QTest::newRow("modem") << false << QStringLiteral("D246452301000537");
}

// Checks the transmitted frame byte by byte, then that an oversized record is turned down before
// anything is sent.
void ComPortTest::sendPacketBytes()
{
    QFETCH(bool, direct);
    QFETCH(QString, identity);
    QVERIFY(openModem(direct));
    QVERIFY(m_sim.reset());
    // The scheduler's requests: C 53, CI 5B, the addressed device in the long header.
    QVERIFY(m_port->sendPacket(0x00005B53, 0, true, 0x12345678, 0x07031234, {record("02", "FF10", "FFFF")}));
    QTRY_COMPARE(m_sim.events(QStringLiteral("frame")).size(), 1);
    const QJsonObject frame = m_sim.events(QStringLiteral("frame")).first().toObject();
    QVERIFY(frame.value("crc_ok").toBool());
    const QString hex = frame.value("frame").toString();
    // The length byte 1B is 27, so 28 bytes with itself, split into blocks of 10, 16 and 2. Each
    // block gets a 2-byte CRC: 28 + 6 = 34 bytes, or 68 characters.
    QCOMPARE(hex.size(), 68);
    QCOMPARE(hex.left(4), QStringLiteral("1B53"));
    QCOMPARE(hex.mid(4, 16), identity);
    // The second block starts at character 24, after the 12 bytes of the first. It holds CI 5B,
    // then 0x12345678 as 78563412 and 0x07031234 as 3412, 03 and 07, four zero bytes, and the
    // start of the record.
    QCOMPARE(hex.mid(24, 32), QStringLiteral("5B78563412341203070000000002FF10"));
    // The two data bytes fall into the third block, followed by its CRC.
    QCOMPARE(hex.mid(60, 4), QStringLiteral("FFFF"));
    // Puts a space after each byte, the last one too, because contains() on a string list compares
    // whole lines. The copy is needed since replace() changes the string in place.
    QVERIFY(m_log.contains(QStringLiteral(">> ") + QString(hex).replace(QRegularExpression("(..)"), "\\1 ")));

    // A record that cannot be sent sends nothing.
    DataStruct large = record("0D", "FF10", "");
    // With 2 data bytes the length field was 27, so 240 would make it 265, more than one byte can
    // hold.
    large.data = QVector<quint8>(240, 0xEF);
    QVERIFY(!m_port->sendPacket(0x00005B53, 0, true, 1, 1, {large}));
    QCOMPARE(m_port->errorString(), QStringLiteral("Размер данных превышает допустимый для WMBus."));
    // Gives a frame sent by mistake time to arrive before the count is checked.
    QTest::qWait(200);
    QCOMPARE(m_sim.events(QStringLiteral("frame")).size(), 1);
}

// Entries starting with @ separate the chunks in time, so the driver has to assemble a frame from
// several reads. A signal of 255 means that no level was received.
void ComPortTest::receiveFrames_data()
{
    QTest::addColumn<bool>("direct");
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("signal");

    const QString frame = deviceFrame({answerRecord});
    QString badCrc = frame;
    // Overwrites the last two bytes, which are the CRC of the final block.
    badCrc.replace(badCrc.size() - 4, 4, QStringLiteral("0000"));
    // The second record starts with its length byte, 20 hex, followed by 32 bytes; that makes the
    // frame long enough to be cut inside later blocks.
    const QString longFrame = deviceFrame(
        {answerRecord, record("0D", "7C", "20000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F")});

    QTest::newRow("whole") << true << QStringList{frame} << 1 << 255;
    QTest::newRow("split across reads") << true << QStringList{frame.left(20), "@300", frame.mid(20)} << 1 << 255;
    QTest::newRow("split inside inner blocks")
        << true << QStringList{longFrame.left(50), "@200", longFrame.mid(50, 30), "@200", longFrame.mid(80)} << 1
        << 255;
    // Two stray bytes before the first frame and one between the frames must be skipped without
    // losing either frame.
    QTest::newRow("garbage between") << true << QStringList{"0001" + frame + "05" + frame} << 2 << 255;
    QTest::newRow("bad CRC, then a good frame") << true << QStringList{badCrc, "@300", frame} << 1 << 255;
    // The byte after the frame is the level as a signed number: C8 is 200, and 200 - 256 = -56.
    QTest::newRow("RSSI in the same chunk") << false << QStringList{frame + "C8"} << 1 << -56;
    QTest::newRow("no RSSI byte") << false << QStringList{frame} << 1 << 255;
    QTest::newRow("RSSI ignored in direct mode") << true << QStringList{frame + "05"} << 1 << 255;
}

void ComPortTest::receiveFrames()
{
    QFETCH(bool, direct);
    QFETCH(QStringList, chunks);
    QFETCH(int, frames);
    QFETCH(int, signal);
    QVERIFY(openModem(direct));
    QSignalSpy spy(m_port.get(), &wmbus::ComPort::rxWMBus);
    QVERIFY(m_sim.send(chunks));
    QTRY_COMPARE(spy.count(), frames);
    // Waits on after the expected count, so an extra frame found in leftover bytes would be
    // noticed.
    QTest::qWait(300);
    QCOMPARE(spy.count(), frames);
    // Argument 0 holds the header fields, 1 the sender, 4 the records, 6 the signal level and 7
    // whether parsing succeeded.
    const QList<QVariant> args = spy.last();
    const FieldsStruct fields = args.at(0).value<FieldsStruct>();
    QCOMPARE(fields.cField, quint8(0x00));
    QCOMPARE(fields.ciField, quint8(0x8A));
    // deviceFrame() was given 0x1005; the received value has the two bytes the other way round.
    QCOMPARE(fields.config, quint16(0x0510));
    QCOMPARE(args.at(1).value<DevStruct>(), (DevStruct{0x00001234u, 0x4656, 0x01, 0x07}));
    QCOMPARE(args.at(2).toBool(), false);
    const DataVector records = args.at(4).value<DataVector>();
    QVERIFY(!records.isEmpty());
    QCOMPARE(records.first(), answerRecord);
    QCOMPARE(args.at(6).toInt(), signal);
    QVERIFY(args.at(7).toBool());
}

// The two frames differ in their C field, 44 and 00, so the last check tells which one was
// delivered. The first is cut after 15 bytes and must be thrown away by the timeout.
void ComPortTest::partialFrameClearedAfterTimeout()
{
    QVERIFY(openModem(true));
    QSignalSpy spy(m_port.get(), &wmbus::ComPort::rxWMBus);
    const QString first = deviceFrame({answerRecord}, 0x00008A44);
    const QString second = deviceFrame({answerRecord});
    // Without the clearing, the rest of the first frame would swallow the second.
    QVERIFY(m_sim.send({first.left(30)}));
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("Очистка буфера входящего пакета.")), 5000);
    QVERIFY(m_sim.send({second}));
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(0).value<FieldsStruct>().cField, quint8(0x00));
}

// The simulator is given a level in both rows, but direct mode must ignore it.
void ComPortTest::requestAndAnswer_data()
{
    QTest::addColumn<bool>("direct");
    QTest::addColumn<int>("signal");
    QTest::newRow("direct mode") << true << 255;
    QTest::newRow("modem with RSSI") << false << -56;
}

// The scheduler's dialogue: a request with C field 53 answered by the addressed device.
void ComPortTest::requestAndAnswer()
{
    QFETCH(bool, direct);
    QFETCH(int, signal);
    QVERIFY(m_sim.configure({{"rssi", 0xC8},
                             {"frames", QJsonArray{QJsonObject{{"match", "??53????????????????????5B78563412"},
                                                               {"reply", QJsonArray{deviceFrame({answerRecord})}},
                                                               {"delay_ms", 50}}}}}));
    QVERIFY(openModem(direct));
    QSignalSpy spy(m_port.get(), &wmbus::ComPort::rxWMBus);
    // Addressed to another device, so the pattern does not match and no answer may come. The
    // request after it differs in the address alone.
    QVERIFY(m_port->sendPacket(0x00005B53, 0, true, 0x11111111, 0x07031234, {record("02", "FF10", "FFFF")}));
    QTest::qWait(300);
    QCOMPARE(spy.count(), 0);
    QVERIFY(m_port->sendPacket(0x00005B53, 0, true, 0x12345678, 0x07031234, {record("02", "FF10", "FFFF")}));
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(4).value<DataVector>().first(), answerRecord);
    QCOMPARE(spy.first().at(6).toInt(), signal);
}

// Packet length and speed do not exist for version 04. The driver logs the intended command, then
// refuses without sending it, while the channel still works through the register.
void ComPortTest::oldModemLacksNewCommands()
{
    QVERIFY(m_sim.configure({{"ati", ati("04")}}));
    QVERIFY(openModem());
    // Clears the opening commands. The port keeps the version it read while opening, so it goes on
    // treating the modem as an old one.
    QVERIFY(m_sim.reset());
    QVERIFY(!m_port->configurePacketLength(32));
    QCOMPARE(m_port->errorString(), QStringLiteral("Команда недоступна для данной версии модема."));
    QVERIFY(m_log.contains(QStringLiteral("Команда установки длины пакета 32 модема:")));
    QVERIFY(!m_port->configureRadioSpeed(9600));
    QCOMPARE(m_port->errorString(), QStringLiteral("Команда недоступна для данной версии модема."));
    QVERIFY(m_log.contains(QStringLiteral("Команда установки скорости 9600 радиоканала модема:")));
    QVERIFY(commands().isEmpty());
    QCOMPARE(m_port->workMode(), wmbus::ComPort::ProtocolMode);
    QVERIFY(m_port->configureChannel(5));
    QCOMPARE(commands(), QStringList{QStringLiteral("RM+REG=10,5")});
}

// Closing by hand and destroying the object must behave alike.
void ComPortTest::closingEndsCarrier_data()
{
    QTest::addColumn<bool>("destroy");
    QTest::newRow("closePort") << false;
    QTest::newRow("destructor") << true;
}

// A carrier left on would keep the radio transmitting after the port is gone.
void ComPortTest::closingEndsCarrier()
{
    QFETCH(bool, destroy);
    QVERIFY(openModem());
    QVERIFY(m_port->startCarrier(0));
    QVERIFY(m_sim.state().value("carrier").toBool());
    // The spies are connected before the port goes away and keep their counts after it is
    // destroyed, so signals emitted during destruction can be checked.
    QSignalSpy before(m_port.get(), &wmbus::ComPort::beforeClose);
    QSignalSpy after(m_port.get(), &wmbus::ComPort::afterClose);
    if (destroy)
        m_port.reset();
    else
        QVERIFY(m_port->closePort());
    QCOMPARE(before.count(), 1);
    QCOMPARE(after.count(), 1);
    // Exactly once and as the last command: the carrier is switched off while the port can still
    // send.
    QCOMPARE(commands().count(QStringLiteral("RM+STR=52")), 1);
    QCOMPARE(commands().last(), QStringLiteral("RM+STR=52"));
    QVERIFY(!m_sim.state().value("carrier").toBool());
}

void ComPortTest::clearBuffersDropsPartialFrame()
{
    QVERIFY(openModem(true));
    QSignalSpy spy(m_port.get(), &wmbus::ComPort::rxWMBus);
    const QString frame = deviceFrame({answerRecord});
    QVERIFY(m_sim.send({frame.left(20)}));
    // Waits until the driver has logged the first ten bytes as read. Clearing earlier could miss
    // bytes that arrive afterwards.
    QTRY_COMPARE(m_log.filter(QStringLiteral("<< ")).size(), 1);
    QVERIFY(m_port->clearBuffers(QSerialPort::Input));
    QCOMPARE(m_log.last(), QStringLiteral("Очистка буфера"));
    // Kept, the first half and this rest would make the whole frame.
    QVERIFY(m_sim.send({frame.mid(20)}));
    // The rest may come in more than one read, hence at least two lines.
    QTRY_VERIFY(m_log.filter(QStringLiteral("<< ")).size() >= 2);
    QTest::qWait(100);
    QCOMPARE(spy.count(), 0);
}

// The first row puts a record the parser rejects after a good one; the second has a valid frame
// whose CI field 44 is not supported.
void ComPortTest::parseOutcomes_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<bool>("emitted");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("message");

    QTest::newRow("record error after a record") << deviceFrame({answerRecord, record("00", "13", "AA")}) << true << 1
                                                 << QStringLiteral("Неизвестный тип данных.");
    QTest::newRow("unknown CI") << deviceFrame({answerRecord}, 0x00004400) << false << 0
                                << QStringLiteral("Неизвестный тип WMBus пакета.");
}

// A record error still hands on the frame, with the records before it and the message
// as the last error; a frame of unknown type is only logged.
void ComPortTest::parseOutcomes()
{
    QFETCH(QString, frame);
    QFETCH(bool, emitted);
    QFETCH(int, records);
    QFETCH(QString, message);
    QVERIFY(openModem(true));
    QSignalSpy spy(m_port.get(), &wmbus::ComPort::rxWMBus);
    QVERIFY(m_sim.send({frame}));
    // The message appears in the log in both cases, so it marks the moment when the frame has been
    // dealt with.
    QTRY_VERIFY(m_log.contains(message));
    QCOMPARE(spy.count(), emitted ? 1 : 0);
    if (!emitted) {
        // An unknown frame type is not an error of the port, so the last error stays empty.
        QVERIFY(m_port->errorString().isEmpty());
        return;
    }
    QCOMPARE(m_port->errorString(), message);
    const DataVector data = spy.first().at(4).value<DataVector>();
    QCOMPARE(data.size(), records);
    QCOMPARE(data.first(), answerRecord);
    // The success flag is false although a record was delivered, so receivers can tell a partial
    // result from a whole one.
    QVERIFY(!spy.first().at(7).toBool());
}

void ComPortTest::readRawCount()
{
    QVERIFY(openModem(true));
    QVERIFY(m_port->setFreeMode(true));
    QVERIFY(m_sim.send({QStringLiteral("0102030405")}));
    // The event says that the simulator has sent the bytes; the wait after it lets them reach the
    // port.
    QTRY_COMPARE(m_sim.events(QStringLiteral("tx")).size(), 1);
    QTest::qWait(200);
    // The value already in the vector shows that readRaw() appends and does not replace.
    QVector<quint8> bytes{0xAA};
    // A positive count limits the read to 2 of the 5 bytes; a count of 0 then takes the remaining
    // 3.
    QCOMPARE(m_port->readRaw(bytes, 2), 2);
    QCOMPARE(m_log.last(), QStringLiteral("<< 01 02"));
    QCOMPARE(m_port->readRaw(bytes, 0), 3);
    QCOMPARE(bytes, (QVector<quint8>{0xAA, 0x01, 0x02, 0x03, 0x04, 0x05}));
}

void ComPortTest::portErrors_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    // Pairs each error with the name expected in the log. The empty text marks NoError, which must
    // produce nothing.
    const QList<QPair<QSerialPort::SerialPortError, const char*>> rows{
        {QSerialPort::NoError, ""},
        {QSerialPort::DeviceNotFoundError, "DeviceNotFoundError"},
        {QSerialPort::PermissionError, "PermissionError"},
        {QSerialPort::OpenError, "OpenError"},
        {QSerialPort::ParityError, "ParityError"},
        {QSerialPort::FramingError, "FramingError"},
        {QSerialPort::BreakConditionError, "BreakConditionError"},
        {QSerialPort::WriteError, "WriteError"},
        {QSerialPort::ReadError, "ReadError"},
        {QSerialPort::ResourceError, "ResourceError"},
        {QSerialPort::UnsupportedOperationError, "UnsupportedOperationError"},
        {QSerialPort::UnknownError, "UnknownError"},
        {QSerialPort::TimeoutError, "TimeoutError"},
        {QSerialPort::NotOpenError, "NotOpenError"},
    };
    // A row needs a name, so the empty text is replaced when it starts with the terminating zero.
    for (const auto& row : rows)
        QTest::newRow(*row.second ? row.second : "NoError") << int(row.first) << QString::fromLatin1(row.second);
}

// The port reports its errors through its own signal; the driver's handler is driven
// through the meta-object here, as the port would.
void ComPortTest::portErrors()
{
    QFETCH(int, error);
    QFETCH(QString, text);
    wmbus::ComPort port(nullptr, true);
    QStringList log;
    connect(&port, &wmbus::ComPort::log, this, [&log](const QString& line) { log << line; });
    QSignalSpy errors(&port, &wmbus::ComPort::portError);
    // Caller and port live in the same thread, so the handler runs at once and the log can be
    // checked without waiting.
    QVERIFY(QMetaObject::invokeMethod(&port, "on_handleError",
                                      Q_ARG(QSerialPort::SerialPortError, QSerialPort::SerialPortError(error))));
    if (text.isEmpty()) {
        QVERIFY(log.isEmpty());
        QCOMPARE(errors.count(), 0);
        return;
    }
    QCOMPARE(log, QStringList{QStringLiteral("Ошибка порта: ") + text});
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().value<QSerialPort::SerialPortError>(), QSerialPort::SerialPortError(error));
    // The handler logs and signals but leaves errorString() alone; that text belongs to the
    // operations called on the port.
    QVERIFY(port.errorString().isEmpty());
}

// Replaces the system's port list by fixed entries. The modem is recognised by its description,
// and the blanks around its name are removed.
void ComPortTest::findModemPort()
{
    wmbus::PortEnvironment::setPortLister([] {
        return QList<wmbus::PortEntry>{
            {"COM1", "Communications Port"}, {" COM7 ", "CP2102 Silicon Labs USB"}, {"COM9", "RadioModem_VX12 (COM9)"}};
    });
    QCOMPARE(wmbus::ComPort::findModemPort(), QStringLiteral("COM7"));
    wmbus::ComPort port(nullptr, true);
    // A new port starts with COM1 although the search finds COM7, so a caller has to pass on the
    // found name itself.
    QCOMPARE(port.portName(), QStringLiteral("COM1"));
    wmbus::PortEnvironment::setPortLister([] { return QList<wmbus::PortEntry>{{"COM1", "Communications Port"}}; });
    QVERIFY(wmbus::ComPort::findModemPort().isEmpty());
    // Takes the fixed list out again. A failed check above leaves the function early, and then
    // cleanupTestCase() does it.
    wmbus::PortEnvironment::setPortLister({});
}

// Creates an application object without a GUI, which is enough for the event loop that serial
// ports and timers rely on.
QTEST_GUILESS_MAIN(ComPortTest)
#include "ComPortTest.moc"
