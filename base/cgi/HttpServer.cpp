/*
 * Carries one CGI request through the process: environment variables are read into one map,
 * cookies and query parameters are taken from it, and a POST body is then read from standard input
 * and handled according to its content type. The order matters, since the later steps look up
 * their input in that map. The response goes the other way: setters collect names and values,
 * which become one header block written to standard output before the body. Helpers that fail
 * store a text and return false, and the outer step logs it.
 */
#include "cgi/HttpServer.h"

#include "cgi/SecretMask.h"
#include "cgi/StdInput.h"
#include "http/HttpConstants.h"
#include "util/SystemInfo.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <limits>

extern char **environ;

namespace vexa {

namespace {

const int BlockSize = 1024;
const qint64 DefaultMaxContentLength = 64 * 1024 * 1024;
const int EmptyReadWaitMs = 20;
// Counted from the last block that brought data, while the total limit runs from the start of the
// body, so a slow but steady sender is stopped after 300000 ms, five minutes.
const qint64 IdleTimeoutMs = 60000;
const qint64 TotalTimeoutMs = 300000;
// Used as a divisor in writeAll: one attempt per 1024 bytes, so raising it lowers the number of
// attempts.
const int WriteCallsPerKiB = 1024;
const int ExtraWriteCalls = 10;
const int ResponseJsonLimit = 5000;
const char Crlf[] = "\r\n";
const char BoundaryKey[] = "BOUNDARY=";

// QT_TRANSLATE_NOOP only marks these strings; text() looks them up at the time of use. The
// "QObject" context has to match the one QObject::tr searches.
const char TextReading[] = QT_TRANSLATE_NOOP("QObject", "Чтение HTTP запроса.");
const char TextReadDone[] = QT_TRANSLATE_NOOP("QObject", "Чтение HTTP запроса завершено успешно.");
const char TextBadLength[] = QT_TRANSLATE_NOOP("QObject", "Неверный формат заголовка запроса 'Content-Length'.");
const char TextTooLarge[] = QT_TRANSLATE_NOOP("QObject", "Размер содержимого запроса %1 Б больше допустимого %2 Б.");
const char TextNoType[] = QT_TRANSLATE_NOOP("QObject", "Не найден заголовок запроса 'Content-Type'.");
const char TextBadJson[] = QT_TRANSLATE_NOOP("QObject", "Неверный формат запроса JSON.");
const char TextBadJsonPart[] = QT_TRANSLATE_NOOP("QObject", "Неверный формат параметра запроса JSON.");
const char TextNoBoundary[] = QT_TRANSLATE_NOOP("QObject", "Не найдено значение разделителя 'Boundary'.");
const char TextNoStdin[] = QT_TRANSLATE_NOOP("QObject", "Не удалось открыть стандартный поток на чтение.");
const char TextContentStart[] = QT_TRANSLATE_NOOP("QObject", "Начало получения содержимого запроса.");
const char TextContentEnd[] = QT_TRANSLATE_NOOP("QObject", "Окончание получения содержимого запроса.");
const char TextTimings[] = QT_TRANSLATE_NOOP("QObject", "Кол-во считанных байт и время передачи последовательно: ");
const char TextMsec[] = QT_TRANSLATE_NOOP("QObject", " мсек");
const char TextTotalBytes[] = QT_TRANSLATE_NOOP("QObject", "Всего прочитано байт: ");
const char TextUnread[] = QT_TRANSLATE_NOOP("QObject", "; Не прочитано (разница с 'Content-Length'): ");
const char TextTotalTime[] = QT_TRANSLATE_NOOP("QObject", "Общее время на чтение содержимого запроса: ");
const char TextBlock[] = QT_TRANSLATE_NOOP("QObject", "БЛОК ");
const char TextBytes[] = QT_TRANSLATE_NOOP("QObject", " Б]");
const char TextIdleTimeout[] = QT_TRANSLATE_NOOP("QObject", "Тайм-аут ожидания данных содержимого запроса.");
const char TextTotalTimeout[] = QT_TRANSLATE_NOOP("QObject", "Тайм-аут запроса. Слишком долгая передача данных.");
const char TextLengthMismatch[] =
    QT_TRANSLATE_NOOP("QObject", "Значение 'Content-Length' не соответствует фактической длине ");
const char TextHeaders[] = QT_TRANSLATE_NOOP("QObject", "Заголовки HTTP запроса:");
const char TextCookies[] = "Cookies:";
const char TextGetParams[] = QT_TRANSLATE_NOOP("QObject", "GET параметры:");
const char TextPostParams[] = QT_TRANSLATE_NOOP("QObject", "POST параметры:");
const char TextRequestJson[] = QT_TRANSLATE_NOOP("QObject", "JSON содержимое запроса:\n");
const char TextWriting[] = QT_TRANSLATE_NOOP("QObject", "Отправка HTTP ответа.");
const char TextWriteDone[] = QT_TRANSLATE_NOOP("QObject", "Отправка HTTP ответа завершена успешно.");
const char TextResponseHeaders[] = QT_TRANSLATE_NOOP("QObject", "Заголовки ответа:");
const char TextNoStdout[] =
    QT_TRANSLATE_NOOP("QObject", "Не удалось открыть стандартный поток записи для отправки ответа.");
const char TextHeadersNotSent[] = QT_TRANSLATE_NOOP("QObject", "Не удалось отправить заголовки ответа.");
const char TextContentNotSent[] = QT_TRANSLATE_NOOP("QObject", "Не удалось отправить содержимое ответа.");
const char TextResponseJson[] = QT_TRANSLATE_NOOP("QObject", "JSON содержимое ответа:");
const char TextBadHeader[] = QT_TRANSLATE_NOOP("QObject", "Недопустимый заголовок ответа '%1'.");
const char TextBadCookie[] = QT_TRANSLATE_NOOP("QObject", "Недопустимый cookie ответа '%1'.");

QString text(const char *source)
{
    return QObject::tr(source);
}

// Plus signs become blanks before percent decoding, so an encoded plus survives: "a+b%2Bc" gives
// "a b+c". The reverse order would turn both into blanks.
QString decodeParam(QString text)
{
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(text.toLatin1());
}

QString percentEncoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// The body written out again as indented JSON, secrets masked; empty when it does not parse.
QString indentedJson(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject())
        return QString::fromUtf8(QJsonDocument(secretmask::maskJson(document.object()).toObject()).toJson());
    if (document.isArray())
        return QString::fromUtf8(QJsonDocument(secretmask::maskJson(document.array()).toArray()).toJson());
    return QString();
}

QString listedParam(const QString &name, const QString &value, const char *separator)
{
    return name + QLatin1String(separator) + (secretmask::isSecretName(name) ? secretmask::mask() : value);
}

// Offers the bytes not yet accepted at most the given number of times.
bool writeAll(QFile &file, QByteArray data)
{
    // The attempts are bounded so that a stream that keeps refusing data cannot hold the loop:
    // 2048 bytes get 2 + 10 = 12. A failed or zero-byte write uses up one attempt; empty data
    // needs none and counts as written.
    const int calls = data.size() / WriteCallsPerKiB + ExtraWriteCalls;
    for (int call = 0; call < calls && !data.isEmpty(); ++call) {
        const qint64 written = file.write(data);
        if (written > 0)
            data.remove(0, int(written));
    }
    return data.isEmpty();
}

} // namespace

