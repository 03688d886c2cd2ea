/*
 * Wraps a QSerialPort in calls that return success and report what they do as translated lines
 * through toLog. Opening and closing are framed by before and after signals. With automatic
 * reading on, arriving data runs from readyRead through on_ReadyRead and read to rxBytes;
 * otherwise the owner calls read. Most setters hand their result to report, and failures end in
 * fail, which keeps the last error text. The static functions convert settings to and from text,
 * an ini file and combo boxes, all with the same numeric codes.
 */
#include "serial/ComPort.h"

#include "util/Conversions.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QSerialPortInfo>
#include <QSettings>

#include <iterator>

namespace vexa {

namespace {

// Longest time a write may go on without the port taking a byte.
constexpr int writeStallMs = 1000;

// The macro only marks these texts; tr translates them at the time of use and finds them only
// under the class's own context name. %1 is the port name, %2 the value.
const char* const opened = QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Открыт.");
const char* const openFailed = QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Ошибка при открытии. %2.");
const char* const closed = QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Закрыт.");
const char* const closeFailed = QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Ошибка при закрытии.");
const char* const readClosed = QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Ошибка чтения - порт закрыт.");
const char* const writeClosed = QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Ошибка записи - порт закрыт.");
const char* const writeFailed = QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Ошибка записи. %2.");
const char* const bytesLine = QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: %2");
const char* const renamed = QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Изменение имени на %2.");
const char* const baudSet = QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Установлена скорость %2.");
const char* const baudFailed = QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Ошибка при установке скорости %2.");
const char* const dataSet = QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Установлены биты данных %2.");
const char* const dataFailed = QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Ошибка при установке бит данных %2.");
const char* const stopSet = QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Установлены стоповые биты %2.");
const char* const stopFailed = QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Ошибка при установке стоповых бит %2.");
const char* const paritySet = QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Установлена четность %2.");
const char* const parityFailed = QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Ошибка при установке четности %2.");
const char* const dtrSet = QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Установлен DTR = %2.");
const char* const dtrFailed = QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Ошибка при установке DTR = %2.");
const char* const rtsSet = QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Установлен RTS = %2.");
const char* const rtsFailed = QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Ошибка при установке RTS = %2.");
const char* const bufferSet = QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Установлен размер буфера %2.");
const char* const cleared = QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Очищен буфер %2.");
const char* const clearFailed = QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Ошибка при очистке буфера %2.");
const char* const lineOn = QT_TRANSLATE_NOOP("vexa::ComPort", "вкл");
const char* const lineOff = QT_TRANSLATE_NOOP("vexa::ComPort", "выкл");
const char* const inputText = QT_TRANSLATE_NOOP("vexa::ComPort", "входящий");
const char* const outputText = QT_TRANSLATE_NOOP("vexa::ComPort", "исходящий");
const char* const andText = QT_TRANSLATE_NOOP("vexa::ComPort", " и ");

// Texts of the serial port's own errors, by error code.
const char* const errorTexts[] = {
    nullptr,
    QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Устройство не найдено."),
    QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Ошибка доступа."),
    QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Ошибка при открытии."),
    QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Ошибка четности."),
    QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Ошибка кадрирования."),
    QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Ошибка условия прерывания."),
    QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Ошибка записи."),
    QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Ошибка чтения."),
    QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Ошибка ресурса."),
    QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Неподдерживаемая операция."),
    QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Неизвестная ошибка."),
    QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Таймаут."),
    QT_TRANSLATE_NOOP("vexa::ComPort", "Порт %1: Не открыт."),
};

// Only the choices of the combo box; setBaudRate and the text forms take other rates too.
const int baudRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
const int dataBitValues[] = {5, 6, 7, 8};
// QSerialPort codes in order of length, not of number: 3 means one and a half stop bits.
const int stopBitValues[] = {1, 3, 2};
// QSerialPort codes, which skip 1. parityFromText searches this list as well, so a parity left out
// here could not be read back from text.
const int parityValues[] = {0, 2, 3, 4, 5};

const char* const portNameKey = "%1/portname";
const char* const baudRateKey = "%1/baudrate";
const char* const bufSizeKey = "%1/bufsize";
const char* const dataBitsKey = "%1/databits";
const char* const stopBitsKey = "%1/stopbits";
const char* const parityKey = "%1/parity";
const char* const dtrKey = "%1/dtr";
const char* const rtsKey = "%1/rts";

QString key(const char* pattern, const QString& group)
{
    return QString::fromLatin1(pattern).arg(group);
}

QString onOffText(bool on)
{
    return ComPort::tr(on ? lineOn : lineOff);
}

// Selects the item whose data equals value; the first item stays current when none does.
void selectData(QComboBox* box, int value)
{
    const int index = box->findData(value);
    if (index >= 0)
        box->setCurrentIndex(index);
}

// Keeps the code as the item's data and shows its text, so the selection goes by code and not by
// label. A null box is ignored.
template <typename Texter> void fillCombo(QComboBox* box, const int* begin, const int* end, int value, Texter text)
{
    if (!box)
        return;
    box->clear();
    for (const int* v = begin; v != end; ++v)
        box->addItem(text(*v), *v);
    selectData(box, value);
}

} // namespace

ComPort::ComPort(QObject* parent, bool autoRead)
    : QObject(parent)
    , m_autoRead(autoRead)
{
    // Slots run in the order they are connected: with automatic reading on, on_ReadyRead has
    // already taken the data when readyRead is passed on, so listeners get it from rxBytes. In the
    // same way an error is logged before errorOccurred is passed on.
    connect(&m_port, &QSerialPort::readyRead, this, &ComPort::on_ReadyRead);
    connect(&m_port, &QSerialPort::readyRead, this, &ComPort::readyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &ComPort::on_Error);
    connect(&m_port, &QSerialPort::errorOccurred, this, &ComPort::errorOccurred);
}

// Goes through close(), so an open port still sends its signals and log line; connected receivers
// are then called while this object is being destroyed.
ComPort::~ComPort()
{
    close();
}

QString ComPort::portText(const char* text) const
{
    // arg fills the lowest placeholder left, so after the port name the caller's next arg lands in
    // %2.
    return tr(text).arg(m_port.portName());
}

// Stores the text before the signal, so a receiver of toLog already finds the new last error. The
// fixed false lets callers end with "return fail(...)".
bool ComPort::fail(const QString& text)
{
    m_lastError = text;
    emit toLog(LogError, text);
    return false;
}

void ComPort::reportBytes(LogType type, const char* data, qint64 count)
{
    QString list;
    list.reserve(int(count) * 3);
    // The cast keeps bytes above 127 from becoming negative where char is signed.
    for (qint64 i = 0; i < count; ++i)
        list += intToHex(quint8(data[i]), 2, false) + QLatin1Char(' ');
    emit toLog(type, portText(bytesLine).arg(list));
}

bool ComPort::open(QIODevice::OpenMode mode)
{
    // Open in the same mode is success without signals or log line; another mode first goes
    // through a full close. When opening fails, beforeOpen has been sent and no afterOpen follows.
    if (m_port.isOpen() && m_port.openMode() == mode)
        return true;
    if (!close())
        return false;
    emit beforeOpen();
    if (!m_port.open(mode))
        return fail(portText(openFailed).arg(m_port.errorString()));
    emit afterOpen();
    emit toLog(LogInfo, portText(opened));
    return true;
}

bool ComPort::close()
{
    if (!m_port.isOpen())
        return true;
    emit beforeClose();
    m_port.close();
    // QSerialPort::close returns nothing, so its success is read from the state. afterClose is
    // sent only when the port is really closed.
    if (m_port.isOpen())
        return fail(portText(closeFailed));
    emit afterClose();
    emit toLog(LogInfo, portText(closed));
    return true;
}

// An empty result has two causes: a closed port, which is recorded as an error, or no waiting
// data, which is not.
QByteArray ComPort::read()
{
    if (!m_port.isOpen()) {
        fail(portText(readClosed));
        return QByteArray();
    }
    const QByteArray block = m_port.readAll();
    if (!block.isEmpty())
        reportBytes(LogReceived, block.constData(), block.size());
    return block;
}

// A pass that accepts nothing waits for the port to drain; when nothing moves before the
// time-out the write ends with an error instead of spinning.
qint64 ComPort::write(const QByteArray& block)
{
    if (!m_port.isOpen()) {
        fail(portText(writeClosed));
        return 0;
    }
    qint64 count = 0;
    // Measures the time since the last progress, not the whole write, so a long block may take
    // longer than writeStallMs as long as bytes keep moving.
    QDeadlineTimer stall(writeStallMs);
    while (count < block.size()) {
        // Counts what the port has accepted; those bytes may still lie in its buffer when this
        // function returns. A result below the block's size means failure.
        const qint64 n = m_port.write(block.constData() + count, block.size() - count);
        if (n < 0) {
            fail(portText(writeFailed).arg(m_port.errorString()));
            return count;
        }
        if (n == 0) {
            // A successful wait does not restart the timer, so passes that keep accepting nothing
            // still come to an end.
            if (stall.hasExpired() || !m_port.waitForBytesWritten(int(stall.remainingTime()))) {
                fail(portText(writeFailed).arg(m_port.errorString()));
                return count;
            }
            continue;
        }
        // Must run before count moves, as it starts at the old position: if 4 of 10 bytes are
        // accepted, bytes 0 to 3 are logged and the next pass starts at 4.
        reportBytes(LogSent, block.constData() + count, n);
        count += n;
        stall.setRemainingTime(writeStallMs);
    }
    return count;
}

// Common end of the setters: the port call has already run as the first argument, and its result
// picks the log text and becomes the return value.
bool ComPort::report(bool ok, const char* success, const char* failure, const QString& value)
{
    if (!ok)
        return fail(portText(failure).arg(value));
    emit toLog(LogInfo, portText(success).arg(value));
    return true;
}

bool ComPort::setPortName(const QString& name)
{
    // Built before the change, so the line shows the old name first: "Порт COM3: Изменение имени
    // на COM4."
    const QString text = portText(renamed).arg(name);
    m_port.setPortName(name);
    emit toLog(LogInfo, text);
    return true;
}

bool ComPort::setBaudRate(int baudRate)
{
    return report(m_port.setBaudRate(baudRate, QSerialPort::AllDirections), baudSet, baudFailed,
                  QString::number(baudRate));
}

bool ComPort::setDataBits(int dataBits)
{
    return report(m_port.setDataBits(QSerialPort::DataBits(dataBits)), dataSet, dataFailed, dataBitsToText(dataBits));
}

// Takes the QSerialPort code, not a count: 3 for one and a half bits.
bool ComPort::setStopBits(int stopBits)
{
    return report(m_port.setStopBits(QSerialPort::StopBits(stopBits)), stopSet, stopFailed, stopBitsToText(stopBits));
}

bool ComPort::setParity(int parity)
{
    return report(m_port.setParity(QSerialPort::Parity(parity)), paritySet, parityFailed, parityToText(parity));
}

// QSerialPort refuses to set DTR or RTS while the port is closed, so both setters belong after
// open().
bool ComPort::setDtr(bool on)
{
    return report(m_port.setDataTerminalReady(on), dtrSet, dtrFailed, onOffText(on));
}

bool ComPort::setRts(bool on)
{
    return report(m_port.setRequestToSend(on), rtsSet, rtsFailed, onOffText(on));
}

// For QSerialPort a size of 0 means a read buffer without limit.
bool ComPort::setBufferSize(qint64 size)
{
    m_port.setReadBufferSize(size);
    emit toLog(LogInfo, portText(bufferSet).arg(size));
    return true;
}

bool ComPort::clearBuffers(QSerialPort::Directions directions)
{
    QString text;
    if (directions & QSerialPort::Input)
        text = tr(inputText);
    // The joining word is added only after a first name, so both directions read "входящий и
    // исходящий" and output alone "исходящий".
    if (directions & QSerialPort::Output)
        text += (text.isEmpty() ? QString() : tr(andText)) + tr(outputText);
    return report(m_port.clear(directions), cleared, clearFailed, text);
}

// The record's dtr and rts are not applied here; they need setDtr and setRts on the open port.
bool ComPort::applySettings(const ComPortSettings& settings)
{
    return applySettings(settings.portName, settings.baudRate, settings.dataBits, settings.stopBits, settings.parity,
                         settings.bufferSize);
}

bool ComPort::applySettings(const QString& portName, int baudRate, int dataBits, int stopBits, int parity,
                            qint64 bufferSize)
{
    // The name goes first, so the later log lines carry the new one. The chain stops at the first
    // refusal: settings made before it stay, the rest keep their old values.
    if (!(setPortName(portName) && setBaudRate(baudRate) && setDataBits(dataBits) && setStopBits(stopBits)
          && setParity(parity)))
        return false;
    return setBufferSize(bufferSize);
}

ComPortSettings ComPort::settings()
{
    ComPortSettings s;
    s.portName = m_port.portName();
    s.baudRate = m_port.baudRate();
    s.bufferSize = qint32(m_port.readBufferSize());
    s.dataBits = m_port.dataBits();
    s.stopBits = m_port.stopBits();
    s.parity = m_port.parity();
    // The line states come from the device, so they tell something only while the port is open; on
    // a closed port both read as false.
    s.dtr = m_port.isDataTerminalReady();
    s.rts = m_port.isRequestToSend();
    return s;
}

void ComPort::on_ReadyRead()
{
    // With automatic reading off, the data stays in the port until someone calls read().
    if (!m_autoRead)
        return;
    const QByteArray block = read();
    if (!block.isEmpty())
        emit rxBytes(block);
}

void ComPort::on_Error(QSerialPort::SerialPortError error)
{
    const int code = int(error);
    // The code is the index into errorTexts, whose order must follow QSerialPort::SerialPortError,
    // with 12 as the time-out. Code 0 means no error and has a null entry, which must not reach
    // portText.
    if (code <= 0 || code >= int(std::size(errorTexts)))
        return;
    emit toLog(LogError, portText(errorTexts[code]));
}

QString ComPort::dataBitsToText(int dataBits)
{
    return dataBits == -1 ? QStringLiteral("Unknown") : QString::number(dataBits);
}

QString ComPort::stopBitsToText(int stopBits)
{
    switch (stopBits) {
    case 1:
        return QStringLiteral("1");
    case 3:
        return QStringLiteral("1.5");
    case 2:
        return QStringLiteral("2");
    default:
        return QStringLiteral("Unknown");
    }
}

// These words are stored in ini files as well as shown, so they are not translated; after a
// change, texts saved earlier would no longer be recognised.
QString ComPort::parityToText(int parity)
{
    switch (parity) {
    case 0:
        return QStringLiteral("No");
    case 2:
        return QStringLiteral("Even");
    case 3:
        return QStringLiteral("Odd");
    case 4:
        return QStringLiteral("Space");
    case 5:
        return QStringLiteral("Mark");
    default:
        return QStringLiteral("Unknown");
    }
}

int ComPort::dataBitsFromText(const QString& text)
{
    const int value = strToInt(text, -1);
    // -1 is the code that dataBitsToText writes as "Unknown", so an unknown setting survives the
    // way to text and back.
    return value >= 5 && value <= 8 ? value : -1;
}

// Compares the exact text: "1.0" or " 1" gives -1.
int ComPort::stopBitsFromText(const QString& text)
{
    if (text == QLatin1String("1"))
        return 1;
    if (text == QLatin1String("1.5"))
        return 3;
    if (text == QLatin1String("2"))
        return 2;
    return -1;
}

int ComPort::parityFromText(const QString& text)
{
    const QString lower = text.toLower();
    for (int parity : parityValues) {
        // Case does not matter, so "EVEN" gives 2. "Unknown" matches no entry and ends as -1.
        if (lower == parityToText(parity).toLower())
            return parity;
    }
    return -1;
}

// Gives "COM1:9600:8:1:No", or "9600:8:1:No" without the name. Buffer size, DTR and RTS are not
// part of the text.
QString ComPort::settingsToText(const ComPortSettings& settings, bool withName)
{
    const QString text = QString::number(settings.baudRate) + QLatin1Char(':') + dataBitsToText(settings.dataBits)
                         + QLatin1Char(':') + stopBitsToText(settings.stopBits) + QLatin1Char(':')
                         + parityToText(settings.parity);
    return withName ? settings.portName + QLatin1Char(':') + text : text;
}

// Reads the form settingsToText writes, with or without the name. Parts left out at the end keep
// the defaults of a new ComPortSettings; data bits, stop bits or parity that are given but
// unreadable become -1.
ComPortSettings ComPort::settingsFromText(const QString& text)
{
    ComPortSettings s;
    const QStringList parts = text.split(QLatin1Char(':'));
    bool number = false;
    // Even an empty text splits into one part, so at(0) exists. A whole number here is the rate,
    // anything else the port name.
    const int first = parts.at(0).toInt(&number);
    int next = 1;
    if (number) {
        s.baudRate = first;
    } else {
        s.portName = parts.at(0);
        if (parts.size() > 1) {
            const int rate = parts.at(1).toInt(&number);
            if (number)
                s.baudRate = rate;
        }
        // The second place belongs to the rate even when it is unreadable: "COM1::8" keeps the
        // default rate and still reads 8 data bits.
        next = 2;
    }
    if (parts.size() > next)
        s.dataBits = dataBitsFromText(parts.at(next));
    if (parts.size() > next + 1)
        s.stopBits = stopBitsFromText(parts.at(next + 1));
    if (parts.size() > next + 2)
        s.parity = parityFromText(parts.at(next + 2));
    return s;
}

ComPortSettings ComPort::loadSettings(const QString& filePath, const QString& group, const ComPortSettings& defaults)
{
    QSettings ini(filePath, QSettings::IniFormat);
    // Must come before the first access to a value, and saveSettings must use the same codec, or
    // names outside ASCII would not read back.
    ini.setIniCodec("UTF-8");
    ComPortSettings s;
    s.portName = ini.value(key(portNameKey, group), defaults.portName).toString();
    s.baudRate = ini.value(key(baudRateKey, group), defaults.baudRate).toInt();
    s.bufferSize = ini.value(key(bufSizeKey, group), defaults.bufferSize).toInt();
    // The default goes through its text form so that one parser serves both cases. It applies only
    // to a missing key; a stored text that cannot be read gives -1.
    s.dataBits = dataBitsFromText(ini.value(key(dataBitsKey, group), dataBitsToText(defaults.dataBits)).toString());
    s.stopBits = stopBitsFromText(ini.value(key(stopBitsKey, group), stopBitsToText(defaults.stopBits)).toString());
    s.parity = parityFromText(ini.value(key(parityKey, group), parityToText(defaults.parity)).toString());
    s.dtr = ini.value(key(dtrKey, group), defaults.dtr).toBool();
    s.rts = ini.value(key(rtsKey, group), defaults.rts).toBool();
    return s;
}

bool ComPort::saveSettings(const QString& filePath, const QString& group, const ComPortSettings& settings)
{
    QSettings ini(filePath, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    ini.setValue(key(portNameKey, group), settings.portName);
    ini.setValue(key(baudRateKey, group), settings.baudRate);
    ini.setValue(key(bufSizeKey, group), settings.bufferSize);
    ini.setValue(key(dataBitsKey, group), dataBitsToText(settings.dataBits));
    ini.setValue(key(stopBitsKey, group), stopBitsToText(settings.stopBits));
    ini.setValue(key(parityKey, group), parityToText(settings.parity));
    ini.setValue(key(dtrKey, group), settings.dtr);
    ini.setValue(key(rtsKey, group), settings.rts);
    // Writes now, so the status below covers the writing itself; otherwise that would happen in
    // the destructor, after the result is fixed.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

void ComPort::fillPortCombo(QComboBox* box, const QString& portName)
{
    if (!box)
        return;
    box->clear();
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& port : ports)
        box->addItem(port.portName());
    const int index = box->findText(portName);
    if (index >= 0)
        box->setCurrentIndex(index);
    // A port that is not present now can still be shown, but only in an editable box; in others
    // the first port found stays selected.
    if (box->isEditable() && !portName.isEmpty() && box->currentText() != portName)
        box->setCurrentText(portName);
}

// A rate outside the list, such as 14400, leaves the first entry, 300, selected.
void ComPort::fillBaudRateCombo(QComboBox* box, int value)
{
    fillCombo(box, std::begin(baudRates), std::end(baudRates), value, [](int v) { return QString::number(v); });
}

void ComPort::fillDataBitsCombo(QComboBox* box, int value)
{
    fillCombo(box, std::begin(dataBitValues), std::end(dataBitValues), value, [](int v) { return QString::number(v); });
}

// The label "1.5" carries code 3, so read the item's data and not its text when passing the choice
// to setStopBits.
void ComPort::fillStopBitsCombo(QComboBox* box, int value)
{
    fillCombo(box, std::begin(stopBitValues), std::end(stopBitValues), value, &ComPort::stopBitsToText);
}

void ComPort::fillParityCombo(QComboBox* box, int value)
{
    fillCombo(box, std::begin(parityValues), std::end(parityValues), value, &ComPort::parityToText);
}

} // namespace vexa
