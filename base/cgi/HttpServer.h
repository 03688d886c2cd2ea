/*
 * Declares the interface of a single-request CGI endpoint: reading fills maps that the getters
 * return by value, and the setters collect a response that is sent in one write step. A typical
 * run sets the options, calls readRequest(), checks the result, fills in the response and calls
 * writeResponse(). Getters called before a read find empty maps. Log lines leave through the toLog
 * signal, which has to be connected beforehand for them to be seen.
 */
#pragma once

#include "log/LogType.h"

#include <QByteArray>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vexa {

// Reads one HTTP request from the CGI environment and standard input, and writes the
// response (header lines, cookies, body) to standard output.
class HttpServer : public QObject
{
    Q_OBJECT

public:
    explicit HttpServer(QObject *parent = nullptr);

    // Adds the debug listings; the other log levels are emitted either way.
    void setDebug(bool debug) { m_debug = debug; }
    bool isDebug() const { return m_debug; }

    // The largest request body read, in bytes (64 MiB unless set); a request that
    // announces a larger one is refused before its body is read.
    void setMaxContentLength(qint64 bytes) { m_maxContentLength = bytes; }
    qint64 maxContentLength() const { return m_maxContentLength; }

    // Lower case and without parameters, set once a POST has passed the length and type checks.
    QString contentType() const { return m_contentType; }
    QString charset() const { return m_charset; }
    bool readOk() const { return m_readOk; }
    bool writeOk() const { return m_writeOk; }
    // Not cleared by a later success, so it means something only after a failed call.
    QString lastError() const { return m_lastError; }
    // The raw body of a POST in JSON or a type not parsed here; empty for forms and multipart
    // bodies, whose data is in the maps.
    QByteArray content() const { return m_content; }

    QString header(const QString &name) const;
    QString cookie(const QString &name) const;
    QString getParam(const QString &name) const;
    QString postParam(const QString &name) const;
    QByteArray fileParam(const QString &name) const;
    QJsonValue jsonParam(const QString &name) const;
    QVariant param(const QString &name) const;

    QMap<QString, QString> headers() const { return m_headers; }
    QMap<QString, QString> cookies() const { return m_cookies; }
    QMap<QString, QString> getParams() const { return m_getParams; }
    QMap<QString, QString> postParams() const { return m_postParams; }
    QMap<QString, QByteArray> files() const { return m_files; }
    // Filled from the members of a JSON body or, for multipart, with one object per JSON part.
    QMap<QString, QJsonValue> jsonParams() const { return m_jsonParams; }

    // Both refuse a name or value that could end the header line (CR, LF), so request
    // data copied into a response cannot add header lines of its own.
    bool setResponseHeader(const QString &name, const QString &value);
    bool setResponseCookie(const QString &name, const QString &value);
    void setResponseContent(const QByteArray &content) { m_responseContent = content; }
    QString responseHeader(const QString &name) const;
    QString responseCookie(const QString &name) const;
    QByteArray responseContent() const { return m_responseContent; }

    static QMap<QString, QString> parseParams(const QString &text, const QString &separator);
    static QMap<QString, QString> parsePairs(const QStringList &pairs);
    static QString paramsToString(const QMap<QString, QString> &params, const QString &separator);
    static QString paramsToString(const QMap<QString, QVariant> &params, const QString &separator);

signals:
    void toLog(vexa::LogType logType, const QString &text);
    void readRequestFinished(bool ok);
    void writeResponseFinished(bool ok);

public slots:
    void readRequest(bool *ok = nullptr);
    void writeResponse(bool *ok = nullptr);
    // Runs the read on the caller's stack and then emits the finished signal, unlike readRequest()
    // with a pointer.
    void startReadRequest();
    void startWriteResponse();

private:
    bool doReadRequest();
    void readEnvironment();
    void readCookies();
    void readGetParams();
    bool parseContent();
    bool parseContentType();
    bool readUrlEncodedLine();
    bool readContent(QByteArray &target);
    bool parseJsonContent();
    bool parseMultipart();
    bool storePart(const QByteArray &part, const QByteArray &lineEnd);

    bool doWriteResponse();
    bool sendResponse();
    QByteArray headerBlock();

    void logParams(const QMap<QString, QString> &params, const QString &title, const char *separator);
    void logResponseJson();
    void debug(const QString &text);
    bool fail(const QString &text);
    bool refuse(const QString &text);

    bool m_debug = false;
    qint64 m_maxContentLength;
    QString m_contentType;
    QString m_charset;
    bool m_readOk = true;
    bool m_writeOk = true;
    QMap<QString, QString> m_cookies;
    QMap<QString, QString> m_getParams;
    QMap<QString, QString> m_postParams;
    QMap<QString, QString> m_headers;
    QMap<QString, QByteArray> m_files;
    QMap<QString, QJsonValue> m_jsonParams;
    QByteArray m_content;
    // Response values stay after a write, so a second writeResponse() sends them again unless they
    // are replaced.
    QMap<QString, QString> m_responseHeaders;
    QMap<QString, QString> m_responseCookies;
    QByteArray m_responseContent;
    QString m_lastError;
};

} // namespace vexa