HttpServer::HttpServer(QObject *parent)
    : QObject(parent)
    , m_maxContentLength(DefaultMaxContentLength)
{
}

// Keys were upper-cased when the environment was read, so the name must be given in upper case; a
// missing one gives an empty string.
QString HttpServer::header(const QString &name) const
{
    return m_headers.value(name);
}

QString HttpServer::cookie(const QString &name) const
{
    return m_cookies.value(name);
}

QString HttpServer::getParam(const QString &name) const
{
    return m_getParams.value(name);
}

QString HttpServer::postParam(const QString &name) const
{
    return m_postParams.value(name);
}

QByteArray HttpServer::fileParam(const QString &name) const
{
    return m_files.value(name);
}

QJsonValue HttpServer::jsonParam(const QString &name) const
{
    return m_jsonParams.value(name, QJsonValue(QJsonValue::Null));
}

// The first source that has the name wins, even with an empty value: POST, GET, files, then JSON.
// The variant type follows the source, and it is invalid when no source has the name.
QVariant HttpServer::param(const QString &name) const
{
    if (m_postParams.contains(name))
        return m_postParams.value(name);
    if (m_getParams.contains(name))
        return m_getParams.value(name);
    if (m_files.contains(name))
        return m_files.value(name);
    if (m_jsonParams.contains(name))
        return QVariant::fromValue(m_jsonParams.value(name));
    return QVariant();
}

