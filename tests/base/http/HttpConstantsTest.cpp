/*
 * Pins down the HTTP text constants: one test fixes the size, order and uniqueness of the lists,
 * the other the exact text of named constants. Nothing is sent and no set-up is needed.
 */
#include "http/HttpConstants.h"

#include <QtTest>

class HttpConstantsTest : public QObject
{
    Q_OBJECT

private slots:
    void groupsKeepTheirOrder();
    void namedConstantsHoldTheirTexts();
};

void HttpConstantsTest::groupsKeepTheirOrder()
{
    using namespace vexa::http;
    // A changed list fails at its count first; the positions below then need another look.
    QCOMPARE(mediaTypes().size(), 22);
    QCOMPARE(cgiVariableNames().size(), 31);
    QCOMPARE(requestMethods(), (QStringList{"DELETE", "GET", "HEAD", "POST", "PUT"}));
    QCOMPARE(headerNames(), (QStringList{"Content-Length", "Content-Type", "Set-Cookie"}));
    QCOMPARE(mediaTypes().mid(0, 3), (QStringList{"image/gif", "image/jpeg", "image/jpg"}));
    // Of 22 entries these are the last six, indexes 16 to 21.
    QCOMPARE(mediaTypes().mid(16, 6),
             (QStringList{"application/json", "text/plain", "text/xml", "application/x-www-form-urlencoded",
                          "multipart/form-data", "application/octet-stream"}));
    QCOMPARE(cgiVariableNames().first(), QStringLiteral("COMSPEC"));
    // Index 26 of 31 leaves the last five.
    QCOMPARE(cgiVariableNames().mid(26),
             (QStringList{"SERVER_SOFTWARE", "CONTENT_TYPE", "CONTENT_LENGTH", "CONTEXT_PREFIX", "ORIGIN"}));
    // A set drops repeats, so a size equal to the list's means that no entry occurs twice.
    QCOMPARE(QSet<QString>(mediaTypes().cbegin(), mediaTypes().cend()).size(), 22);
    QCOMPARE(QSet<QString>(cgiVariableNames().cbegin(), cgiVariableNames().cend()).size(), 31);
}

void HttpConstantsTest::namedConstantsHoldTheirTexts()
{
    using namespace vexa::http;
    // Compared with literals, so a slip in a constant cannot hide behind its use elsewhere.
    QCOMPARE(MimeJson, QStringLiteral("application/json"));
    QCOMPARE(MimeFormUrlEncoded, QStringLiteral("application/x-www-form-urlencoded"));
    QCOMPARE(MimeMultipartFormData, QStringLiteral("multipart/form-data"));
    QCOMPARE(MimeOctetStream, QStringLiteral("application/octet-stream"));
    QCOMPARE(MimeImageSvg, QStringLiteral("image/svg+xml"));
    QCOMPARE(CgiRequestMethod, QStringLiteral("REQUEST_METHOD"));
    QCOMPARE(CgiHttpCookie, QStringLiteral("HTTP_COOKIE"));
    QCOMPARE(CgiQueryString, QStringLiteral("QUERY_STRING"));
    QCOMPARE(MethodPost, QStringLiteral("POST"));
    QCOMPARE(HeaderSetCookie, QStringLiteral("Set-Cookie"));
}

QTEST_GUILESS_MAIN(HttpConstantsTest)
#include "HttpConstantsTest.moc"
