// The CGI request reader on multipart bodies of 1 MiB and 20 MiB made of 10 KiB file
// parts, read from a file on standard input as a web server would hand it over. Reading
// is linear in the body when both sizes show the same bytes per second (the 20 MiB body
// within 25 times the 1 MiB body's time).
#include "cgi/HttpServer.h"

#include <QByteArray>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

const char Boundary[] = "bench0boundary";
constexpr int PartBytes = 10 * 1024;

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

void readMultipart(benchmark::State &state)
{
    const QByteArray body = multipartBody(int(state.range(0)));
    QTemporaryFile file;
    if (!file.open() || file.write(body) != body.size() || !file.flush()) {
        state.SkipWithError("cannot write the body");
        return;
    }
    setenv("REQUEST_METHOD", "POST", 1);
    const QByteArray contentType = QByteArray("multipart/form-data; boundary=") + Boundary;
    setenv("CONTENT_TYPE", contentType.constData(), 1);
    setenv("CONTENT_LENGTH", QByteArray::number(body.size()).constData(), 1);
    const int savedInput = dup(STDIN_FILENO);
    for (auto _ : state) {
        const int fd = open(QFile::encodeName(file.fileName()).constData(), O_RDONLY);
        dup2(fd, STDIN_FILENO);
        close(fd);
        vexa::HttpServer server;
        bool ok = false;
        server.readRequest(&ok);
        if (!ok || server.files().isEmpty())
            state.SkipWithError(qPrintable(server.lastError()));
    }
    dup2(savedInput, STDIN_FILENO);
    close(savedInput);
    state.SetBytesProcessed(state.iterations() * body.size());
}

} // namespace

BENCHMARK(readMultipart)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