QString HttpServer::responseHeader(const QString &name) const
{
    return m_responseHeaders.value(name);
}

QString HttpServer::responseCookie(const QString &name) const
{
    return m_responseCookies.value(name);
}

// A colon in the name would move the border between name and value. A refused call leaves an
// earlier value in place; an empty value is accepted, but headerBlock() leaves such a header out.
bool HttpServer::setResponseHeader(const QString &name, const QString &value)
{
    if (name.isEmpty() || hasLineBreak(name) || name.contains(QLatin1Char(':')) || hasLineBreak(value))
        return refuse(text(TextBadHeader).arg(name));
    m_responseHeaders.insert(name, value);
    return true;
}

// '=' and ';' are refused in the name because it is written unescaped, whereas the value is
// percent-encoded in headerBlock() and may contain them.
bool HttpServer::setResponseCookie(const QString &name, const QString &value)
{
    if (name.isEmpty() || hasLineBreak(name) || name.contains(QLatin1Char('=')) || name.contains(QLatin1Char(';'))
        || hasLineBreak(value))
        return refuse(text(TextBadCookie).arg(name));
    m_responseCookies.insert(name, value);
    return true;
}

QMap<QString, QString> HttpServer::parseParams(const QString &text, const QString &separator)
{
    return parsePairs(text.split(separator, Qt::SkipEmptyParts));
}

// Both "a" and "a=" give a an empty value. Splitting comes before decoding, so an encoded '='
// stays inside its name or value. When a name repeats, the last item replaces the earlier ones.
QMap<QString, QString> HttpServer::parsePairs(const QStringList &pairs)
{
    QMap<QString, QString> params;
    for (const QString &pair : pairs) {
        const QStringList parts = pair.split(QLatin1Char('='), Qt::SkipEmptyParts);
        if (parts.isEmpty())
            continue;
        params.insert(decodeParam(parts.at(0)), parts.size() > 1 ? decodeParam(parts.at(1)) : QString());
    }
    return params;
}

// The output is sorted by name, as QMap iterates in key order. With "&" as separator, the name "a
// b" and the value "1&2" give "a%20b=1%262", which parseParams() can split again.
QString HttpServer::paramsToString(const QMap<QString, QString> &params, const QString &separator)
{
    QStringList pairs;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        pairs.append(percentEncoded(it.key()) + QLatin1Char('=') + percentEncoded(it.value()));
    return pairs.join(separator);
}

QString HttpServer::paramsToString(const QMap<QString, QVariant> &params, const QString &separator)
{
    QMap<QString, QString> texts;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        texts.insert(it.key(), it.value().toString());
    return paramsToString(texts, separator);
}

// With a pointer the request is read before the call returns and no signal is emitted. Without
// one, the read waits for a 1 ms timer, so it needs a running event loop, and the result comes
// through readRequestFinished.
void HttpServer::readRequest(bool *ok)
{
    if (!ok) {
        QTimer::singleShot(1, this, &HttpServer::startReadRequest);
        return;
    }
    m_readOk = doReadRequest();
    *ok = m_readOk;
}

void HttpServer::startReadRequest()
{
    m_readOk = doReadRequest();
    emit readRequestFinished(m_readOk);
}

// Follows the same two paths as readRequest(); in the deferred one, setters called before the
// timer fires still affect the response.
void HttpServer::writeResponse(bool *ok)
{
    if (!ok) {
        QTimer::singleShot(1, this, &HttpServer::startWriteResponse);
        return;
    }
    m_writeOk = doWriteResponse();
    *ok = m_writeOk;
}

void HttpServer::startWriteResponse()
{
    m_writeOk = doWriteResponse();
    emit writeResponseFinished(m_writeOk);
}

bool HttpServer::doReadRequest()
{
    emit toLog(LogInfo, text(TextReading));
    m_headers.clear();
    m_cookies.clear();
    m_getParams.clear();
    m_postParams.clear();
    m_files.clear();
    m_jsonParams.clear();
    m_content.clear();
    m_readOk = true;

    readEnvironment();
    if (m_debug && !m_headers.isEmpty()) {
        debug(text(TextHeaders));
        for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it)
            debug(it.key() + QLatin1String(": ") + secretmask::headerValue(it.key(), it.value()));
    }
    readCookies();
    logParams(m_cookies, QLatin1String(TextCookies), ": ");
    readGetParams();
    logParams(m_getParams, text(TextGetParams), " = ");

    // The outcome is held back while the parameters are listed, so after a failed body the debug
    // log still shows what was parsed up to then.
    const bool ok = parseContent();
    logParams(m_postParams, text(TextPostParams), " = ");
    if (m_contentType == http::MimeJson && !m_content.isEmpty())
        debug(text(TextRequestJson) + indentedJson(m_content));

    if (ok)
        emit toLog(LogInfo, text(TextReadDone));
    else
        emit toLog(LogError, m_lastError);
    return ok;
}

