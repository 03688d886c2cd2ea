/*
 * Defines the shared HTTP and CGI names and groups them into four lists. Each constant needs its
 * extern declaration in the included header: a namespace-scope const is otherwise private to its
 * translation unit, and users elsewhere would not link. A new name therefore takes three edits:
 * the declaration, the definition here and an entry in its group's list. The lists are separate
 * from the definitions, so nothing ties the two together at compile time.
 */
#include "http/HttpConstants.h"

namespace vexa {
namespace http {

// Bare types without parameters. A received header may carry more, as in "text/html;
// charset=utf-8", so its parameters have to be split off before comparing for equality.
const QString MimeImageGif = QStringLiteral("image/gif");
const QString MimeImageJpeg = QStringLiteral("image/jpeg");
// The registered name is image/jpeg; this second spelling is a different string, so a test for
// JPEG has to compare with both.
const QString MimeImageJpg = QStringLiteral("image/jpg");
const QString MimeImagePng = QStringLiteral("image/png");
const QString MimeImageSvg = QStringLiteral("image/svg+xml");
const QString MimeImageTiff = QStringLiteral("image/tiff");
const QString MimeFont = QStringLiteral("application/font");
const QString MimeFontEot = QStringLiteral("application/vnd.ms-fontobject");
const QString MimeFontOpenType = QStringLiteral("font/opentype");
const QString MimeFontTtf = QStringLiteral("font/ttf");
const QString MimeFontWoff = QStringLiteral("font/woff");
const QString MimeTextEcmaScript = QStringLiteral("text/ecmascript");
const QString MimeTextVbScript = QStringLiteral("text/vbscript");
const QString MimeTextCss = QStringLiteral("text/css");
const QString MimeTextHtml = QStringLiteral("text/html");
const QString MimeTextJavaScript = QStringLiteral("text/javascript");
// HttpClient's initial content type, and the one postForm() sends when there are no parameters.
const QString MimeJson = QStringLiteral("application/json");
const QString MimeTextPlain = QStringLiteral("text/plain");
const QString MimeTextXml = QStringLiteral("text/xml");
// Announces the key=value&key=value body that urlEncodeParams() builds.
const QString MimeFormUrlEncoded = QStringLiteral("application/x-www-form-urlencoded");
// A real multipart header also needs a boundary parameter, so this text alone is not enough to
// send one.
const QString MimeMultipartFormData = QStringLiteral("multipart/form-data");
const QString MimeOctetStream = QStringLiteral("application/octet-stream");

// These are environment variable names and must match exactly, including case on systems where the
// environment is case-sensitive.
const QString CgiComSpec = QStringLiteral("COMSPEC");
const QString CgiDocumentRoot = QStringLiteral("DOCUMENT_ROOT");
const QString CgiGatewayInterface = QStringLiteral("GATEWAY_INTERFACE");
// CGI passes a request header as HTTP_ plus its name in capitals with dashes turned to
// underscores: Accept-Encoding arrives as HTTP_ACCEPT_ENCODING.
const QString CgiHttpAccept = QStringLiteral("HTTP_ACCEPT");
const QString CgiHttpAcceptEncoding = QStringLiteral("HTTP_ACCEPT_ENCODING");
const QString CgiHttpAcceptLanguage = QStringLiteral("HTTP_ACCEPT_LANGUAGE");
const QString CgiHttpConnection = QStringLiteral("HTTP_CONNECTION");
const QString CgiHttpCookie = QStringLiteral("HTTP_COOKIE");
const QString CgiHttpHost = QStringLiteral("HTTP_HOST");
const QString CgiHttpUserAgent = QStringLiteral("HTTP_USER_AGENT");
// Has no underscore after HTTP: it tells of the connection and is not a request header.
const QString CgiHttps = QStringLiteral("HTTPS");
const QString CgiPath = QStringLiteral("PATH");
// The value arrives still percent-encoded.
const QString CgiQueryString = QStringLiteral("QUERY_STRING");
const QString CgiRemoteAddr = QStringLiteral("REMOTE_ADDR");
const QString CgiRemotePort = QStringLiteral("REMOTE_PORT");
const QString CgiRequestMethod = QStringLiteral("REQUEST_METHOD");
const QString CgiRequestScheme = QStringLiteral("REQUEST_SCHEME");
const QString CgiRequestUri = QStringLiteral("REQUEST_URI");
const QString CgiScriptFileName = QStringLiteral("SCRIPT_FILENAME");
const QString CgiScriptName = QStringLiteral("SCRIPT_NAME");
const QString CgiServerAddr = QStringLiteral("SERVER_ADDR");
const QString CgiServerAdmin = QStringLiteral("SERVER_ADMIN");
const QString CgiServerName = QStringLiteral("SERVER_NAME");
const QString CgiServerPort = QStringLiteral("SERVER_PORT");
const QString CgiServerProtocol = QStringLiteral("SERVER_PROTOCOL");
const QString CgiServerSignature = QStringLiteral("SERVER_SIGNATURE");
const QString CgiServerSoftware = QStringLiteral("SERVER_SOFTWARE");
// The body's type and length are the two headers CGI passes without the HTTP_ prefix.
const QString CgiContentType = QStringLiteral("CONTENT_TYPE");
const QString CgiContentLength = QStringLiteral("CONTENT_LENGTH");
const QString CgiContextPrefix = QStringLiteral("CONTEXT_PREFIX");
const QString CgiOrigin = QStringLiteral("ORIGIN");

// HTTP methods are case-sensitive, so "get" does not equal MethodGet.
const QString MethodDelete = QStringLiteral("DELETE");
const QString MethodGet = QStringLiteral("GET");
const QString MethodHead = QStringLiteral("HEAD");
const QString MethodPost = QStringLiteral("POST");
const QString MethodPut = QStringLiteral("PUT");

// HTTP header names ignore case, so a received name needs a case-insensitive comparison with
// these.
const QString HeaderContentLength = QStringLiteral("Content-Length");
const QString HeaderContentType = QStringLiteral("Content-Type");
const QString HeaderSetCookie = QStringLiteral("Set-Cookie");

// The group lists are built on first use, so they never depend on the order in which
// translation units are initialised.
const QStringList &mediaTypes()
{
    // Follows the order of the definitions above. The list lives until the program ends, so the
    // returned reference stays valid for callers during normal running.
    static const QStringList list = {
        MimeImageGif,          MimeImageJpeg,      MimeImageJpg,     MimeImagePng,     MimeImageSvg,
        MimeImageTiff,         MimeFont,           MimeFontEot,      MimeFontOpenType, MimeFontTtf,
        MimeFontWoff,          MimeTextEcmaScript, MimeTextVbScript, MimeTextCss,      MimeTextHtml,
        MimeTextJavaScript,    MimeJson,           MimeTextPlain,    MimeTextXml,      MimeFormUrlEncoded,
        MimeMultipartFormData, MimeOctetStream};
    return list;
}

const QStringList &cgiVariableNames()
{
    // Same order as the definitions, from CgiComSpec to CgiOrigin; a caller that relies on
    // positions is affected by an insertion in the middle.
    static const QStringList list = {CgiComSpec,
                                     CgiDocumentRoot,
                                     CgiGatewayInterface,
                                     CgiHttpAccept,
                                     CgiHttpAcceptEncoding,
                                     CgiHttpAcceptLanguage,
                                     CgiHttpConnection,
                                     CgiHttpCookie,
                                     CgiHttpHost,
                                     CgiHttpUserAgent,
                                     CgiHttps,
                                     CgiPath,
                                     CgiQueryString,
                                     CgiRemoteAddr,
                                     CgiRemotePort,
                                     CgiRequestMethod,
                                     CgiRequestScheme,
                                     CgiRequestUri,
                                     CgiScriptFileName,
                                     CgiScriptName,
                                     CgiServerAddr,
                                     CgiServerAdmin,
                                     CgiServerName,
                                     CgiServerPort,
                                     CgiServerProtocol,
                                     CgiServerSignature,
                                     CgiServerSoftware,
                                     CgiContentType,
                                     CgiContentLength,
                                     CgiContextPrefix,
                                     CgiOrigin};
    return list;
}

const QStringList &requestMethods()
{
    // Holds just these five: indexOf("GET") gives 1, while "PATCH" gives -1.
    static const QStringList list = {MethodDelete, MethodGet, MethodHead, MethodPost, MethodPut};
    return list;
}

const QStringList &headerNames()
{
    // Holds the names defined here, not every header a message may carry.
    static const QStringList list = {HeaderContentLength, HeaderContentType, HeaderSetCookie};
    return list;
}

} // namespace http
} // namespace vexa
