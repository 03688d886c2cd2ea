#include "cgi/StdInput.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vexa {

StdInput::~StdInput()
{
    close();
}

bool StdInput::open()
{
    m_atEnd = false;
    const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
    if (flags == -1 || ::fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK) == -1)
        return false;
    m_savedFlags = flags;
    return true;
}

// The stream stays open for the process; only its blocking mode is put back.
void StdInput::close()
{
    if (m_savedFlags == -1)
        return;
    ::fcntl(STDIN_FILENO, F_SETFL, m_savedFlags);
    m_savedFlags = -1;
}

QByteArray StdInput::read(int maxSize)
{
    QByteArray bytes(maxSize, Qt::Uninitialized);
    ssize_t count;
    do {
        count = ::read(STDIN_FILENO, bytes.data(), size_t(maxSize));
    } while (count == -1 && errno == EINTR);
    if (count > 0) {
        bytes.truncate(int(count));
        return bytes;
    }
    // Nothing yet is a pause of the sender; an end of file or a broken stream ends the body.
    if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
        m_atEnd = true;
    return QByteArray();
}

} // namespace vexa
