#pragma once

#include <QString>
#include <QStringList>

// Named texts for HTTP work, shared by the HTTP client, the server API client and the CGI
// reader and writer. They are plain constants with static storage, so every program and
// every plug-in that links the library has them before its first user runs.
namespace vexa {
namespace http {

// Media types.
extern const QString MimeImageGif;
extern const QString MimeImageJpeg;
extern const QString MimeImageJpg;
extern const QString MimeImagePng;
extern const QString MimeImageSvg;
extern const QString MimeImageTiff;
extern const QString MimeFont;
extern const QString MimeFontEot;
extern const QString MimeFontOpenType;
extern const QString MimeFontTtf;
extern const QString MimeFontWoff;
extern const QString MimeTextEcmaScript;
extern const QString MimeTextVbScript;
extern const QString MimeTextCss;
extern const QString MimeTextHtml;
extern const QString MimeTextJavaScript;
extern const QString MimeJson;
extern const QString MimeTextPlain;
extern const QString MimeTextXml;
extern const QString MimeFormUrlEncoded;
extern const QString MimeMultipartFormData;
extern const QString MimeOctetStream;

// CGI variable names.
extern const QString CgiComSpec;
extern const QString CgiDocumentRoot;
extern const QString CgiGatewayInterface;
extern const QString CgiHttpAccept;
extern const QString CgiHttpAcceptEncoding;
extern const QString CgiHttpAcceptLanguage;
extern const QString CgiHttpConnection;
extern const QString CgiHttpCookie;
extern const QString CgiHttpHost;
extern const QString CgiHttpUserAgent;
extern const QString CgiHttps;
extern const QString CgiPath;
extern const QString CgiQueryString;
extern const QString CgiRemoteAddr;
extern const QString CgiRemotePort;
extern const QString CgiRequestMethod;
extern const QString CgiRequestScheme;
extern const QString CgiRequestUri;
extern const QString CgiScriptFileName;
extern const QString CgiScriptName;
extern const QString CgiServerAddr;
extern const QString CgiServerAdmin;
extern const QString CgiServerName;
extern const QString CgiServerPort;
extern const QString CgiServerProtocol;
extern const QString CgiServerSignature;
extern const QString CgiServerSoftware;
extern const QString CgiContentType;
extern const QString CgiContentLength;
extern const QString CgiContextPrefix;
extern const QString CgiOrigin;

// Request methods.
extern const QString MethodDelete;
extern const QString MethodGet;
extern const QString MethodHead;
extern const QString MethodPost;
extern const QString MethodPut;

// Header names.
extern const QString HeaderContentLength;
extern const QString HeaderContentType;
extern const QString HeaderSetCookie;

// The groups in their table order.
const QStringList &mediaTypes();
const QStringList &cgiVariableNames();
const QStringList &requestMethods();
const QStringList &headerNames();

} // namespace http
} // namespace vexa