// Takes in the whole process environment, not just the variables of the request. The first '='
// splits an entry, so "QUERY_STRING=a=1" gives "a=1". Empty values are dropped and then look the
// same as unset ones.
void HttpServer::readEnvironment()
{
    for (char **entry = environ; entry && *entry; ++entry) {
        const QString text = QString::fromUtf8(*entry);
        const int equals = text.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString value = text.mid(equals + 1).trimmed();
        if (!value.isEmpty())
            m_headers.insert(text.left(equals).trimmed().toUpper(), value);
    }
}

void HttpServer::readCookies()
{
    QStringList pairs = m_headers.value(http::CgiHttpCookie).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Cookies are separated by "; ", so without trimming "a=1; b=2" would store the second one
    // under " b".
    for (QString &pair : pairs)
        pair = pair.trimmed();
    m_cookies = parsePairs(pairs);
}

void HttpServer::readGetParams()
{
    m_getParams = parseParams(m_headers.value(http::CgiQueryString), QStringLiteral("&"));
}

// A request other than POST succeeds with no body read. The form branch reads through the C
// stream, the others through the file descriptor; they must not be mixed, because bytes buffered
// by the C stream are lost to descriptor reads.
bool HttpServer::parseContent()
{
    if (m_headers.value(http::CgiRequestMethod).toUpper() != http::MethodPost)
        return true;
    if (!parseContentType())
        return false;

    if (m_contentType == http::MimeFormUrlEncoded)
        return readUrlEncodedLine();
    if (!readContent(m_content))
        return false;
    if (m_contentType == http::MimeJson)
        return parseJsonContent();
    if (m_contentType == http::MimeMultipartFormData)
        return parseMultipart();
    return true;
}

// The length is checked before the type, and a missing, non-numeric, zero or negative value gets
// the same error, so a POST with no body is refused.
bool HttpServer::parseContentType()
{
    bool ok = false;
    const qlonglong length = m_headers.value(http::CgiContentLength).toLongLong(&ok, 10);
    if (!ok || length <= 0)
        return fail(text(TextBadLength));
    // Refused before a byte is read: the body is held in memory whole.
    if (length > m_maxContentLength)
        return fail(text(TextTooLarge).arg(length).arg(m_maxContentLength));
    const QString type = m_headers.value(http::CgiContentType);
    if (type.isEmpty())
        return fail(text(TextNoType));

    // "application/json; charset=UTF8" gives the type "application/json" and the charset "utf-8".
    // The charset is recorded for the caller; the parsers here decode text as UTF-8 whatever it
    // says.
    const QStringList pieces = type.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    m_contentType = pieces.value(0).trimmed().toLower();
    m_charset = QStringLiteral("utf-8");
    for (int i = 1; i < pieces.size(); ++i) {
        const QStringList parts = pieces.at(i).trimmed().split(QLatin1Char('='), Qt::SkipEmptyParts);
        if (parts.size() == 2 && parts.at(0).toLower() == QLatin1String("charset")) {
            m_charset = parts.at(1).toLower();
            if (m_charset == QLatin1String("utf8"))
                m_charset = QStringLiteral("utf-8");
            break;
        }
    }
    return true;
}

// One line of text input holds the whole form: a browser sends it without line breaks.
bool HttpServer::readUrlEncodedLine()
{
    QByteArray line;
    int c;
    // The limit is checked again on the bytes themselves, because this loop ends at a line break
    // or end of input, not at the announced length. With a limit of 10, an eleventh byte fails the
    // request.
    while ((c = std::getc(stdin)) != EOF && c != '\n') {
        if (line.size() >= m_maxContentLength)
            return fail(text(TextTooLarge).arg(line.size()).arg(m_maxContentLength));
        line.append(char(c));
    }
    if (line.endsWith('\r'))
        line.chop(1);
    if (!line.isEmpty())
        m_postParams = parseParams(QString::fromUtf8(line), QStringLiteral("&"));
    return true;
}

