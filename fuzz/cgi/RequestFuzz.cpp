// The CGI request reader on any request: the first byte picks the body's media type, the
// first two lines are the query string and the cookie header, the rest is the body, fed
// through a pipe on standard input as a web server would.
#include "cgi/HttpServer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

const char *const ContentTypes[] = {
    "multipart/form-data; boundary=b",
    "multipart/form-data; boundary=\"--b\"",
    "application/json",
    "application/octet-stream",
};
// A pipe holds this much without a reader.
const int MaxBody = 60000;

QByteArray takeLine(QByteArray &rest)
{
    const int end = rest.indexOf('\n');
    const QByteArray line = end < 0 ? rest : rest.left(end);
    rest = end < 0 ? QByteArray() : rest.mid(end + 1);
    return line;
}

void feedStandardInput(const QByteArray &body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        std::abort();
    if (::write(fds[1], body.constData(), size_t(body.size())) != body.size())
        std::abort();
    ::close(fds[1]);
    ::dup2(fds[0], STDIN_FILENO);
    ::close(fds[0]);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The reader's waits run a local event loop, which wants an application object.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > size_t(MaxBody))
        return 0;
    const char *type = ContentTypes[data[0] % (sizeof(ContentTypes) / sizeof(*ContentTypes))];
    QByteArray rest(reinterpret_cast<const char *>(data + 1), int(size - 1));
    rest.replace('\0', ' ');
    const QByteArray query = takeLine(rest);
    const QByteArray cookies = takeLine(rest);

    const QMap<QString, QString> params = vexa::HttpServer::parseParams(QString::fromUtf8(query), QStringLiteral("&"));
    if (!params.contains(QString())
        && vexa::HttpServer::parseParams(vexa::HttpServer::paramsToString(params, QStringLiteral("&")),
                                         QStringLiteral("&"))
               != params)
        std::abort();

    ::setenv("REQUEST_METHOD", "POST", 1);
    ::setenv("CONTENT_TYPE", type, 1);
    ::setenv("CONTENT_LENGTH", QByteArray::number(rest.size()).constData(), 1);
    ::setenv("QUERY_STRING", query.constData(), 1);
    ::setenv("HTTP_COOKIE", cookies.constData(), 1);
    feedStandardInput(rest);

    vexa::HttpServer server;
    server.setDebug(true);
    bool ok = false;
    server.readRequest(&ok);
    if (ok != server.readOk())
        std::abort();
    // A multipart body is consumed by its parsing; any other body that was read stays.
    const bool multipart = QByteArray(type).startsWith("multipart/");
    if (ok && !rest.isEmpty() && (multipart ? !server.content().isEmpty() : server.content() != rest))
        std::abort();
    return 0;
}
