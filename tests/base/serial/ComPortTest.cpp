/*
 * Drives a serial port wrapper against a simulated modem behind a pseudo-terminal, so opening,
 * reading and writing run without hardware. The simulator starts once and is reset before each
 * test or data row. Tests that need a port take it from makePort, which routes the port's log
 * signal into m_log; they then compare return values, signals, lastError and exact log texts.
 * Bytes crossing to or from the simulator arrive through the event loop, so those checks wait. The
 * text, INI and combo box tests call static functions and open no port.
 */
#include "modem/ModemSimulator.h"
#include "serial/ComPort.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using vexa::ComPort;
using vexa::ComPortSettings;

Q_DECLARE_METATYPE(ComPortSettings)

namespace {

// One log entry. The type is a vexa::LogType held as an int, the form in which the tests compare
// it.
struct Line
{
    int type;
    QString text;
};

} // namespace

class SerialPortTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void textForms_data();
    void textForms();
    void settingsFromText_data();
    void settingsFromText();
    void settingsToText();
    void iniFile();
    void openAndClose();
    void openFailure();
    void writeAndRead();
    void readWithoutAutoRead();
    void closedPort();
    void clearBuffers_data();
    void clearBuffers();
    void setters();
    void combos_data();
    void combos();
    void portCombo();

private:
    std::unique_ptr<ComPort> makePort(bool autoRead = true);
    QStringList texts() const;

    // Removed with its contents when the test object is destroyed.
    QTemporaryDir m_tmp;
    ModemSimulator m_sim;
    // Filled by the connection made in makePort and read directly or through texts().
    QList<Line> m_log;
};

void SerialPortTest::initTestCase()
{
    // QSignalSpy stores arguments as QVariant and finds their types by name, so registration must
    // come before the first spy. openFailure later reads a SerialPortError back out of one.
    qRegisterMetaType<vexa::LogType>("vexa::LogType");
    qRegisterMetaType<QSerialPort::SerialPortError>("QSerialPort::SerialPortError");
    // If this check fails, Qt Test skips the test functions, so none of them runs without a
    // simulator.
    QVERIFY2(m_sim.startForTest(QStringLiteral("serial-port")), qPrintable(m_sim.lastError()));
}

void SerialPortTest::cleanupTestCase()
{
    m_sim.stop();
}

void SerialPortTest::init()
{
    // Runs before each data row as well as each plain test. writeAndRead expects exactly one rx
    // event, a count that leftovers from an earlier test would upset.
    QVERIFY(m_sim.reset());
    m_log.clear();
}

// Returns a closed port, owned by the caller and already named after the simulator's driver side.
// With autoRead false, incoming bytes wait until the test calls read().
std::unique_ptr<ComPort> SerialPortTest::makePort(bool autoRead)
{
    auto port = std::make_unique<ComPort>(nullptr, autoRead);
    // Within one thread this connection runs the lambda inside the emitting call, so tests can
    // check m_log right after a port method returns, without waiting.
    connect(port.get(), &ComPort::toLog, this, [this](vexa::LogType type, const QString& text) {
        m_log.append(Line{int(type), text});
    });
    port->setPortName(m_sim.driverPort());
    // setPortName logs a line of its own. Dropping it here lets a test count entries from zero.
    m_log.clear();
    return port;
}

QStringList SerialPortTest::texts() const
{
    QStringList list;
    for (const Line& line : m_log)
        list << line.text;
    return list;
}

// The value -1 marks text that must be refused. The other numbers match the QSerialPort enums,
// where one and a half stop bits is 3 and parity has no value 1.
void SerialPortTest::textForms_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("data 8") << "data"
                            << "8" << 8;
    QTest::newRow("data 5 hex") << "data"
                                << "0x5" << 5;
    QTest::newRow("data 9") << "data"
                            << "9" << -1;
    QTest::newRow("data word") << "data"
                               << "eight" << -1;
    QTest::newRow("stop 1") << "stop"
                            << "1" << 1;
    QTest::newRow("stop 1.5") << "stop"
                              << "1.5" << 3;
    QTest::newRow("stop 2") << "stop"
                            << "2" << 2;
    QTest::newRow("stop with blank") << "stop"
                                     << " 1" << -1;
    QTest::newRow("parity No") << "parity"
                               << "No" << 0;
    QTest::newRow("parity EVEN") << "parity"
                                 << "EVEN" << 2;
    QTest::newRow("parity odd") << "parity"
                                << "odd" << 3;
    QTest::newRow("parity Space") << "parity"
                                  << "Space" << 4;
    QTest::newRow("parity mark") << "parity"
                                 << "mark" << 5;
    QTest::newRow("parity none") << "parity"
                                 << "none" << -1;
}