// Appends blocks of up to 1024 bytes until the announced length is reached, the input ends or a
// time limit passes. A time limit makes the read fail, while a differing length only logs a
// warning and parsing goes on.
bool HttpServer::readContent(QByteArray &target)
{
    bool ok = false;
    const qlonglong expected = m_headers.value(http::CgiContentLength).toLongLong(&ok, 10);
    if (!ok)
        return fail(text(TextBadLength));
    debug(text(TextContentStart));

    // Input is switched to non-blocking so that the loop can check the clock between reads; a
    // blocking read could outlast both limits.
    StdInput input;
    if (!input.open())
        return fail(text(TextNoStdin));
    // A byte array holds less than 2 GiB, whatever limit was set.
    target.reserve(int(qMin<qint64>(expected, std::numeric_limits<int>::max())));

    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    qint64 lastData = start;
    qint64 readTime = 0;
    int block = 0;
    QStringList timings;
    const char *timeout = nullptr;
    while (!input.atEnd()) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (now - lastData > IdleTimeoutMs) {
            timeout = TextIdleTimeout;
            break;
        }
        if (now - start > TotalTimeoutMs) {
            timeout = TextTotalTimeout;
            break;
        }
        QElapsedTimer timer;
        timer.start();
        const QByteArray bytes = input.read(BlockSize);
        const qint64 took = timer.elapsed();
        readTime += took;
        timings.append(QString::number(bytes.size()) + QLatin1Char('=') + QString::number(took) + text(TextMsec));
        // An empty read leaves lastData alone, so silence adds up towards the idle limit. At the
        // end of input the loop condition stops the loop after this wait.
        if (bytes.isEmpty()) {
            pause(EmptyReadWaitMs);
            continue;
        }
        target.append(bytes);
        debug(text(TextBlock) + QStringLiteral("%1").arg(block, 2, 10, QLatin1Char('0')) + QLatin1String(" [")
              + QString::number(bytes.size()) + text(TextBytes));
        // Stops without waiting for the end of input, which may not come while the sender holds
        // the stream open.
        if (target.size() >= expected)
            break;
        lastData = QDateTime::currentMSecsSinceEpoch();
        ++block;
    }
    input.close();

    debug(text(TextContentEnd));
    debug(text(TextTimings) + timings.join(QLatin1String(", ")));
    debug(text(TextTotalBytes) + QString::number(target.size()) + text(TextUnread)
          + QString::number(expected - target.size()));
    debug(text(TextTotalTime) + QString::number(readTime) + text(TextMsec) + QLatin1Char('.'));
    if (timeout)
        return fail(text(timeout));
    if (target.size() != expected)
        emit toLog(LogWarning, text(TextLengthMismatch) + QString::number(target.size()));
    return true;
}

// The top-level members become separate parameters: {"a":1,"b":{"c":2}} stores a and b, with b
// kept as an object. An array or an empty object counts as a bad request, and the body is dropped
// with it.
bool HttpServer::parseJsonContent()
{
    const QJsonDocument document = QJsonDocument::fromJson(m_content);
    if (!document.isObject() || document.object().isEmpty()) {
        m_content.clear();
        return fail(text(TextBadJson));
    }
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        m_jsonParams.insert(it.key(), it.value());
    return true;
}

