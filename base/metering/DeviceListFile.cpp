/*
 * Reads device lists from text files and writes them back. The three readers share readEach, which
 * opens the file, trims the lines and hands each non-empty one to a callback; two callbacks go
 * through parseLine, where each token is offered to the take functions in a fixed order until one
 * accepts it. Writing goes through a QSaveFile that is either opened early by openForWriting or on
 * demand by write. Failures end in fail, which stores the message and the file name for lastError.
 */
#include "metering/DeviceListFile.h"

#include "metering/Dictionaries.h"
#include "metering/Identifiers.h"
#include "util/Conversions.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <QtEndian>

namespace talvix {

namespace {

// Must equal the context given to QT_TRANSLATE_NOOP below, or the translation lookup finds
// nothing.
const char kContext[] = "QObject";
// The messages end with a line break because fail appends the file name, which then stands on its
// own line.
const char kOpenFailed[] = QT_TRANSLATE_NOOP("QObject", "Не удалось открыть файл\n");
const char kSomeLinesFailed[] = QT_TRANSLATE_NOOP("QObject", "Не удалось прочитать некоторые строки из файла\n");
const char kWriteFailed[] = QT_TRANSLATE_NOOP("QObject", "Не удалось записать файл\n");
const char kHexPrefix[] = "0x";
const char kLineEnd[] = "\r\n";
const char kSuffix[] = "zrv";
const int kMinTokens = 2;
const int kLowByte = 0xFF;
const int kManufacturerLetters = 3;
const int kSerialWidth = 8;

// "22;12345678;1" has no blanks and gives one token at first, so the split at ";" runs and gives
// three. Empty pieces are dropped in both splits.
QStringList tokensOf(const QString& line)
{
    QStringList tokens = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (tokens.size() < kMinTokens)
        tokens = line.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return tokens;
}

// The lookup answers 255 for text that is no type, the same value that marks an unset type. A
// single character such as "7" is refused for its length and can still become the version.
bool takeType(const QString& token, DeviceListLine* line)
{
    if (line->hasType() || token.size() < 2 || token.size() > 3)
        return false;
    const int type = deviceTypeFromShortCode(token) & kLowByte;
    if (type == 255)
        return false;
    line->type = type;
    return true;
}

// Eight characters is the limit because parseDeviceLine reads the digits as hexadecimal, and eight
// of them just fill 32 bits. The token is kept beside the number for that second reading.
bool takeIdentNum(const QString& token, DeviceListLine* line)
{
    if (line->hasIdentNum || token.size() < 4 || token.size() > 8 || vexa::strToInt(token, -1) <= 0)
        return false;
    line->hasIdentNum = true;
    line->identToken = token;
    line->identNum = vexa::strToUInt(token);
    return true;
}

bool takeVersion(const QString& token, DeviceListLine* line)
{
    if (line->hasVersion() || vexa::strToInt(token, -1) <= 0)
        return false;
    line->version = vexa::strToInt(token, 255) & kLowByte;
    return true;
}

bool takeManufacturer(const QString& token, DeviceListLine* line)
{
    if (!line->manufacturer.isEmpty() || !isValidManufacturerText(token))
        return false;
    line->manufacturer = token;
    return true;
}

// Needs an identification number earlier in the line. An existing serial is not checked, so the
// last matching token wins.
bool takeSerial(const QString& token, DeviceListLine* line)
{
    if (token.size() <= kManufacturerLetters || !line->hasIdentNum)
        return false;
    line->serial = token;
    return true;
}

} // namespace

// Identification number 12345 without a serial token gives "00012345". The empty case is kept
// apart, since padding would turn it into eight zeros.
QString DeviceListLine::serialText() const
{
    QString text = serial;
    if (text.isEmpty() && hasIdentNum)
        text = QString::number(identNum);
    return text.isEmpty() ? text : text.rightJustified(kSerialWidth, QLatin1Char('0'));
}

DeviceListFile::DeviceListFile(const QString& fileName)
    : m_fileName(fileName)
{
}

// Defined here because the header only forward-declares QSaveFile, and unique_ptr needs the
// complete type to delete it.
DeviceListFile::~DeviceListFile() = default;

// "list" becomes "list.zrv", while "list.txt" stays as it is.
QString DeviceListFile::withSuffix(const QString& fileName)
{
    if (QFileInfo(fileName).suffix().isEmpty())
        return fileName + QLatin1Char('.') + QLatin1String(kSuffix);
    return fileName;
}

bool DeviceListFile::openForWriting()
{
    // Binary mode with CR LF written by write: the same bytes on every platform.
    m_output = std::make_unique<QSaveFile>(m_fileName);
    if (m_output->open(QIODevice::WriteOnly))
        return true;
    // Dropping the unopened file lets a later write try to open it again.
    m_output.reset();
    return fail(QCoreApplication::translate(kContext, kOpenFailed));
}

bool DeviceListFile::write(const QStringList& lines)
{
    if (!m_output && !openForWriting())
        return false;
    // Taking the file out of the member makes it good for one write. On an early return its
    // destructor discards the temporary file, and the existing target stays untouched.
    const std::unique_ptr<QSaveFile> file = std::move(m_output);
    // A line break inside a device's text would split one device over two lines, so it is
    // dropped.
    QTextStream out(file.get());
    out.setCodec("UTF-8");
    out.setGenerateByteOrderMark(false);
    for (QString line : lines) {
        line.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        if (!line.isEmpty())
            out << line << kLineEnd;
    }
    // The stream buffers its output, so it is flushed before the status is checked and before
    // commit renames the file.
    out.flush();
    if (out.status() != QTextStream::Ok || !file->commit())
        return fail(QCoreApplication::translate(kContext, kWriteFailed));
    return true;
}

// An unreadable line does not stop the loop. After a false result, m_allLinesRead tells the cases
// apart: still true when the file could not be opened, false when lines were refused.
template <typename Take> bool DeviceListFile::readEach(const Take& take)
{
    m_allLinesRead = true;
    m_lastError.clear();
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QCoreApplication::translate(kContext, kOpenFailed));
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty() && !take(line))
            m_allLinesRead = false;
    }
    if (m_allLinesRead)
        return true;
    return fail(QCoreApplication::translate(kContext, kSomeLinesFailed));
}