void SerialPortTest::textForms()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(int, value);
    if (kind == "data") {
        QCOMPARE(ComPort::dataBitsFromText(text), value);
        // The result is compared with the number, not with the input, because "0x5" is read as 5
        // but written back as "5". A refused text gives -1, which prints as Unknown.
        QCOMPARE(ComPort::dataBitsToText(value), value < 0 ? QStringLiteral("Unknown") : QString::number(value));
    } else if (kind == "stop") {
        QCOMPARE(ComPort::stopBitsFromText(text), value);
        if (value > 0)
            QCOMPARE(ComPort::stopBitsToText(value), text);
    } else {
        QCOMPARE(ComPort::parityFromText(text), value);
        // Parsing ignores letter case while printing uses one spelling: "EVEN" becomes 2 and comes
        // back as "Even". Lowering both sides allows for that.
        if (value >= 0)
            QCOMPARE(ComPort::parityToText(value).toLower(), text.toLower());
    }
    // Numbers outside the known sets also print as Unknown. Parity 1 falls in the hole between No
    // (0) and Even (2).
    QCOMPARE(ComPort::stopBitsToText(7), QStringLiteral("Unknown"));
    QCOMPARE(ComPort::parityToText(1), QStringLiteral("Unknown"));
}

// The fields are name, speed, data bits, stop bits and parity, separated by colons. A numeric
// first field is taken as the speed and the name stays COM1, so "4800:7:2:Mark" gives COM1, 4800,
// 7, 2 and 5. Fields left out keep 9600, 8, 1 and 0. An unreadable speed falls back to 9600, but
// the other unreadable parts become -1. Empty text gives an empty name, not COM1.
void SerialPortTest::settingsFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("data");
    QTest::addColumn<int>("stop");
    QTest::addColumn<int>("parity");

    QTest::newRow("name alone") << "COM3"
                                << "COM3" << 9600 << 8 << 1 << 0;
    QTest::newRow("baud alone") << "19200"
                                << "COM1" << 19200 << 8 << 1 << 0;
    QTest::newRow("bad baud") << "COM3:abc:7:2:even"
                              << "COM3" << 9600 << 7 << 2 << 2;
    QTest::newRow("full") << "COM2:57600:8:1.5:Odd"
                          << "COM2" << 57600 << 8 << 3 << 3;
    QTest::newRow("without name") << "4800:7:2:Mark"
                                  << "COM1" << 4800 << 7 << 2 << 5;
    QTest::newRow("empty") << ""
                           << "" << 9600 << 8 << 1 << 0;
    QTest::newRow("unreadable parts") << "COM4:1200:x:3:?"
                                      << "COM4" << 1200 << -1 << -1 << -1;
}

void SerialPortTest::settingsFromText()
{
    QFETCH(QString, text);
    const ComPortSettings s = ComPort::settingsFromText(text);
    QTEST(s.portName, "name");
    QTEST(s.baudRate, "baud");
    QTEST(s.dataBits, "data");
    QTEST(s.stopBits, "stop");
    QTEST(s.parity, "parity");
    // The text form has no place for the buffer size or the control lines, so these keep their
    // defaults whatever the row.
    QCOMPARE(s.bufferSize, 1024);
    QVERIFY(!s.dtr && !s.rts);
}

