#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>
#include <QVector>

#include <cstdio>

namespace vexa {

// Holds the row data of every sheet of a row-order workbook in one temporary file.
// libxlsxwriter keeps one open temporary file per such sheet, so a workbook of a few
// thousand sheets ran out of file handles; here each sheet gets a stream of its own
// (a FILE without a file handle, through glibc's fopencookie) whose bytes go to the
// shared file. The streams' one FILE buffer is all the store holds in memory: what it
// hands over goes to the file at once, however many sheets there are. Every write and
// read is checked: the first failure stays in lastError() so a workbook whose data did
// not reach the disk whole is never saved.
class SheetDataStore
{
public:
    explicit SheetDataStore(const QString &path);
    ~SheetDataStore();
    SheetDataStore(const SheetDataStore &) = delete;
    SheetDataStore &operator=(const SheetDataStore &) = delete;

    // A new, empty stream for one sheet, or nullptr (lastError() tells why). Streams are
    // written one at a time: all share one write buffer, so a stream must be ended
    // before the next one is written.
    FILE *openStream();
    // Hands what the stream buffered to the store; false after any failure so far.
    bool endStream(FILE *stream);

    // Gives every open stream a read buffer before the sheets are read back.
    void prepareReading();
    bool failed() const { return !m_error.isEmpty(); }
    QString lastError() const { return m_error; }

private:
    struct Extent
    {
        qint64 offset;
        qint64 length;
    };
    struct Stream
    {
        SheetDataStore *store;
        QVector<Extent> extents;
        qint64 size = 0;
        qint64 position = 0;
    };

    static ssize_t writeStream(void *cookie, const char *data, size_t size);
    static ssize_t readStream(void *cookie, char *data, size_t size);
    static int seekStream(void *cookie, off64_t *offset, int whence);
    static int closeStream(void *cookie);

    ssize_t write(Stream *stream, const char *data, size_t size);
    ssize_t read(Stream *stream, char *data, size_t size);
    bool fail(const QString &error);

    QFile m_file;
    qint64 m_fileSize = 0;
    QByteArray m_streamBuffer;
    QHash<Stream *, FILE *> m_open;
    QString m_error;
};

} // namespace vexa