bool DeviceListFile::readLines(QVector<DeviceListLine>* lines)
{
    return readEach([lines](const QString& text) {
        DeviceListLine line;
        if (!parseLine(text, &line))
            return false;
        lines->append(line);
        return true;
    });
}

// Appends to what records already holds, eight bytes per accepted line and no separator.
bool DeviceListFile::readRecords(QByteArray* records)
{
    return readEach([records](const QString& text) {
        quint8 type = 0;
        quint32 identNum = 0;
        quint8 version = 0;
        quint16 manufacturer = 0;
        if (!parseDeviceLine(text, &type, &identNum, &version, &manufacturer))
            return false;
        records->append(deviceRecord(type, identNum, version, manufacturer));
        return true;
    });
}

bool DeviceListFile::readTexts(QStringList* texts)
{
    return readEach([texts](const QString& text) {
        texts->append(text);
        return true;
    });
}

bool DeviceListFile::fail(const QString& message)
{
    m_lastError = message + m_fileName;
    return false;
}

// For "22 12345678 1 ABC" the tokens become type, identification number, version and manufacturer
// in turn. The result is written only on success.
bool DeviceListFile::parseLine(const QString& text, DeviceListLine* result)
{
    const QStringList tokens = tokensOf(text.trimmed());
    if (tokens.size() < kMinTokens)
        return false;
    DeviceListLine line;
    for (const QString& part : tokens) {
        const QString token = part.trimmed();
        // The || chain stops at the first function that accepts. Each of the first four refuses
        // once its value is set, so a two-digit version must follow the type. A token nobody takes
        // is ignored.
        takeType(token, &line) || takeIdentNum(token, &line) || takeVersion(token, &line)
            || takeManufacturer(token, &line) || takeSerial(token, &line);
    }
    // The serial needs no test here, because it is only taken when an identification number
    // exists.
    if (!line.hasType() && !line.hasIdentNum && !line.hasVersion() && line.manufacturer.isEmpty())
        return false;
    *result = line;
    return true;
}

// Identification token "12345678" gives 0x12345678, not the decimal value that parseLine stores.
// The outputs are left untouched when the line is refused.
bool DeviceListFile::parseDeviceLine(const QString& text, quint8* type, quint32* identNum, quint8* version,
                                     quint16* manufacturer)
{
    DeviceListLine line;
    if (!parseLine(text, &line))
        return false;
    *type = quint8(line.type);
    *identNum =
        line.hasIdentNum ? vexa::strToUInt(QLatin1String(kHexPrefix) + line.identToken, 0xFFFFFFFF) : 0xFFFFFFFF;
    *version = quint8(line.version);
    *manufacturer = line.manufacturer.isEmpty() ? quint16(0xFFFF) : manufacturerIdFromText(line.manufacturer);
    return true;
}

// Type 7, number 0x12345678, version 1 and manufacturer 0xFFFF give the bytes 07 78 56 34 12 01 FF
// FF. The parameter types decide how many bytes are stored at offsets 1 and 6.
QByteArray DeviceListFile::deviceRecord(quint8 type, quint32 identNum, quint8 version, quint16 manufacturer)
{
    QByteArray record(kRecordSize, '\0');
    auto* bytes = reinterpret_cast<uchar*>(record.data());
    bytes[0] = type;
    qToLittleEndian(identNum, bytes + 1);
    bytes[5] = version;
    qToLittleEndian(manufacturer, bytes + 6);
    return record;
}

} // namespace talvix