void SerialPortTest::settingsToText()
{
    // A default-constructed value must print as COM1:9600:8:1:No, the same defaults that the
    // parser fills in.
    ComPortSettings s;
    QCOMPARE(ComPort::settingsToText(s, true), QStringLiteral("COM1:9600:8:1:No"));
    QCOMPARE(ComPort::settingsToText(s, false), QStringLiteral("9600:8:1:No"));
    s.dataBits = -1;
    s.stopBits = 3;
    s.parity = 2;
    QCOMPARE(ComPort::settingsToText(s, false), QStringLiteral("9600:Unknown:1.5:Even"));
    const ComPortSettings back = ComPort::settingsFromText(QStringLiteral("COM5:115200:7:1.5:Space"));
    QCOMPARE(ComPort::settingsToText(back, true), QStringLiteral("COM5:115200:7:1.5:Space"));
}

void SerialPortTest::iniFile()
{
    const QString path = m_tmp.filePath(QStringLiteral("port.ini"));
    ComPortSettings defaults;
    // COM9 and 2 stop bits differ from the built-in COM1 and 1, so the check shows that a missing
    // file yields the caller's defaults.
    defaults.portName = QStringLiteral("COM9");
    defaults.stopBits = 2;
    const ComPortSettings missing =
        ComPort::loadSettings(m_tmp.filePath(QStringLiteral("none.ini")), "modem", defaults);
    QCOMPARE(missing.portName, QStringLiteral("COM9"));
    QCOMPARE(missing.stopBits, 2);

    // Each field gets a value unlike the one in defaults, so a field lost in saving or loading
    // can't be hidden by its fallback.
    ComPortSettings s;
    s.portName = QStringLiteral("/dev/ttyUSB0");
    s.baudRate = 57600;
    s.dataBits = 7;
    s.stopBits = 3;
    s.parity = 5;
    s.dtr = true;
    s.rts = true;
    s.bufferSize = 2048;
    QVERIFY(ComPort::saveSettings(path, QStringLiteral("modem"), s));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString ini = QString::fromUtf8(file.readAll());
    // Fixes the key names and the stored form: stop bits 3 is written as 1.5 and parity 5 as Mark.
    // Only presence is checked, not order or section.
    for (const char* line : {"portname=/dev/ttyUSB0", "baudrate=57600", "bufsize=2048", "databits=7", "stopbits=1.5",
                             "parity=Mark", "dtr=true", "rts=true"})
        QVERIFY2(ini.contains(QLatin1String(line)), line);
    const ComPortSettings back = ComPort::loadSettings(path, QStringLiteral("modem"), defaults);
    // This compares the five fields of the text form; the buffer size and control lines need the
    // separate checks that follow.
    QCOMPARE(ComPort::settingsToText(back, true), ComPort::settingsToText(s, true));
    QCOMPARE(back.bufferSize, 2048);
    QVERIFY(back.dtr && back.rts);
    // A folder in the file's place cannot be written.
    QVERIFY(!ComPort::saveSettings(m_tmp.path(), QStringLiteral("modem"), s));
}

void SerialPortTest::openAndClose()
{
    auto port = makePort();
    const QString name = m_sim.driverPort();
    QSignalSpy before(port.get(), &ComPort::beforeOpen);
    QSignalSpy after(port.get(), &ComPort::afterOpen);
    QSignalSpy beforeClose(port.get(), &ComPort::beforeClose);
    QSignalSpy afterClose(port.get(), &ComPort::afterClose);
    // Closing a port that isn't open succeeds and logs nothing.
    QVERIFY(port->close());
    QVERIFY(m_log.isEmpty());
    QVERIFY2(port->open(QIODevice::ReadWrite), qPrintable(port->lastError()));
    QCOMPARE(before.count(), 1);
    QCOMPARE(after.count(), 1);
    QCOMPARE(texts(), QStringList{QStringLiteral("Порт %1: Открыт.").arg(name)});
    QCOMPARE(m_log.last().type, int(vexa::LogInfo));
    // Opening again in the same mode succeeds without reopening: no second afterOpen and no new
    // log line.
    QVERIFY(port->open(QIODevice::ReadWrite));
    QCOMPARE(after.count(), 1);
    QCOMPARE(m_log.size(), 1);
    // Another mode closes first.
    QVERIFY(port->open(QIODevice::ReadOnly));
    QCOMPARE(beforeClose.count(), 1);
    QCOMPARE(afterClose.count(), 1);
    QCOMPARE(texts().mid(1),
             (QStringList{QStringLiteral("Порт %1: Закрыт.").arg(name), QStringLiteral("Порт %1: Открыт.").arg(name)}));
    // Destroying an open port closes it, with the signal and the log line still delivered. The
    // spies keep their counts after the port is gone.
    port.reset();
    QCOMPARE(afterClose.count(), 2);
    QCOMPARE(m_log.last().text, QStringLiteral("Порт %1: Закрыт.").arg(name));
}

