// The CGI request reader on multipart bodies of 1 MiB and 20 MiB made of 10 KiB file
// parts, read from a file on standard input as a web server would hand it over; each
// size in processes of its own. Every repetition reads 20 MiB: the small body twenty
// times, the large one once. Reading is linear in the body when both take the same time
// per MiB (goal: the 20 MiB body within 1.25x the small one's time per MiB, that is
// within 25 times the 1 MiB body's time).
#include "cgi/HttpServer.h"
#include "kit/SideBench.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryFile>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

const char Boundary[] = "bench0boundary";
constexpr int PartBytes = 10 * 1024;
constexpr int SmallMebibytes = 1;
constexpr int LargeMebibytes = 20;

QByteArray multipartBody(int mebibytes)
{
    QByteArray body;
    const QByteArray content(PartBytes, 'x');
    for (int part = 0; body.size() < mebibytes * 1024 * 1024; ++part) {
        body += QByteArray("--") + Boundary + "\r\nContent-Disposition: form-data; name=\"f" + QByteArray::number(part)
                + "\"; filename=\"f.bin\"\r\nContent-Type: application/octet-stream\r\n\r\n" + content + "\r\n";
    }
    body += QByteArray("--") + Boundary + "--\r\n";
    return body;
}

// The body of one side, written to a file at its first repetition (each side is a
// process of its own).
struct Body
{
    QTemporaryFile file;
    qint64 size = 0;
};

std::unique_ptr<Body> body;

void prepare(int mebibytes)
{
    body = std::make_unique<Body>();
    const QByteArray bytes = multipartBody(mebibytes);
    if (!body->file.open() || body->file.write(bytes) != bytes.size() || !body->file.flush())
        bench::SideBench::fail(QStringLiteral("cannot write the body"));
    body->size = bytes.size();
    setenv("REQUEST_METHOD", "POST", 1);
    const QByteArray contentType = QByteArray("multipart/form-data; boundary=") + Boundary;
    setenv("CONTENT_TYPE", contentType.constData(), 1);
    setenv("CONTENT_LENGTH", QByteArray::number(body->size).constData(), 1);
}

void readBody(int times)
{
    const int savedInput = dup(STDIN_FILENO);
    for (int time = 0; time < times; ++time) {
        const int fd = open(QFile::encodeName(body->file.fileName()).constData(), O_RDONLY);
        dup2(fd, STDIN_FILENO);
        close(fd);
        vexa::HttpServer server;
        bool ok = false;
        server.readRequest(&ok);
        if (!ok || server.files().isEmpty())
            bench::SideBench::fail(server.lastError());
    }
    dup2(savedInput, STDIN_FILENO);
    close(savedInput);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    using Quantity = bench::SideBench::Quantity;
    bench::SideBench bench(QStringLiteral("cgi"));
    const int smallTimes = LargeMebibytes / SmallMebibytes;
    bench::SideBench::Side small(
        QStringLiteral("1 MiB"), [] { readBody(smallTimes); }, double(LargeMebibytes), QStringLiteral("MiB"));
    small.setUp = [] {
        if (!body)
            prepare(SmallMebibytes);
    };
    bench::SideBench::Side large(
        QStringLiteral("20 MiB"), [] { readBody(1); }, double(LargeMebibytes), QStringLiteral("MiB"));
    large.setUp = [] {
        if (!body)
            prepare(LargeMebibytes);
    };
    bench.addSide(small);
    bench.addSide(large);
    bench.addFigure(QStringLiteral("CGI multipart reading: time per MiB, 20 MiB body beside 1 MiB body"),
                    Quantity::TimePerUnit, QStringLiteral("20 MiB"), QStringLiteral("1 MiB"),
                    QStringLiteral("≤ 1.25×"));
    return bench.run(argc, argv);
}
