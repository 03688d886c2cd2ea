#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QSaveFile;

namespace talvix {

// What one line of a device list gives, each value "not found" until a token gives it.
struct DeviceListLine
{
    int type = 255; // wireless M-Bus device type, 8 bits
    bool hasIdentNum = false;
    QString identToken;   // the token of the identification number
    qint64 identNum = -1; // that token as a number (decimal unless "0x")
    int version = 255;    // 8 bits
    QString manufacturer; // three capital letters
    QString serial;       // a longer token after the identification number

    bool hasType() const { return type != 255; }
    bool hasVersion() const { return version != 255; }
    // The serial number a meter row takes: the serial token, else the identification
    // number in decimal, padded on the left with "0" to eight characters (longer ones
    // stay whole); empty when the line has neither.
    QString serialText() const;
};

// The device list file (*.zrv): plain text in the locale's codec, one device a line, each
// line tokens separated by blanks (or by ";" when the line has no two blank-separated
// tokens). A token's role is told by its shape, first match wins: a 2- or 3-character type
// ("WM" or a number), a 4- to 8-character positive identification number, a positive
// version, a three-letter manufacturer, then a longer serial number after the
// identification number. The meters' state overview writes it; the meter editor reads
// rows from it and the raw-data view reads 8-byte device records.
class DeviceListFile
{
public:
    static const int kRecordSize = 8;

    explicit DeviceListFile(const QString& fileName);
    ~DeviceListFile();

    // A name typed in a save dialog with the suffix ".zrv" added when it has none, so that
    // the readers' open dialogs find the file.
    static QString withSuffix(const QString& fileName);

    // Opens the file for writing, replacing nothing yet; false when it cannot be opened
    // (lastError tells it). write opens it itself when this was not called.
    bool openForWriting();
    // Writes each non-empty line followed by a line end; the file is replaced only when all
    // of it is written.
    bool write(const QStringList& lines);
    // The meter editor's rows: one entry per line that gives a type, an identification
    // number, a version or a manufacturer.
    bool readLines(QVector<DeviceListLine>* lines);
    // One 8-byte record per readable line appended to records (see parseDeviceLine).
    bool readRecords(QByteArray* records);
    // Every non-empty line, trimmed, as it stands (a choice of one device among them).
    bool readTexts(QStringList* texts);

    // Both readers: false only when the file cannot be opened (lastError tells it). After a
    // read that opened the file, false when some non-empty line was unreadable; lastError
    // then names the file and the readable lines are kept.
    bool allLinesRead() const { return m_allLinesRead; }
    QString lastError() const { return m_lastError; }

    // The tokens of one line with their roles; false when the line has fewer than two
    // tokens or gives none of type, identification number, version and manufacturer.
    static bool parseLine(const QString& line, DeviceListLine* result);
    // The raw-data reading of a line: the identification number's digits read as
    // hexadecimal (the BCD form on the air) and the manufacturer as its 16-bit code; what
    // the line lacks stays 0xFF, 0xFFFFFFFF, 0xFF and 0xFFFF.
    static bool parseDeviceLine(const QString& line, quint8* type, quint32* identNum, quint8* version,
                                quint16* manufacturer);
    // The 8-byte record of the four values: type, identification number (little-endian),
    // version, manufacturer code (little-endian).
    static QByteArray deviceRecord(quint8 type, quint32 identNum, quint8 version, quint16 manufacturer);

private:
    template <typename Take> bool readEach(const Take& take);
    bool fail(const QString& message);

    QString m_fileName;
    std::unique_ptr<QSaveFile> m_output;
    QString m_lastError;
    bool m_allLinesRead = true;
};

} // namespace talvix