void SerialPortTest::openFailure()
{
    auto port = makePort();
    const QString absent = m_tmp.filePath(QStringLiteral("absent"));
    port->setPortName(absent);
    // The loop at the end checks the type of every entry, so the line logged by the rename must be
    // gone first.
    m_log.clear();
    QSignalSpy after(port.get(), &ComPort::afterOpen);
    QSignalSpy errors(port.get(), &ComPort::errorOccurred);
    QVERIFY(!port->open(QIODevice::ReadWrite));
    QCOMPARE(after.count(), 0);
    QVERIFY2(port->lastError().startsWith(QStringLiteral("Порт %1: Ошибка при открытии. ").arg(absent)),
             qPrintable(port->lastError()));
    QVERIFY(port->lastError().endsWith(QLatin1Char('.')));
    QVERIFY(!errors.isEmpty());
    // The number of error signals is left open; the last one must carry the cause.
    QCOMPARE(errors.last().first().value<QSerialPort::SerialPortError>(), QSerialPort::DeviceNotFoundError);
    QVERIFY(texts().contains(QStringLiteral("Порт %1: Устройство не найдено.").arg(absent)));
    // Two kinds of line are expected: the device error, found anywhere in the log, and the summary
    // of the failed open, which must come last and equal lastError().
    QCOMPARE(m_log.last().text, port->lastError());
    for (const Line& line : qAsConst(m_log))
        QCOMPARE(line.type, int(vexa::LogError));
}

void SerialPortTest::writeAndRead()
{
    auto port = makePort();
    QVERIFY(port->open(QIODevice::ReadWrite));
    const QString name = m_sim.driverPort();
    // The log shows bytes as upper-case hex with a space after each one, so 01AB appears as "01 AB
    // " with a trailing space.
    QCOMPARE(port->write(QByteArray::fromHex("01AB")), qint64(2));
    QCOMPARE(m_log.last().text, QStringLiteral("Порт %1: 01 AB ").arg(name));
    QCOMPARE(m_log.last().type, int(vexa::LogSent));
    QVERIFY(port->write(QByteArray()) == 0);
    // The simulator receives the bytes asynchronously, hence the wait. The empty write just before
    // returns 0.
    QTRY_COMPARE(m_sim.events(QStringLiteral("rx")).size(), 1);
    QCOMPARE(m_sim.events(QStringLiteral("rx")).first().toObject().value("rx").toString(), QStringLiteral("01AB"));

    QSignalSpy rx(port.get(), &ComPort::rxBytes);
    QSignalSpy ready(port.get(), &ComPort::readyRead);
    QVERIFY(m_sim.send({QStringLiteral("01AB")}));
    QTRY_COMPARE(rx.count(), 1);
    QCOMPARE(rx.first().first().toByteArray(), QByteArray::fromHex("01AB"));
    QCOMPARE(ready.count(), 1);
    QCOMPARE(m_log.last().text, QStringLiteral("Порт %1: 01 AB ").arg(name));
    QCOMPARE(m_log.last().type, int(vexa::LogReceived));
    // The data were taken by the automatic read.
    QVERIFY(port->read().isEmpty());
    // An empty read on an open port leaves no entry, so the last line is still the received data.
    QCOMPARE(m_log.last().type, int(vexa::LogReceived));
}