// Cuts the body at the boundary and hands the parts to storePart(). The body is released on
// success and on failure, but parts stored before a failure stay in the maps.
bool HttpServer::parseMultipart()
{
    QString boundaryText;
    const QStringList pieces = m_headers.value(http::CgiContentType).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (int i = 1; i < pieces.size(); ++i) {
        const QString piece = pieces.at(i).trimmed();
        if (piece.toUpper().startsWith(QLatin1String(BoundaryKey))) {
            // The value is cut from the original piece, since upper-casing it would break the
            // comparison with the body.
            boundaryText = piece.mid(int(qstrlen(BoundaryKey))).trimmed();
            break;
        }
    }
    if (boundaryText.size() > 2 && boundaryText.startsWith(QLatin1Char('"')) && boundaryText.endsWith(QLatin1Char('"')))
        boundaryText = boundaryText.mid(1, boundaryText.size() - 2);
    if (boundaryText.isEmpty()) {
        m_content.clear();
        return fail(text(TextNoBoundary));
    }

    const QByteArray boundary = "--" + boundaryText.toUtf8();
    QByteArray lineEnd = Crlf;
    // Finds which line end the sender used. A match needs a line end on both sides of a boundary,
    // which one opening the body lacks, so a body with a single part normally keeps CR LF.
    for (const char *candidate : {"\r\n", "\r", "\n"}) {
        if (m_content.contains(candidate + boundary + candidate)) {
            lineEnd = candidate;
            break;
        }
    }
    const QByteArray delimiter = boundary + lineEnd;
    const QByteArray nextPart = lineEnd + delimiter;
    const QByteArray closing = boundary + "--";

    // One pass over the body: each part is found from where the one before ended.
    const int size = m_content.size();
    int position = 0;
    bool lastPart = false;
    // For "--X\r\nA\r\n--X\r\nB\r\n--X--" the first delimiter ends at 5 and the line end before
    // the next one is at 6, so the part is "A". The search goes on from 6 and finds "B" from 13 to
    // 14, the last part because no delimiter follows.
    while (position < size && !lastPart) {
        const int found = m_content.indexOf(delimiter, position);
        if (found < 0)
            break;
        position = found + delimiter.size();
        if (position >= size)
            break;
        int end = m_content.indexOf(nextPart, position);
        // With no further delimiter the part runs to the closing boundary, tried first with its
        // line end so that this is not taken as content. Without a closing boundary, as in a
        // truncated upload, it takes the rest.
        if (end < 0) {
            lastPart = true;
            end = m_content.indexOf(lineEnd + closing, position);
            if (end < 0)
                end = m_content.indexOf(closing, position);
            if (end < 0)
                end = size;
        }
        if (end == position)
            break;
        const QByteArray part = m_content.mid(position, end - position);
        position = end;
        if (!storePart(part, lineEnd)) {
            m_content.clear();
            return false;
        }
    }
    m_content.clear();
    return true;
}

namespace {

// The quoted value after either marker ("name=" after a blank or a semicolon), in the
// letter case of the line; `current` when neither marker is there.
QString quotedAttribute(const QString &line, const QString &attribute, const QString &current)
{
    // The blank or semicolon in front keeps "name" from matching inside "filename".
    int start = line.indexOf(QLatin1Char(' ') + attribute + QLatin1String("=\""), 0, Qt::CaseInsensitive);
    if (start < 0)
        start = line.indexOf(QLatin1Char(';') + attribute + QLatin1String("=\""), 0, Qt::CaseInsensitive);
    if (start < 0)
        return current;
    // Skips the separator, '=' and the opening quote: for "name", 4 + 3 = 7 characters. An
    // unclosed quote gives an empty value, which in the case of the name makes storePart() skip
    // the part.
    start += attribute.size() + 3;
    const int end = line.indexOf(QLatin1Char('"'), start);
    return end < 0 ? QString() : line.mid(start, end - start);
}

} // namespace

// Returns false only for a JSON part that is not a non-empty object; parts that cannot
// be understood are skipped.
bool HttpServer::storePart(const QByteArray &part, const QByteArray &lineEnd)
{
    const QByteArray blankLine = lineEnd + lineEnd;
    const int blank = part.indexOf(blankLine);
    if (blank <= 0)
        return true;
    const QByteArray content = part.mid(blank + blankLine.size());
    if (content.isEmpty())
        return true;

    QString name;
    QString fileName;
    bool binary = false;
    bool json = false;
    const QStringList lines =
        QString::fromUtf8(part.left(blank)).split(QString::fromLatin1(lineEnd), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (line.contains(QLatin1String("CONTENT-DISPOSITION:"), Qt::CaseInsensitive)) {
            name = quotedAttribute(line, QStringLiteral("name"), name);
            fileName = quotedAttribute(line, QStringLiteral("filename"), fileName);
        } else if (line.contains(QLatin1String("CONTENT-TYPE:"), Qt::CaseInsensitive)) {
            const QString lower = line.toLower();
            binary = lower.contains(http::MimeOctetStream);
            json = lower.contains(http::MimeJson);
        } else {
            const QString marker = QStringLiteral("CONTENT-TRANSFER-ENCODING:");
            const int at = line.indexOf(marker, 0, Qt::CaseInsensitive);
            if (at >= 0)
                binary = line.mid(at + marker.size()).trimmed().toUpper() == QLatin1String("BINARY");
        }
    }

    if (name.isEmpty())
        return true;
    // A part with a file name is stored as a file even when its type is JSON or text, and binary
    // content needs no file name; the bytes are kept unchanged.
    if (binary || !fileName.isEmpty()) {
        m_files.insert(name, content);
        return true;
    }
    if (json) {
        const QJsonDocument document = QJsonDocument::fromJson(content);
        if (!document.isObject() || document.object().isEmpty())
            return fail(text(TextBadJsonPart));
        // Stored whole under the name of the part, unlike a JSON request body, whose members
        // become separate parameters.
        m_jsonParams.insert(name, document.object());
        return true;
    }
    // Text ends at the first NUL byte. Content of blanks only is stored as "1", so a text field
    // stored here does not read as empty.
    const int zero = content.indexOf('\0');
    const QString text = QString::fromUtf8(zero < 0 ? content : content.left(zero)).trimmed();
    m_postParams.insert(name, text.isEmpty() ? QStringLiteral("1") : text);
    return true;
}

