/*
 * Drives a serial radio modem by switching between command mode, where DTR is on and each text
 * command blocks for its reply, and protocol mode, where received bytes are assembled into frames
 * and published through rxWMBus. openPort must succeed before sending, since it learns the
 * identity and version that later commands and frames depend on. State says whether the link is
 * idle, emitting a carrier or working, while WorkMode says who reads the incoming bytes. One timer
 * serves both the carrier duration and the expiry of partial frames. Most failures leave their
 * text in m_error and return false.
 */
#include "wmbus/ComPort.h"

#include "metering/Identifiers.h"
#include "util/SystemInfo.h"
#include "wmbus/FrameBuilder.h"
#include "wmbus/FrameParser.h"
#include "wmbus/HexText.h"
#include "wmbus/ModemReply.h"
#include "wmbus/PortEnvironment.h"
#include "wmbus/Texts.h"

#include <iterator>
#include <limits>

namespace wmbus {

namespace {

// The position in this table is what RM+BDR sends, so the order is part of the modem protocol:
// 2400 is sent as 2 and 9600 as 4. Inserting or sorting entries would change the meaning of the
// command.
constexpr int rates[] = {600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr int commandTries = 3;
constexpr int replyWaitMs = 1000;
// Silence after which a partly received frame is dropped. Each new chunk in protocol mode restarts
// the wait.
constexpr int partialFrameMs = 2000;
constexpr int configurePauseMs = 300;
constexpr int atCommandPauseMs = 200;
constexpr int maxWriteCalls = 5;
constexpr int readBufferSize = 2048;
constexpr quint8 maxChannel = 16;
constexpr int newCommandsVersion = 5; // modems from this version on know RM+CH, RM+LEN and RM+BDR
constexpr int noSignal = 255;

const char* const modemDescriptions[] = {"RadioModem_VX12", "Silicon_Labs", "Silicon Labs"};

// The identity a driver in direct mode sends with.
DevStruct directIdentity()
{
    return DevStruct{0x88880000u, talvix::manufacturerIdFromText(QStringLiteral("UVB")), 0x02, 0x36};
}

// An empty result means the level is unsupported. The public setters use that as their range
// check, so a new level needs no more than a new case here.
QString powerCode(qint8 power)
{
    switch (power) {
    case -10:
        return QStringLiteral("52");
    case 0:
        return QStringLiteral("81");
    case 5:
        return QStringLiteral("132");
    case 10:
        return QStringLiteral("192");
    default:
        return QString();
    }
}

QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

// Returns an untranslated key, which on_handleError passes to tr(). The context given to the
// macros must stay the class name, or the lookup there finds no translation. NoError gives null,
// which keeps the handler silent.
const char* portErrorText(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return QT_TRANSLATE_NOOP("wmbus::ComPort", "DeviceNotFoundError");
    case QSerialPort::PermissionError:
        return QT_TRANSLATE_NOOP("wmbus::ComPort", "PermissionError");
    case QSerialPort::OpenError:
        return QT_TRANSLATE_NOOP("wmbus::ComPort", "OpenError");
    case QSerialPort::ParityError:
        return QT_TRANSLATE_NOOP("wmbus::ComPort", "ParityError");
    case QSerialPort::FramingError:
        return QT_TRANSLATE_NOOP("wmbus::ComPort", "FramingError");
    case QSerialPort::BreakConditionError:
        return QT_TRANSLATE_NOOP("wmbus::ComPort", "BreakConditionError");
    case QSerialPort::WriteError:
        return QT_TRANSLATE_NOOP("wmbus::ComPort", "WriteError");
    case QSerialPort::ReadError:
        return QT_TRANSLATE_NOOP("wmbus::ComPort", "ReadError");
    case QSerialPort::ResourceError:
        return QT_TRANSLATE_NOOP("wmbus::ComPort", "ResourceError");
    case QSerialPort::UnsupportedOperationError:
        return QT_TRANSLATE_NOOP("wmbus::ComPort", "UnsupportedOperationError");
    case QSerialPort::UnknownError:
        return QT_TRANSLATE_NOOP("wmbus::ComPort", "UnknownError");
    case QSerialPort::TimeoutError:
        return QT_TRANSLATE_NOOP("wmbus::ComPort", "TimeoutError");
    case QSerialPort::NotOpenError:
        return QT_TRANSLATE_NOOP("wmbus::ComPort", "NotOpenError");
    case QSerialPort::NoError:
        break;
    }
    return nullptr;
}

} // namespace

// Sets up the port object without opening it. The first available port and 57600 baud 8N1 are
// defaults that setPortName and setPortSettings can replace before openPort.
ComPort::ComPort(QObject* parent, bool directMode)
    : QObject(parent)
    , m_directMode(directMode)
{
    registerFrameTypes();
    m_port = new QSerialPort(this);
    const QList<PortEntry> ports = PortEnvironment::availablePorts();
    if (!ports.isEmpty())
        m_port->setPortName(ports.first().name.trimmed());
    m_port->setBaudRate(57600, QSerialPort::AllDirections);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    m_port->setReadBufferSize(readBufferSize);
    m_assembler.setLogSink([this](const QString& line) { emit log(line); });

    connect(&m_timer, &QTimer::timeout, this, &ComPort::on_Timer);
    connect(m_port, &QSerialPort::readyRead, this, &ComPort::on_portReadyRead);
    connect(m_port, &QSerialPort::errorOccurred, this, &ComPort::on_handleError);
    // Direct connections run in the order they are made, so the private slot of each pair logs or
    // cleans up before the public signal reaches outside listeners.
    connect(m_port, &QSerialPort::dataTerminalReadyChanged, this, &ComPort::on_Dtr);
    connect(m_port, &QSerialPort::dataTerminalReadyChanged, this, &ComPort::dtr);
    connect(m_port, &QSerialPort::requestToSendChanged, this, &ComPort::on_Rts);
    connect(m_port, &QSerialPort::requestToSendChanged, this, &ComPort::rts);
    connect(m_port, &QSerialPort::bytesWritten, this, &ComPort::on_BytesWritten);
    connect(m_port, &QSerialPort::aboutToClose, this, &ComPort::on_BeforeClosePort);
    connect(m_port, &QSerialPort::aboutToClose, this, &ComPort::beforeClose);
}

ComPort::~ComPort()
{
    m_timer.stop();
    if (m_port && m_port->isOpen()) {
        // The carrier command needs an open port, so it has to come before close().
        if (!m_directMode && m_state == Carrier)
            carrierOff();
        m_port->close();
        emit afterClose();
    }
    // The port is also a child of this object, but deleting it here lets its last signals run
    // while the timer and the assembler still exist. Left to the QObject destructor, it would
    // outlive those members.
    delete m_port;
}

// Gives the first port, in list order, whose description contains one of the known texts, or an
// empty string when none matches. It selects nothing; the caller passes the name to setPortName.
QString ComPort::findModemPort()
{
    const QList<PortEntry> ports = PortEnvironment::availablePorts();
    for (const PortEntry& port : ports) {
        for (const char* description : modemDescriptions) {
            if (port.description.contains(QLatin1String(description)))
                return port.name.trimmed();
        }
    }
    return QString();
}

// Gives the number RM+BDR expects, or -1 for an unlisted rate. Callers test for -1 before
// setRadioSpeed, which formats the index without checking it.
int ComPort::radioRateIndex(int rate)
{
    for (int i = 0; i < int(std::size(rates)); ++i) {
        if (rates[i] == rate)
            return i;
    }
    return -1;
}

bool ComPort::setPortName(const QString& name)
{
    if (!m_port)
        return false;
    m_port->setPortName(name);
    return true;
}

bool ComPort::setPortSettings(qint32 baudRate, QSerialPort::DataBits dataBits, QSerialPort::StopBits stopBits,
                              QSerialPort::Parity parity, QSerialPort::FlowControl flowControl)
{
    if (!m_port)
        return false;
    // Stops at the first setting that is refused; those before it stay applied.
    return m_port->setBaudRate(baudRate, QSerialPort::AllDirections) && m_port->setDataBits(dataBits)
           && m_port->setStopBits(stopBits) && m_port->setParity(parity) && m_port->setFlowControl(flowControl);
}

QString ComPort::errorString() const
{
    return m_error;
}

QString ComPort::portName() const
{
    return m_port ? m_port->portName() : QString();
}

// A port that is already open is left as it is and counts as success. Otherwise m_state stays Idle
// until the last step, so on_portReadyRead ignores whatever arrives during configuration.
bool ComPort::openPort()
{
    if (!checkPort())
        return false;
    if (m_port->isOpen())
        return true;
    if (!initPort()) {
        emit log(m_error);
        return false;
    }
    m_port->clear(QSerialPort::AllDirections);
    // Length and rate start from these values at every opening, whereas m_channel and m_power keep
    // the last values the modem accepted and are sent again below.
    m_packetLength = 64;
    m_radioRate = 2400;
    if (m_directMode) {
        m_own = directIdentity();
        m_port->clear(QSerialPort::AllDirections);
        clearFrame();
        m_state = Work;
        m_workMode = ProtocolMode;
        return true;
    }
    setWorkMode(CommandMode);
    // The query must come first: it fills m_own.ver, which selects the channel command and decides
    // whether length and rate can be set at all.
    bool ok = queryModemInfo() && setChannel(m_channel) && setPower(m_power);
    if (ok && m_own.ver >= newCommandsVersion)
        ok = setPacketLength(64) && setRadioSpeed(2400);
    if (!ok) {
        releasePort();
        return false;
    }
    // A refusal is not fatal. The port still opens, and frames are then reported with level 255.
    m_rssiOn = enableRssi();
    setWorkMode(ProtocolMode);
    m_port->clear(QSerialPort::AllDirections);
    clearFrame();
    m_state = Work;
    return true;
}

bool ComPort::closePort()
{
    if (!checkPort())
        return false;
    if (m_port->isOpen())
        releasePort();
    return true;
}

// Emits beforeOpen even when opening then fails; afterOpen follows success alone. No modem command
// is sent here, so direct mode shares this step.
bool ComPort::initPort()
{
    m_state = Idle;
    m_workMode = ProtocolMode;
    emit beforeOpen();
    if (!m_port->open(QIODevice::ReadWrite)) {
        m_error = texts::tr(texts::openFailed) + m_port->portName();
        return false;
    }
    clearFrame();
    emit afterOpen();
    emit log(texts::tr(texts::portPrefix) + m_port->portName() + texts::tr(texts::portOpened));
    return true;
}

// Shared by closePort and a failed openPort. It leaves m_error alone when no carrier is on, so the
// reason for a failed opening survives the cleanup.
void ComPort::releasePort()
{
    if (!m_directMode && m_state == Carrier)
        carrierOff();
    if (m_port->isOpen()) {
        m_port->close();
        emit afterClose();
    }
    clearFrame();
    m_state = Idle;
    m_rssiOn = false;
    emit log(texts::tr(texts::portClosed));
}

// Builds the frame with the sender identity found by openPort and hands it to sendRaw. It is
// refused while the carrier is on, because checkWork requires the Work state.
bool ComPort::sendPacket(quint32 header, quint16 config, bool longHeader, quint32 slaveIdent, quint32 slaveManVerType,
                         const DataVector& records)
{
    if (!checkWork())
        return false;
    FrameRequest request;
    request.own = m_own;
    request.header = header;
    request.config = config;
    request.longHeader = longHeader;
    request.slaveIdent = slaveIdent;
    request.slaveManVerType = slaveManVerType;
    QByteArray frame;
    if (!buildFrame(request, records, frame, m_error))
        return false;
    return sendRaw(frame);
}

// Success means the port has taken all bytes, not that they have left it; on_BytesWritten logs
// that later. Empty input succeeds without a write.
bool ComPort::sendRaw(const QByteArray& bytes)
{
    if (!checkWork())
        return false;
    QByteArray rest = bytes;
    // The port may take part of the data: of 100 bytes it might accept 60, leaving 40 for the next
    // call. A call that takes nothing still counts towards the limit, so the loop ends.
    for (int call = 0; call < maxWriteCalls && !rest.isEmpty(); ++call) {
        const qint64 written = m_port->write(rest);
        if (written < 0)
            return fail(texts::writeFailed);
        if (written == 0)
            continue;
        emit log(QStringLiteral(">> ")
                 + hexBytes(reinterpret_cast<const quint8*>(rest.constData()), int(written), QString(),
                            QStringLiteral(" ")));
        rest.remove(0, int(written));
    }
    if (!rest.isEmpty())
        return fail(texts::notSent);
    return true;
}

// Appends to out and returns the number of bytes added, 0 if none are waiting or -1 if the port is
// not open. A count of 0 or less reads everything. It suits free mode, because in protocol mode
// on_portReadyRead takes the bytes first.
int ComPort::readRaw(QVector<quint8>& out, int count)
{
    if (!checkOpen())
        return -1;
    const QByteArray data = count > 0 ? m_port->read(count) : m_port->readAll();
    const auto* begin = reinterpret_cast<const quint8*>(data.constData());
    if (!data.isEmpty())
        emit log(QStringLiteral("<< ") + hexList(begin, data.size()));
    out.append(QVector<quint8>(begin, begin + data.size()));
    return data.size();
}

// Sends the command once and accepts any reply that is not blank, without judging its content. The
// reply is handed out even when empty, but left untouched if an earlier check fails. The port ends
// in protocol mode, even if it was in free mode before.
bool ComPort::sendAtCommand(const QString& command, QString* reply)
{
    if (!checkOpen())
        return false;
    if (command.isEmpty())
        return fail(texts::emptyCommand);
    vexa::pause(atCommandPauseMs);
    setWorkMode(CommandMode);
    emit log(texts::tr(texts::atCommand));
    const QString answer = execCommand(command);
    setWorkMode(ProtocolMode);
    if (reply)
        *reply = answer;
    if (answer.isEmpty())
        return fail(texts::noResult);
    return true;
}

// Channel, power and rate are checked before the modem is touched, so a bad value among them
// changes nothing.
bool ComPort::setRadioParameters(quint8 channel, qint8 power, quint8 packetLength, int rate, bool freeMode)
{
    if (!checkOpen() || !checkRf())
        return false;
    if (channel > maxChannel)
        return fail(texts::badChannel);
    if (powerCode(power).isEmpty())
        return fail(texts::badPower);
    if (radioRateIndex(rate) < 0)
        return fail(texts::badRate);
    vexa::pause(configurePauseMs);
    setWorkMode(CommandMode);
    // Values equal to the remembered ones are skipped: if power alone goes from 10 to 5, the one
    // command sent is RM+PAT=132. This also lets older modems pass with length 64 and rate 2400,
    // which they have no command to set. A failed step ends the chain, and the steps before it
    // stay in force.
    const bool steps = (packetLength == m_packetLength || setPacketLength(packetLength))
                       && (rate == m_radioRate || setRadioSpeed(rate)) && (channel == m_channel || setChannel(channel));
    if (!steps) {
        setWorkMode(ProtocolMode);
        return false;
    }
    const bool ok = power == m_power || setPower(power);
    setWorkMode(freeMode && ok ? FreeMode : ProtocolMode);
    return ok;
}

// Unlike setRadioParameters, the single-value setters send their command even when the value is
// unchanged.
bool ComPort::configureChannel(quint8 channel)
{
    if (!checkOpen() || !checkRf())
        return false;
    if (channel > maxChannel)
        return fail(texts::badChannel);
    return configure([this, channel] { return setChannel(channel); });
}

bool ComPort::configurePower(qint8 power)
{
    if (!checkOpen() || !checkRf())
        return false;
    if (powerCode(power).isEmpty())
        return fail(texts::badPower);
    return configure([this, power] { return setPower(power); });
}

bool ComPort::configureRadioSpeed(int rate)
{
    if (!checkOpen() || !checkRf())
        return false;
    if (radioRateIndex(rate) < 0)
        return fail(texts::badRate);
    return configure([this, rate] { return setRadioSpeed(rate); });
}

bool ComPort::configurePacketLength(quint8 length)
{
    if (!checkOpen() || !checkRf())
        return false;
    return configure([this, length] { return setPacketLength(length); });
}

// A configuration step: the modem takes commands only while DTR is on.
bool ComPort::configure(const std::function<bool()>& command)
{
    vexa::pause(configurePauseMs);
    setWorkMode(CommandMode);
    const bool ok = command();
    // Runs after failure too, so DTR does not stay on and reception resumes. A free mode set
    // earlier is not restored.
    setWorkMode(ProtocolMode);
    return ok;
}

// Free mode keeps DTR off as protocol mode does, but on_portReadyRead then leaves the bytes in the
// port for readRaw.
bool ComPort::setFreeMode(bool on)
{
    if (!checkOpen())
        return false;
    setWorkMode(on ? FreeMode : ProtocolMode);
    return true;
}

// With msec of 0 or less the carrier has no time limit and lasts until stopCarrier or closing.
bool ComPort::startCarrier(qint64 msec)
{
    if (!checkOpen() || !checkRf())
        return false;
    m_timer.stop();
    clearFrame();
    if (!carrierOn())
        return false;
    // Must follow carrierOn, because execCommand stops this same timer. QTimer takes an int, hence
    // the cap for longer durations.
    if (msec > 0)
        m_timer.start(int(qMin<qint64>(msec, std::numeric_limits<int>::max())));
    emit beginCarrier();
    return true;
}

// If the modem refuses, the state stays Carrier and endCarrier is not emitted, but the time limit
// is already cancelled.
bool ComPort::stopCarrier()
{
    if (!checkOpen() || !checkRf())
        return false;
    m_timer.stop();
    if (!carrierOff())
        return false;
    emit endCarrier();
    return true;
}

bool ComPort::clearBuffers(QSerialPort::Directions directions)
{
    if (!checkPort())
        return false;
    emit log(texts::tr(texts::clearing));
    m_port->clear(directions);
    // A partly assembled frame is received data, so it goes with the input buffer and survives a
    // clearing of output alone.
    if (directions & QSerialPort::Input)
        clearFrame();
    return true;
}

// Feeds the same assembler as on_portReadyRead. After true the frame is ready for parsePacket,
// which does not clear it.
bool ComPort::assembleFrame(quint8 byte)
{
    return m_assembler.addByte(byte);
}

// A frame with a bad length or unknown type is logged and dropped. One that parses with an error
// is still emitted, with ok false and its text in m_error. The level sent along is the current
// m_rssi, so that must be set beforehand.
void ComPort::parsePacket()
{
    emit log(texts::tr(texts::parsing));
    ParsedFrame frame;
    switch (parseFrame(m_assembler.frame(), frame)) {
    case ParseResult::BadLength:
        emit log(texts::tr(texts::badLength));
        return;
    case ParseResult::UnknownType:
        emit log(texts::tr(texts::unknownType));
        return;
    case ParseResult::Parsed:
        break;
    }
    if (!frame.ok) {
        m_error = frame.error;
        emit log(frame.error);
    }
    emit rxWMBus(frame.fields, frame.devMain, frame.devSlaveExists, frame.devSlave, frame.records, frame.dataBytes,
                 m_rssi, frame.ok);
}

// Blocks for up to a second and returns the trimmed reply, or an empty string on silence. Command
// mode must be set first: readyRead also fires during the wait, and in protocol mode with state
// Work on_portReadyRead would consume the reply. It stops m_timer, so a caller needing a timeout
// starts it afterwards.
QString ComPort::execCommand(const QString& command)
{
    emit log(command);
    m_timer.stop();
    clearFrame();
    m_port->clear(QSerialPort::AllDirections);
    m_port->write((command + QStringLiteral("\r\n")).toLocal8Bit());
    const QString reply = m_port->waitForReadyRead(replyWaitMs) ? ModemReply::text(m_port->readAll()) : QString();
    emit log(reply);
    m_port->clear(QSerialPort::AllDirections);
    return reply.trimmed();
}

// Repeats on silence and on refusal alike, so a dead modem blocks for about three seconds. The
// failure text is stored after the last try.
bool ComPort::runModemCommand(const QString& command, const char* failure)
{
    for (int attempt = 0; attempt < commandTries; ++attempt) {
        const QString reply = execCommand(command);
        if (ModemReply::accepted(reply))
            return true;
    }
    return fail(failure);
}

bool ComPort::queryModemInfo()
{
    emit log(texts::tr(texts::infoCommand));
    // Cleared first so that a failed query does not leave the identity of a previously opened
    // modem.
    m_own = DevStruct();
    for (int attempt = 0; attempt < commandTries; ++attempt) {
        const QString reply = execCommand(QStringLiteral("RM+ATI"));
        // Silence is retried, but an answer that cannot be read fails at once.
        if (ModemReply::answered(reply))
            return ModemReply::readInfo(reply, &m_own) || fail(texts::infoFailed);
    }
    return fail(texts::infoFailed);
}

bool ComPort::enableRssi()
{
    emit log(texts::tr(texts::rssiCommand));
    return runModemCommand(QStringLiteral("RM+LQI=1"), texts::rssiFailed);
}

// Channel 3 goes out as RM+REG=10,3 below version 5 and as RM+CH=3 from then on. As in the other
// setters, the member changes after the modem accepts, so setRadioParameters can rely on it when
// skipping equal values.
bool ComPort::setChannel(quint8 channel)
{
    emit log(texts::tr(texts::channelCommand) + QString::number(channel) + texts::tr(texts::modemCommandEnd));
    const QString command = m_own.ver < newCommandsVersion ? QStringLiteral("RM+REG=10,%1").arg(channel)
                                                           : QStringLiteral("RM+CH=%1").arg(channel);
    if (!runModemCommand(command, texts::channelFailed))
        return false;
    m_channel = channel;
    return true;
}

bool ComPort::setPacketLength(quint8 length)
{
    emit log(texts::tr(texts::lengthCommand) + QString::number(length) + texts::tr(texts::modemCommandEnd));
    if (m_own.ver < newCommandsVersion)
        return fail(texts::notForVersion);
    if (!runModemCommand(QStringLiteral("RM+LEN=%1").arg(length), texts::lengthFailed))
        return false;
    m_packetLength = length;
    return true;
}

// Sends the table index rather than the rate, so 2400 becomes RM+BDR=2.
bool ComPort::setRadioSpeed(int rate)
{
    emit log(texts::tr(texts::rateCommand) + QString::number(rate) + texts::tr(texts::rateCommandEnd));
    if (m_own.ver < newCommandsVersion)
        return fail(texts::notForVersion);
    if (!runModemCommand(QStringLiteral("RM+BDR=%1").arg(radioRateIndex(rate)), texts::rateFailed))
        return false;
    m_radioRate = rate;
    return true;
}

bool ComPort::setPower(qint8 power)
{
    emit log(texts::tr(texts::powerCommand) + (power > 0 ? QStringLiteral("+") : QString()) + QString::number(power)
             + texts::tr(texts::modemCommandEnd));
    if (!runModemCommand(QStringLiteral("RM+PAT=") + powerCode(power), texts::powerFailed))
        return false;
    m_power = power;
    return true;
}

// Returns to protocol mode with DTR off, but the Carrier state makes on_portReadyRead ignore input
// and checkWork refuse sending until carrierOff succeeds.
bool ComPort::carrierOn()
{
    setWorkMode(CommandMode);
    const bool ok = runModemCommand(QStringLiteral("RM+STR=53"), texts::carrierOnFailed);
    setWorkMode(ProtocolMode);
    if (ok)
        m_state = Carrier;
    return ok;
}

bool ComPort::carrierOff()
{
    setWorkMode(CommandMode);
    const bool ok = runModemCommand(QStringLiteral("RM+STR=52"), texts::carrierOffFailed);
    setWorkMode(ProtocolMode);
    if (ok)
        m_state = Work;
    return ok;
}

// On a closed port this reports success and leaves m_workMode unchanged.
bool ComPort::setWorkMode(WorkMode mode)
{
    if (!checkPort())
        return false;
    if (!m_port->isOpen())
        return true;
    switch (mode) {
    case ProtocolMode:
        clearFrame();
        emit log(texts::tr(texts::protocolMode));
        break;
    case CommandMode:
        emit log(texts::tr(texts::commandMode));
        break;
    case FreeMode:
        emit log(texts::tr(texts::freeMode));
        break;
    }
    PortEnvironment::setDtr(*m_port, mode == CommandMode);
    // Drops unread input and unsent output, so bytes from one mode are not taken for data of the
    // next.
    m_port->clear(QSerialPort::AllDirections);
    m_workMode = mode;
    return true;
}

void ComPort::on_portReadyRead()
{
    // Returning before the timer is touched matters: input during a carrier would otherwise
    // replace its time limit with the two-second one.
    if (m_state != Work || m_workMode != ProtocolMode)
        return;
    m_timer.stop();
    const QByteArray data = m_port->readAll();
    const auto* bytes = reinterpret_cast<const quint8*>(data.constData());
    if (!data.isEmpty())
        emit log(QStringLiteral("<< ") + hexList(bytes, data.size()));
    for (int i = 0; i < data.size(); ++i) {
        if (!m_assembler.addByte(bytes[i]))
            continue;
        // With signal reports on, the byte after a frame is its level and is skipped so that it
        // does not enter the next frame. It is signed: 181 becomes -75. Without such a byte in
        // this chunk the level is 255.
        m_rssi = noSignal;
        if (m_rssiOn && !m_directMode && i + 1 < data.size())
            m_rssi = qint8(bytes[++i]);
        parsePacket();
        m_assembler.clear();
    }
    m_timer.start(partialFrameMs);
}

// Reports the error and changes nothing else; the port stays in its state and m_error keeps its
// text.
void ComPort::on_handleError(QSerialPort::SerialPortError error)
{
    const char* text = portErrorText(error);
    if (!text)
        return;
    emit log(texts::tr(texts::portErrorPrefix) + tr(text));
    emit portError(error);
}

void ComPort::on_Dtr(bool dtrOn)
{
    emit log(texts::tr(texts::dtrChanged) + onOff(dtrOn));
}

void ComPort::on_Rts(bool rtsOn)
{
    emit log(texts::tr(texts::rtsChanged) + onOff(rtsOn));
}

void ComPort::on_BytesWritten(qint64 count)
{
    emit log(texts::tr(texts::bytesWritten) + QString::number(count));
}

// Runs when the port announces its closing, including closes that do not go through releasePort,
// and uses the timeout handler to stop the timer and drop a partial frame.
void ComPort::on_BeforeClosePort()
{
    m_rssiOn = false;
    on_Timer();
}

// The state tells which wait has ended: in Carrier the carrier is switched off, and in either case
// the partial frame and unread input are dropped. If switching off fails, the state stays Carrier
// and the timer is not restarted.
void ComPort::on_Timer()
{
    m_timer.stop();
    if (!m_directMode && m_state == Carrier) {
        if (carrierOff())
            emit endCarrier();
        else
            emit log(texts::tr(texts::errorPrefix) + m_error);
    }
    emit log(texts::tr(texts::clearingFrame));
    clearFrame();
    if (m_port && m_port->isOpen())
        m_port->clear(QSerialPort::Input);
}

// The guards build on each other, from port to open to working state, and the first that fails
// sets m_error. The pointer becomes null if the port object is destroyed elsewhere.
bool ComPort::checkPort()
{
    return m_port || fail(texts::noPort);
}

bool ComPort::checkOpen()
{
    return checkPort() && (m_port->isOpen() || fail(texts::portClosed));
}

bool ComPort::checkRf()
{
    return !m_directMode || fail(texts::rfOnly);
}

bool ComPort::checkWork()
{
    return checkOpen() && (m_state == Work || fail(texts::otherMode));
}

// Returns false so that a check can be written as a condition || fail(text). The text is
// translated at this moment, in the language then active.
bool ComPort::fail(const char* text)
{
    m_error = texts::tr(text);
    return false;
}

void ComPort::clearFrame()
{
    m_assembler.clear();
}

} // namespace wmbus
