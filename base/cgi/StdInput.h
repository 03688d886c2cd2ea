#pragma once

#include <QByteArray>

namespace vexa {

// Standard input read in blocks without waiting: a read returns what has arrived so far
// (possibly nothing), so the caller can keep its own time limits while the web server
// is still passing the body on.
class StdInput
{
public:
    StdInput() = default;
    ~StdInput();
    StdInput(const StdInput &) = delete;
    StdInput &operator=(const StdInput &) = delete;

    bool open();
    void close();
    bool atEnd() const { return m_atEnd; }
    QByteArray read(int maxSize);

private:
    int m_savedFlags = -1;
    bool m_atEnd = false;
};

} // namespace vexa
