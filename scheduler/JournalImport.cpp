/*
 * Reads the journals of radio concentrators through a serial port and uploads them to a server.
 * importJournal takes the concentrators from a search or a number list and polls them in turn:
 * configuration, mode, then record by record. Sending and receiving meet in m_state: a request
 * sets the step it waits for, and after the search steps rxWMBus puts it back to 1 once the
 * matching frame has come. Records gather in m_journal, which is emptied at the start of each poll
 * and uploaded after it.
 */
#include "JournalImport.h"

#include "CronTexts.h"
#include "JournalAnswer.h"

#include "http/HttpTalvixClient.h"
#include "metering/Identifiers.h"
#include "wmbus/ComPort.h"
#include "wmbus/PortEnvironment.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

using talvix::HttpTalvixClient;

namespace {

constexpr quint8 requestC = 0x53;
constexpr quint8 requestCi = 0x5B;
constexpr int searchWaitMs = 10000;
constexpr int configWaitMs = 4000;
constexpr int modeWaitMs = 4000;
constexpr int recordWaitMs = 5000;
constexpr int recordTries = 3;
constexpr int chunkBytes = 20000;
constexpr int recordsInLastChunk = 10;
constexpr int numberParts = 4;
const QLatin1String uploadCommand("CMD=DevVal");
const QLatin1String uploadAllErrors("AllErrors=1");
const QLatin1String uploadNumber("Zorvan=");

using Command = JournalAnswer::Command;
constexpr Command searchCommand = JournalAnswer::searchCommand;
constexpr Command configCommand = JournalAnswer::configCommand;
constexpr Command modeCommand = JournalAnswer::modeCommand;
constexpr Command journalCommand = JournalAnswer::journalCommand;
constexpr quint32 noRecord = JournalAnswer::noRecord;

// The record of a request: DIF 02, VIF FF 10 and the command's two data bytes.
DataStruct commandRecord(Command command)
{
    return DataStruct{{0x02}, {0xFF, 0x10}, {command.first, command.last}};
}

// Reads "0x31" as hexadecimal and "49" as decimal, both giving 49; a text that is no number gives
// 0.
quint32 parseNumber(const QString &text)
{
    bool ok = false;
    const quint32 value =
        text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toUInt(&ok, 16) : text.toUInt(&ok, 10);
    return ok ? value : 0;
}

QString hexByte(quint8 value)
{
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

QString hexIdent(quint32 value)
{
    return QString::number(value, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

// Lowest byte first, and only count bytes: the year 2024 (0x07E8) with a count of 2 goes out as E8
// 07.
void appendLittleEndian(QVector<quint8> *bytes, quint32 value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes->append(quint8(value >> (8 * i)));
}

} // namespace

JournalImport::JournalImport(const TaskContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_stopped(*context.stopped)
{
}

JournalImport::~JournalImport()
{
    delete m_port;
}

QString JournalImport::lastError() const
{
    return m_lastError;
}

void JournalImport::info(const QString &text)
{
    m_context.log(vexa::LogInfo, text);
}

void JournalImport::warning(const QString &text)
{
    m_context.log(vexa::LogWarning, text);
}

void JournalImport::error(const QString &text)
{
    m_context.error(text);
}

// The state is 0 with the port closed, 1 when idle or answered, and 2 to 5 while the JournalAnswer
// step of that number awaits its answer.
void JournalImport::portOpen()
{
    m_state = 1;
}

void JournalImport::portClose()
{
    m_state = 0;
}

void JournalImport::portLog(const QString &text)
{
    info(QLatin1String(cron::Text::portPrefix) + text);
}

void JournalImport::portError(QSerialPort::SerialPortError)
{
}

// An entry has four parts split by spaces, the second read as hexadecimal even without a prefix:
// "QVR 12345678 0x01 0x31" gives identity 0x12345678, version 1 and type 0x31. One entry with
// another number of parts refuses the whole list, before a port is opened.
bool JournalImport::readNumberList(const QString &numlist)
{
    m_numberList = numlist.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (m_numberList.isEmpty()) {
        m_lastError = cron::tr(cron::Text::numlistEmpty);
        return false;
    }
    for (const QString &entry : qAsConst(m_numberList)) {
        const QStringList parts = entry.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() != numberParts) {
            m_lastError = cron::tr(cron::Text::numlistBad);
            return false;
        }
        DevStruct device;
        device.manId = talvix::manufacturerIdFromText(parts.at(0));
        bool ok = false;
        device.identNum = parts.at(1).toUInt(&ok, 16);
        device.ver = quint8(parseNumber(parts.at(2)));
        device.devType = quint8(parseNumber(parts.at(3)));
        m_concentrators.append(device);
    }
    return true;
}

// Overwrites m_port, so each call needs a deleteRadioPort before the next one; importJournal sees
// to that on every path.
void JournalImport::createRadioPort(int baudrate)
{
    // The modem on the line is addressed directly; it needs no set-up commands.
    m_port = new wmbus::ComPort(this, true);
    m_port->setPortSettings(baudrate, QSerialPort::Data8, QSerialPort::OneStop, QSerialPort::NoParity,
                            QSerialPort::NoFlowControl);
    m_state = 0;
    connect(m_port, &wmbus::ComPort::afterOpen, this, &JournalImport::portOpen);
    connect(m_port, &wmbus::ComPort::afterClose, this, &JournalImport::portClose);
    connect(m_port, &wmbus::ComPort::rxWMBus, this, &JournalImport::rxWMBus);
    connect(m_port, &wmbus::ComPort::portError, this, &JournalImport::portError);
    connect(m_port, &wmbus::ComPort::log, this, &JournalImport::portLog);
}

void JournalImport::deleteRadioPort()
{
    m_port->closePort();
    disconnect(m_port, nullptr, this, nullptr);
    delete m_port;
    m_port = nullptr;
}

// True needs at least one concentrator that answered and at least one uploaded journal; failures
// of the others are found only in the log. The task is taken by value because the port search
// writes the found name into it.
bool JournalImport::importJournal(ImportTask task)
{
    m_numberList.clear();
    m_concentrators.clear();
    m_allfind = task.allfind;
    if (!m_allfind && !readNumberList(task.numlist))
        return false;

    createRadioPort(task.baudrate);
    bool result = false;
    if (task.autoport) {
        info(cron::tr(cron::Text::searchingPort));
        if (!searchPort(&task.port)) {
            error(cron::tr(cron::Text::portNotFound) + m_lastError);
            m_lastError = cron::tr(cron::Text::portNotFound) + m_lastError;
            deleteRadioPort();
            return false;
        }
    }
    info(cron::tr(cron::Text::port) + task.port);
    m_port->setPortName(task.port);
    if (!m_port->openPort()) {
        m_lastError = m_port->errorString();
        error(m_lastError);
    } else if (task.autoport || !m_allfind || searchConcentrators()) {
        int answered = 0;
        int uploaded = 0;
        for (const DevStruct &concentrator : qAsConst(m_concentrators)) {
            if (m_stopped)
                break;
            if (pollConcentrator(concentrator))
                ++answered;
            // A journal whose reading broke off is uploaded too, so the records received up to
            // then still reach the server. After a poll without an answer it is empty and nothing
            // is sent.
            if (!m_journal.isEmpty() && uploadJournal())
                ++uploaded;
        }
        info(QString());
        // An import that reached no concentrator or delivered nothing has not done its job.
        if (answered == 0)
            m_lastError = cron::tr(cron::Text::noConcentratorAnswered);
        else if (uploaded == 0)
            m_lastError = cron::tr(cron::Text::nothingUploaded);
        else
            result = true;
    } else {
        m_lastError = cron::tr(cron::Text::noConcentratorFound);
    }
    deleteRadioPort();
    // The port search leaves its presumed error in m_lastError even when it finds a port, so
    // success has to clear it.
    if (result)
        m_lastError.clear();
    return result;
}

// False means only that the configuration request failed. A wrong mode or a broken-off journal
// still counts as answered.
bool JournalImport::pollConcentrator(const DevStruct &concentrator)
{
    m_state = 1;
    m_current = concentrator;
    m_journal.clear();
    info(QString());
    info(cron::tr(cron::Text::polling)
             .arg(talvix::manufacturerCodeText(concentrator.manId) + QLatin1Char(' ') + hexIdent(concentrator.identNum)
                  + QLatin1Char(' ') + hexByte(concentrator.ver) + QLatin1Char(' ') + hexByte(concentrator.devType)));
    if (!requestConfiguration())
        return false;
    if (!requestMode())
        return true;
    m_state = 1;
    // The first request carries the same value that ends the journal, so the loop compares only
    // after an answer has replaced it. If an answer brings index 7, its record is kept and 7 is
    // requested next, until 0xFFFFFFFF comes. A request that fails all its tries ends the loop
    // too.
    m_recordIndex = noRecord;
    while (!m_stopped && requestJournalRecord() && m_recordIndex != noRecord) {
    }
    m_state = 1;
    return true;
}

// Stops at the first port on which a concentrator answers, leaving its name in portName and the
// concentrators found in m_concentrators. The port is closed again either way, so the caller has
// to open it.
bool JournalImport::searchPort(QString *portName)
{
    m_port->closePort();
    m_lastError = cron::tr(cron::Text::noAnswer);
    const QList<wmbus::PortEntry> ports = wmbus::PortEnvironment::availablePorts();
    if (ports.isEmpty())
        m_lastError = cron::tr(cron::Text::noPorts);
    for (const wmbus::PortEntry &port : ports) {
        if (m_stopped)
            break;
        *portName = port.name.trimmed();
        m_port->setPortName(*portName);
        if (!m_port->openPort()) {
            warning(cron::tr(cron::Text::cannotOpenPort) + *portName);
            continue;
        }
        QCoreApplication::processEvents();
        const bool found = searchConcentrators();
        m_port->closePort();
        if (found)
            return true;
    }
    return false;
}

// Version and type are packed above the maker: version 0x01 and type 0x31 make 0x3101 the upper
// half of the word. True means that the port took the packet, not that a device answered.
bool JournalImport::sendRequest(const DevStruct &device, const DataVector &records)
{
    const quint32 header = quint32(requestC) | (quint32(requestCi) << 8);
    const quint32 manVerType = quint32(device.manId) | (quint32(device.ver) << 16) | (quint32(device.devType) << 24);
    if (m_port->sendPacket(header, 0, true, device.identNum, manVerType, records))
        return true;
    error(m_port->errorString());
    return false;
}

// Runs a nested event loop, so frames go on reaching rxWMBus. None of them ends the wait, which
// the search needs, as several concentrators may answer.
void JournalImport::waitFor(int ms)
{
    if (m_stopped)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    connect(this, &JournalImport::runEnded, &loop, &QEventLoop::quit);
    loop.exec();
}

// The state decides, not the signal that ended the loop: rxWMBus sets it to 1 for a matching
// frame, while after a timeout it still holds the step. The caller must therefore set the step
// before sending.
bool JournalImport::waitForAnswer(int ms)
{
    if (!m_stopped) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &JournalImport::rx, &timer, &QTimer::stop);
        connect(this, &JournalImport::rx, &loop, &QEventLoop::quit);
        connect(this, &JournalImport::runEnded, &loop, &QEventLoop::quit);
        timer.start(ms);
        loop.exec();
    }
    const bool answered = m_state == 1;
    m_state = 1;
    return answered;
}

// Replaces the list with the concentrators that answer in time. Back in state 1, rxWMBus drops
// late answers, so the list does not change while importJournal walks through it.
bool JournalImport::searchConcentrators()
{
    info(QString());
    info(cron::tr(cron::Text::searchingConcentrators));
    m_concentrators.clear();
    m_state = 2;
    const DevStruct everyone{0xFFFFFFFF, talvix::manufacturerIdFromText(QLatin1String(JournalAnswer::searchMaker)),
                             0x01, JournalAnswer::concentratorType};
    if (sendRequest(everyone, {commandRecord(searchCommand)}))
        waitFor(searchWaitMs);
    m_state = 1;
    return !m_concentrators.isEmpty();
}

bool JournalImport::requestConfiguration()
{
    info(cron::tr(cron::Text::requestingConfig));
    m_state = 3;
    if (sendRequest(m_current, {commandRecord(configCommand)}) && waitForAnswer(configWaitMs)) {
        info(cron::tr(cron::Text::configReceived));
        return true;
    }
    m_state = 1;
    warning(cron::tr(cron::Text::noConcentratorAnswer));
    return false;
}

// Only mode 0 lets the journal be read. m_mode belongs to this concentrator only once
// waitForAnswer has returned true, because rxWMBus fills it in.
bool JournalImport::requestMode()
{
    info(cron::tr(cron::Text::requestingMode));
    m_state = 4;
    if (!sendRequest(m_current, {commandRecord(modeCommand)}) || !waitForAnswer(modeWaitMs)) {
        m_state = 1;
        error(cron::tr(cron::Text::noConcentratorAnswer));
        return false;
    }
    if (m_mode != 0) {
        warning(cron::tr(cron::Text::wrongMode));
        return false;
    }
    info(cron::tr(cron::Text::receiveMode));
    return true;
}

// The payload is 12 bytes: index (4), year (2), month, day, weekday (Monday is 1), hour, minute
// and second, in UTC. It is built once, so repeated tries carry the same time. Three unanswered
// tries wait 15 seconds in all.
bool JournalImport::requestJournalRecord()
{
    info(cron::tr(cron::Text::requestingRecord) + QStringLiteral("0x") + hexIdent(m_recordIndex));
    const QDateTime utc = m_context.nowUtc();
    QVector<quint8> data;
    appendLittleEndian(&data, m_recordIndex, 4);
    appendLittleEndian(&data, quint32(utc.date().year()), 2);
    data << quint8(utc.date().month()) << quint8(utc.date().day()) << quint8(utc.date().dayOfWeek())
         << quint8(utc.time().hour()) << quint8(utc.time().minute()) << quint8(utc.time().second());
    const DataVector records{commandRecord(journalCommand), DataStruct{{0x0D}, {0x7C}, data}};
    for (int attempt = 0; attempt < recordTries && !m_stopped; ++attempt) {
        // Set again for each try, as the failed one has put it back to 1 and rxWMBus would ignore
        // the answer.
        m_state = 5;
        if (sendRequest(m_current, records)) {
            if (waitForAnswer(recordWaitMs))
                return true;
        }
        m_state = 1;
    }
    return false;
}

void JournalImport::appendJournalRecord(const QVector<quint8> &bytes)
{
    m_journal.append(QByteArray(reinterpret_cast<const char *>(bytes.constData()), bytes.size()));
}

// Drops frames that come while nothing is awaited or that do not answer the current step. Search
// answers return without rx, so the search runs its full time; the other steps end with rx, which
// wakes waitForAnswer.
void JournalImport::rxWMBus(FieldsStruct fields, DevStruct devMain, bool, DevStruct, DataVector data,
                            QVector<quint8> dataBytes, int, bool)
{
    JournalAnswer answer;
    if (m_state <= 1 || !answer.read(m_state, m_current, fields, devMain, data, dataBytes))
        return;
    switch (m_state) {
    case JournalAnswer::Search:
        // A concentrator may be heard more than once; listed twice, it would be polled and
        // uploaded twice.
        if (m_concentrators.contains(devMain))
            return;
        m_concentrators.append(devMain);
        info(QString());
        info(cron::tr(cron::Text::foundConcentrator) + hexIdent(devMain.identNum));
        info(QString());
        return;
    case JournalAnswer::Mode:
        m_mode = qint32(answer.value);
        break;
    case JournalAnswer::Record:
        m_recordIndex = answer.value;
        if (m_recordIndex != noRecord)
            appendJournalRecord(answer.record);
        break;
    }
    // Comes before the signal, because waitForAnswer reads this value and a repeated frame handled
    // by processEvents must find the step closed.
    m_state = 1;
    emit rx();
    QCoreApplication::processEvents();
}

// Cuts only between records. With 500 records of 100 bytes, blocks end after records 201 and 402,
// and the remaining 98 go last. With 205 records the limit is passed within the last 10, so all
// 20500 bytes travel as one block. The first failure ends the upload.
bool JournalImport::uploadJournal()
{
    info(cron::tr(cron::Text::uploading));
    if (m_journal.isEmpty()) {
        info(cron::tr(cron::Text::nothingToUpload));
        return true;
    }
    QByteArray buffer;
    const int count = m_journal.size();
    for (int i = 0; i < count; ++i) {
        buffer.append(m_journal.at(i));
        // The last records always travel in the final block.
        if (buffer.size() > chunkBytes && i < count - recordsInLastChunk) {
            if (!uploadJournalChunk(buffer)) {
                error(cron::tr(cron::Text::errorPrefix) + m_lastError);
                return false;
            }
            buffer.clear();
        }
    }
    if (!buffer.isEmpty() && !uploadJournalChunk(buffer)) {
        error(cron::tr(cron::Text::errorPrefix) + m_lastError);
        return false;
    }
    info(cron::tr(cron::Text::uploadDone));
    return true;
}

// The client belongs to the task context, so its parameters, target and result type are set anew
// for each block. An identity of 0x12ABCD is sent as "0012ABCD".
bool JournalImport::uploadJournalChunk(const QByteArray &bytes)
{
    m_context.client->params.clear();
    m_context.client->url = m_context.serverUrl + cron::Server::uploadScript;
    m_context.client->resultType = HttpTalvixClient::ResultOk;
    const QStringList fields{uploadCommand, uploadAllErrors, uploadNumber + hexIdent(m_current.identNum)};
    // The token travels along; a server reader that does not need it ignores it.
    if (m_context.client->sendMultipartRequest(fields, bytes, 0, m_context.auth))
        return true;
    m_lastError = m_context.client->errorString;
    return false;
}
