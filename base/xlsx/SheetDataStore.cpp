#include "xlsx/SheetDataStore.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vexa {

namespace {

const char *const errorContext = "vexa::XlsxWorkbook";
// The FILE buffer the streams share: cell writes of a few bytes each reach the store
// in chunks of this size.
constexpr int streamBufferSize = 1 << 16;

QString tr(const char *text)
{
    return QCoreApplication::translate(errorContext, text);
}

} // namespace

SheetDataStore::SheetDataStore(const QString &path)
    : m_file(path)
{
    m_streamBuffer.resize(streamBufferSize);
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
        fail(tr("Cannot create the temporary sheet data %1: %2").arg(path, m_file.errorString()));
}

SheetDataStore::~SheetDataStore()
{
    // Streams of sheets that were never assembled (an unsaved workbook, an empty sheet).
    const QList<FILE *> open = m_open.values();
    for (FILE *stream : open)
        fclose(stream);
    m_file.close();
    m_file.remove();
}

FILE *SheetDataStore::openStream()
{
    if (!m_file.isOpen())
        return nullptr;
    static const cookie_io_functions_t functions = {&SheetDataStore::readStream, &SheetDataStore::writeStream,
                                                    &SheetDataStore::seekStream, &SheetDataStore::closeStream};
    auto *stream = new Stream{this, {}};
    FILE *file = fopencookie(stream, "w+", functions);
    if (!file) {
        delete stream;
        fail(tr("Cannot open a temporary sheet stream: %1").arg(QString::fromLocal8Bit(strerror(errno))));
        return nullptr;
    }
    // A FILE buffer of its own per sheet would hold memory for every sheet; unbuffered,
    // every small write of a cell would cost a call through the stream.
    setvbuf(file, m_streamBuffer.data(), _IOFBF, size_t(m_streamBuffer.size()));
    m_open.insert(stream, file);
    return file;
}

bool SheetDataStore::endStream(FILE *stream)
{
    if (fflush(stream) != 0)
        fail(tr("Cannot write the temporary sheet data: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    return !failed();
}

// libxlsxwriter reads the sheets back one after another, each from its start to its end
// and then closes it, so the shared buffer serves them all in turn again; setting it
// anew starts each stream with an empty one.
void SheetDataStore::prepareReading()
{
    for (FILE *stream : qAsConst(m_open))
        setvbuf(stream, m_streamBuffer.data(), _IOFBF, size_t(m_streamBuffer.size()));
}

ssize_t SheetDataStore::write(Stream *stream, const char *data, size_t size)
{
    if (failed())
        return -1;
    // Sheet data is only ever appended; the stream is rewound to be read back.
    const qint64 length = qint64(size);
    if (!m_file.seek(m_fileSize) || m_file.write(data, length) != length) {
        fail(tr("Cannot write the temporary sheet data: %1").arg(m_file.errorString()));
        return -1;
    }
    if (!stream->extents.isEmpty() && stream->extents.last().offset + stream->extents.last().length == m_fileSize)
        stream->extents.last().length += length;
    else
        stream->extents.append({m_fileSize, length});
    m_fileSize += length;
    stream->size += length;
    stream->position = stream->size;
    return ssize_t(size);
}

ssize_t SheetDataStore::read(Stream *stream, char *data, size_t size)
{
    size_t done = 0;
    qint64 start = 0;
    for (const Extent &extent : qAsConst(stream->extents)) {
        if (done == size)
            break;
        const qint64 end = start + extent.length;
        if (stream->position < end) {
            const qint64 inside = stream->position - start;
            const qint64 wanted = std::min<qint64>(extent.length - inside, qint64(size - done));
            if (!m_file.seek(extent.offset + inside) || m_file.read(data + done, wanted) != wanted) {
                fail(tr("Cannot read the temporary sheet data: %1").arg(m_file.errorString()));
                return -1;
            }
            done += size_t(wanted);
            stream->position += wanted;
        }
        start = end;
    }
    return ssize_t(done);
}

bool SheetDataStore::fail(const QString &error)
{
    if (m_error.isEmpty())
        m_error = error;
    return false;
}

ssize_t SheetDataStore::writeStream(void *cookie, const char *data, size_t size)
{
    auto *stream = static_cast<Stream *>(cookie);
    return stream->store->write(stream, data, size);
}

ssize_t SheetDataStore::readStream(void *cookie, char *data, size_t size)
{
    auto *stream = static_cast<Stream *>(cookie);
    return stream->store->read(stream, data, size);
}

int SheetDataStore::seekStream(void *cookie, off64_t *offset, int whence)
{
    auto *stream = static_cast<Stream *>(cookie);
    const qint64 base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? stream->position : stream->size;
    const qint64 position = base + *offset;
    if (position < 0 || position > stream->size)
        return -1;
    stream->position = position;
    *offset = position;
    return 0;
}

int SheetDataStore::closeStream(void *cookie)
{
    auto *stream = static_cast<Stream *>(cookie);
    stream->store->m_open.remove(stream);
    delete stream;
    return 0;
}

} // namespace vexa
