/*
 * Turns one text file of the corpus into a frame's data records, the device that sent them and the
 * results expected from decoding. load reads the whole file first and collects the hex, then
 * unwrap checks the framing, strips the header and fills records. For a long header the device
 * comes out of the frame itself and replaces one named in the file; other frames depend on the
 * file's device line. loadAll stops at the first bad file, so a damaged corpus can't pass as a
 * smaller one.
 */
#include "CorpusFrame.h"

#include "mbus/RecordDecoder.h"
#include "metering/Identifiers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

const quint8 kStart = 0x68;
const quint8 kStop = 0x16;
const int kFrameOverhead = 6; // start, two lengths, start, checksum, stop
const quint8 kLongHeader = 0x72;
const quint8 kShortHeader = 0x7A;
const quint8 kNoHeader = 0x78;
// Identification, maker, version and medium take 8 bytes. The other 4 are the same fields that
// make up the short header.
const int kLongHeaderBytes = 12;
const int kShortHeaderBytes = 4;

} // namespace

bool CorpusFrame::load(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = file.errorString();
        return false;
    }
    name = QFileInfo(path).completeBaseName();
    QTextStream in(&file);
    in.setCodec("UTF-8");
    QByteArray frameHex;
    bool inFrame = false;
    bool deviceGiven = false;
    while (!in.atEnd()) {
        // Everything from the first "#" on is dropped before the line is looked at, so an expected
        // value can't contain that character.
        const QString line = in.readLine().section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        // A colon in the first position does not make a key. Only the first colon separates, so
        // times such as 10:30:00 stay whole in the value.
        const int colon = line.indexOf(QLatin1Char(':'));
        const QString key = colon > 0 ? line.left(colon) : QString();
        const QString value = colon > 0 ? line.mid(colon + 1).trimmed() : QString();
        if (key == QLatin1String("frame")) {
            // The bytes are taken from the lines that follow, not from the rest of this one.
            inFrame = true;
        } else if (key == QLatin1String("device")) {
            const QStringList parts = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (parts.size() != 3) {
                error = QStringLiteral("device: type maker version");
                return false;
            }
            device.devType = quint8(parts.at(0).toInt());
            device.manId = talvix::manufacturerIdFromText(parts.at(1));
            device.ver = quint8(parts.at(2).toInt());
            deviceGiven = true;
        } else if (key == QLatin1String("result")) {
            result = value.toInt();
        } else if (key == QLatin1String("time")) {
            time = value;
        } else if (key == QLatin1String("value")) {
            values << value;
        } else if (key == QLatin1String("other")) {
            other << value;
        } else if (key == QLatin1String("flag")) {
            flags << value;
        } else if (inFrame && key.isEmpty()) {
            frameHex += line.toLatin1() + ' ';
        } else {
            error = QStringLiteral("unknown line: ") + line;
            return false;
        }
        // The next keyed line ends the block of bytes. A stray line without a key after it is then
        // reported as unknown instead of being added to the frame.
        if (!key.isEmpty() && key != QLatin1String("frame"))
            inFrame = false;
    }
    // fromHex skips characters that are not hex digits without an error, so the length and
    // checksum tests in unwrap are what reveals a mistyped byte.
    if (!unwrap(QByteArray::fromHex(frameHex), error))
        return false;
    if (!deviceGiven && device.manId == 0) {
        error = QStringLiteral("no device: the frame has no long header and the file names none");
        return false;
    }
    return true;
}

// Checks the long frame's framing and checksum and takes the records after the CI header.
bool CorpusFrame::unwrap(const QByteArray &frame, QString &error)
{
    const auto byte = [&frame](int i) { return quint8(frame.at(i)); };
    // The size comes first because the other conditions index into the frame. The length byte
    // counts the C, A and CI fields and the data, so the shortest frame has length 3 and 3 + 6 = 9
    // bytes.
    if (frame.size() < kFrameOverhead + 3 || byte(0) != kStart || byte(3) != kStart || byte(1) != byte(2)
        || frame.size() != byte(1) + kFrameOverhead || byte(frame.size() - 1) != kStop) {
        error = QStringLiteral("not a long frame");
        return false;
    }
    quint8 sum = 0;
    // The sum covers C up to the last data byte, modulo 256. For C, A and CI of 08 01 72 it is 7B.
    for (int i = 4; i < frame.size() - 2; ++i)
        sum = quint8(sum + byte(i));
    if (sum != byte(frame.size() - 2)) {
        error = QStringLiteral("checksum");
        return false;
    }
    // Seven bytes stand before the data, up to and including CI, and two after it, the checksum
    // and the stop byte.
    const QByteArray body = frame.mid(7, frame.size() - 9);
    int headerBytes = 0;
    switch (byte(6)) {
    case kLongHeader: {
        headerBytes = kLongHeaderBytes;
        // The address block stands as identification, maker, version, medium; the reader
        // takes the maker first.
        const QByteArray address = body.mid(4, 2) + body.left(4) + body.mid(6, 2);
        QString trace;
        if (talvix::parseDevHeader(address, device, trace) != 0) {
            error = QStringLiteral("address block: ") + trace;
            return false;
        }
        break;
    }
    case kShortHeader:
        headerBytes = kShortHeaderBytes;
        break;
    case kNoHeader:
        break;
    default:
        error = QStringLiteral("CI field");
        return false;
    }
    records = body.mid(headerBytes);
    return true;
}

QVector<CorpusFrame> CorpusFrame::loadAll(const QString &folder, QString &error)
{
    QVector<CorpusFrame> frames;
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        // A new object for each file is needed because load appends to its lists.
        CorpusFrame frame;
        if (!frame.load(QDir(folder).filePath(file), error)) {
            error = file + QStringLiteral(": ") + error;
            return {};
        }
        frames.append(frame);
    }
    if (frames.isEmpty())
        error = QStringLiteral("no frames in ") + folder;
    return frames;
}