void SerialPortTest::readWithoutAutoRead()
{
    auto port = makePort(false);
    QVERIFY(port->open(QIODevice::ReadWrite));
    QSignalSpy rx(port.get(), &ComPort::rxBytes);
    QSignalSpy ready(port.get(), &ComPort::readyRead);
    QVERIFY(m_sim.send({QStringLiteral("10203040")}));
    QTRY_VERIFY(ready.count() > 0);
    QByteArray data;
    // The four bytes may come in pieces, and each retry of this expression reads again and
    // appends: two bytes, then two more, reach the size of 4. Evaluating it once more adds nothing
    // when the port is drained.
    QTRY_VERIFY((data += port->read()).size() == 4);
    QCOMPARE(data, QByteArray::fromHex("10203040"));
    // Without automatic reading, readyRead is still emitted but rxBytes is not.
    QCOMPARE(rx.count(), 0);
}

void SerialPortTest::closedPort()
{
    auto port = makePort();
    const QString name = m_sim.driverPort();
    // A write to a closed port reports 0 bytes, not -1, so callers tell the failure from an empty
    // write by lastError().
    QCOMPARE(port->write(QByteArray("abc")), qint64(0));
    QCOMPARE(port->lastError(), QStringLiteral("Порт %1: Ошибка записи - порт закрыт.").arg(name));
    QCOMPARE(m_log.last().type, int(vexa::LogError));
    QVERIFY(port->read().isEmpty());
    QCOMPARE(port->lastError(), QStringLiteral("Порт %1: Ошибка чтения - порт закрыт.").arg(name));
}

void SerialPortTest::clearBuffers_data()
{
    QTest::addColumn<int>("directions");
    QTest::addColumn<QString>("text");
    QTest::newRow("both") << int(QSerialPort::AllDirections) << QStringLiteral("входящий и исходящий");
    QTest::newRow("input") << int(QSerialPort::Input) << QStringLiteral("входящий");
    QTest::newRow("output") << int(QSerialPort::Output) << QStringLiteral("исходящий");
    // With no direction chosen the call still logs, and the buffer's name in the line is empty.
    QTest::newRow("neither") << 0 << QString();
}

void SerialPortTest::clearBuffers()
{
    QFETCH(int, directions);
    QFETCH(QString, text);
    auto port = makePort();
    QVERIFY(port->open(QIODevice::ReadWrite));
    const QString name = m_sim.driverPort();
    port->clearBuffers(QSerialPort::Directions(directions));
    QCOMPARE(m_log.last().text, QStringLiteral("Порт %1: Очищен буфер %2.").arg(name, text));
}

// The first half works on a closed port, where the setters store and log values; the second half
// opens it and checks how settings reach the device.
void SerialPortTest::setters()
{
    auto port = makePort();
    const QString name = m_sim.driverPort();
    QVERIFY(port->setBaudRate(19200));
    QCOMPARE(m_log.last().text, QStringLiteral("Порт %1: Установлена скорость 19200.").arg(name));
    QVERIFY(port->setStopBits(3));
    QCOMPARE(m_log.last().text, QStringLiteral("Порт %1: Установлены стоповые биты 1.5.").arg(name));
    QVERIFY(port->setParity(2));
    QCOMPARE(m_log.last().text, QStringLiteral("Порт %1: Установлена четность Even.").arg(name));
    QVERIFY(port->setBufferSize(4096));
    QCOMPARE(m_log.last().text, QStringLiteral("Порт %1: Установлен размер буфера 4096.").arg(name));
    QVERIFY(port->setPortName(QStringLiteral("COM4")));
    // The rename is logged under the old name, with the new one in the text.
    QCOMPARE(m_log.last().text, QStringLiteral("Порт %1: Изменение имени на COM4.").arg(name));
    const ComPortSettings s = port->settings();
    QCOMPARE(ComPort::settingsToText(s, true), QStringLiteral("COM4:19200:8:1.5:Even"));
    QCOMPARE(s.bufferSize, 4096);

    // A pseudo-terminal has no modem-control lines: setting DTR fails and says so.
    port->setPortName(m_sim.driverPort());
    QVERIFY(port->open(QIODevice::ReadWrite));
    QVERIFY(!port->setDtr(true));
    QCOMPARE(port->lastError(), QStringLiteral("Порт %1: Ошибка при установке DTR = вкл.").arg(name));
    QVERIFY2(port->applySettings(ComPort::settingsFromText(m_sim.driverPort() + ":2400:8:1:No")),
             qPrintable(port->lastError()));
    // The text carries no buffer size, so applying it replaces the 4096 set earlier with the
    // default 1024. That line comes last in the log.
    QCOMPARE(m_log.last().text, QStringLiteral("Порт %1: Установлен размер буфера 1024.").arg(name));
    QCOMPARE(ComPort::settingsToText(port->settings(), false), QStringLiteral("2400:8:1:No"));
    // The line discipline of a pseudo-terminal keeps 8 data bits: the first setter that
    // fails stops the rest.
    m_log.clear();
    QVERIFY(!port->applySettings(m_sim.driverPort(), 4800, 7, 2, 3, 2048));
    QCOMPARE(port->lastError(), QStringLiteral("Порт %1: Ошибка при установке бит данных 7.").arg(name));
    // The name and speed lines precede the failure, so applySettings handles those before the data
    // bits. Setting the name the port already has is logged as well.
    QCOMPARE(texts().mid(0, 2), (QStringList{QStringLiteral("Порт %1: Изменение имени на %1.").arg(name),
                                             QStringLiteral("Порт %1: Установлена скорость 4800.").arg(name)}));
    QVERIFY(texts().contains(port->lastError()));
    // No line about stop bits or the buffer size may appear, since both come after the data bits.
    QVERIFY(texts().filter(QStringLiteral("стоповые")).isEmpty());
    QVERIFY(texts().filter(QStringLiteral("буфера")).isEmpty());
}