bool HttpServer::doWriteResponse()
{
    emit toLog(LogInfo, text(TextWriting));
    const bool ok = sendResponse();
    if (ok)
        emit toLog(LogInfo, text(TextWriteDone));
    else
        emit toLog(LogError, m_lastError);
    return ok;
}

// Content-Length is replaced by the byte size of the current body, so a value set by the caller
// does not survive, while Content-Type is filled in only if absent. The blank line at the end
// marks where the body starts.
QByteArray HttpServer::headerBlock()
{
    m_responseHeaders.insert(http::HeaderContentLength, QString::number(m_responseContent.size()));
    if (!m_responseHeaders.contains(http::HeaderContentType))
        m_responseHeaders.insert(http::HeaderContentType, http::MimeJson);
    debug(text(TextResponseHeaders));

    QString block;
    for (auto it = m_responseHeaders.cbegin(); it != m_responseHeaders.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        block += it.key() + QLatin1String(": ") + it.value() + QLatin1String(Crlf);
        debug(listedParam(it.key(), it.value(), ": "));
    }
    for (auto it = m_responseCookies.cbegin(); it != m_responseCookies.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        const QString prefix = http::HeaderSetCookie + QLatin1String(": ") + it.key() + QLatin1Char('=');
        const QString value = percentEncoded(it.value());
        block += prefix + value + QLatin1String(Crlf);
        debug(prefix + (secretmask::isSecretName(it.key()) ? secretmask::mask() : value));
    }
    block += QLatin1String(Crlf);
    return block.toUtf8();
}

bool HttpServer::sendResponse()
{
    const QByteArray headers = headerBlock();
    QFile out;
    // Destroying the QFile must not close the standard output of the process, hence
    // DontCloseHandle.
    if (!out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        return fail(text(TextNoStdout));
    if (!writeAll(out, headers))
        return fail(text(TextHeadersNotSent));
    // The C stream holds what was accepted; a failed flush means the body never left.
    if (!writeAll(out, m_responseContent) || !out.flush())
        return fail(text(TextContentNotSent));
    logResponseJson();
    return true;
}

// Relies on headerBlock() having filled in the default type; contains() also accepts a type
// followed by a charset. The text is cut only after masking, because a shortened body would no
// longer parse.
void HttpServer::logResponseJson()
{
    if (!m_debug || !m_responseHeaders.value(http::HeaderContentType).contains(http::MimeJson))
        return;
    debug(text(TextResponseJson));
    QString text = indentedJson(m_responseContent);
    if (text.size() > ResponseJsonLimit)
        text = text.left(ResponseJsonLimit) + QLatin1String("\n...");
    debug(text);
}

void HttpServer::logParams(const QMap<QString, QString> &params, const QString &title, const char *separator)
{
    if (!m_debug || params.isEmpty())
        return;
    debug(title);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        debug(listedParam(it.key(), it.value(), separator));
}

void HttpServer::debug(const QString &text)
{
    if (m_debug)
        emit toLog(LogDebug, text);
}

// Only stores the text; doReadRequest() or doWriteResponse() logs it once the failure reaches
// them.
bool HttpServer::fail(const QString &text)
{
    m_lastError = text;
    return false;
}

// Logs at once, because the setters that use it do not run under those two methods.
bool HttpServer::refuse(const QString &text)
{
    emit toLog(LogError, text);
    return fail(text);
}

} // namespace vexa