// A value missing from a list selects a fixed entry instead of leaving the box blank: speed 1234
// shows 300, and parity 1 shows No.
void SerialPortTest::combos_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("items");
    QTest::addColumn<QString>("current");

    QTest::newRow("baud 9600") << "baud" << 9600 << 10 << "9600";
    QTest::newRow("baud unknown") << "baud" << 1234 << 10 << "300";
    QTest::newRow("data 8") << "data" << 8 << 4 << "8";
    QTest::newRow("data unknown") << "data" << 9 << 4 << "5";
    QTest::newRow("stop 1.5") << "stop" << 3 << 3 << "1.5";
    QTest::newRow("stop unknown") << "stop" << 0 << 3 << "1";
    QTest::newRow("parity odd") << "parity" << 3 << 5 << "Odd";
    QTest::newRow("parity unknown") << "parity" << 1 << 5 << "No";
}

void SerialPortTest::combos()
{
    QFETCH(QString, kind);
    QFETCH(int, value);
    QComboBox box;
    // Proves that filling clears the box first. If this item stayed, the speed list would count 11
    // entries, not 10.
    box.addItem(QStringLiteral("stale"));
    if (kind == "baud")
        ComPort::fillBaudRateCombo(&box, value);
    else if (kind == "data")
        ComPort::fillDataBitsCombo(&box, value);
    else if (kind == "stop")
        ComPort::fillStopBitsCombo(&box, value);
    else
        ComPort::fillParityCombo(&box, value);
    QTEST(box.count(), "items");
    QTEST(box.currentText(), "current");
    // Entries must carry item data besides their text; the last one is checked as a sample.
    QCOMPARE(box.itemData(box.count() - 1).isValid(), true);
    // A null box must be accepted. There is nothing to compare, so returning without a crash is
    // the check.
    ComPort::fillParityCombo(nullptr, 0);
}

void SerialPortTest::portCombo()
{
    QComboBox box;
    // An editable box can show a name that isn't among the listed ports; the fixed box below
    // can't. That second check relies on the machine listing no COM42.
    box.setEditable(true);
    ComPort::fillPortCombo(&box, QStringLiteral("COM42"));
    QCOMPARE(box.currentText(), QStringLiteral("COM42"));
    QComboBox fixed;
    ComPort::fillPortCombo(&fixed, QStringLiteral("COM42"));
    QVERIFY(fixed.currentText() != QStringLiteral("COM42"));
}

// QComboBox needs a QApplication, which this macro creates when Qt Widgets is in use.
QTEST_MAIN(SerialPortTest)
#include "ComPortTest.moc"
