/*
 * Writes text to a file with the values of secret-looking keys masked. writeReplyDump passes the
 * text through maskSecrets, which makes one pass over JSON members and a second over key=value
 * pairs. Both passes use replaceMatches and let isSecretKey decide by the key's name.
 */
#include "http/ReplyDump.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace vexa {

namespace {

const QString Mask = QStringLiteral("***");

// A JSON member whose value is a string or a bare scalar; objects and arrays are left
// to the members inside them.
const QRegularExpression &jsonMember()
{
    // Captures the key without quotes, the colon with its blanks, and the value. Escaped quotes do
    // not end a string.
    static const QRegularExpression re(
        QStringLiteral(R"re("((?:[^"\\]|\\.)*)"(\s*:\s*)("(?:[^"\\]|\\.)*"|[^,{}\[\]\s]+))re"));
    return re;
}

const QRegularExpression &formPair()
{
    static const QRegularExpression re(QStringLiteral(R"re((^|[&?\s])([^=&?\s"]+)=([^&\s"]*))re"));
    return re;
}

// Rebuilds the text with every match of the expression passed through the replacer.
QString replaceMatches(const QString &text, const QRegularExpression &re,
                       const std::function<QString(const QRegularExpressionMatch &)> &replacer)
{
    QString result;
    int last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        result += text.midRef(last, match.capturedStart() - last);
        result += replacer(match);
        last = match.capturedEnd();
    }
    result += text.midRef(last);
    return result;
}

} // namespace

bool isSecretKey(const QString &key)
{
    // "auth" and "pas" must match whole, so "author" stays readable, while "pass" matches
    // anywhere, as in "UserPassword".
    const QString lower = key.toLower();
    return lower == QLatin1String("auth") || lower == QLatin1String("authtoken") || lower == QLatin1String("pas")
           || lower.contains(QLatin1String("pass")) || lower.contains(QLatin1String("token"))
           || lower.contains(QLatin1String("secret"));
}

QString maskSecrets(const QString &text)
{
    const QString json = replaceMatches(text, jsonMember(), [](const QRegularExpressionMatch &m) -> QString {
        if (!isSecretKey(m.captured(1)))
            return m.captured(0);
        // The mask is always quoted, so a bare number stays valid JSON: "token": 5 becomes
        // "token": "***".
        return QLatin1Char('"') + m.captured(1) + QLatin1Char('"') + m.captured(2) + QLatin1Char('"') + Mask
               + QLatin1Char('"');
    });
    return replaceMatches(json, formPair(), [](const QRegularExpressionMatch &m) -> QString {
        if (!isSecretKey(m.captured(2)))
            return m.captured(0);
        // The captured separator is put back: "login=a&pas=b" becomes "login=a&pas=***".
        return m.captured(1) + m.captured(2) + QLatin1Char('=') + Mask;
    });
}

void writeReplyDump(const QString &filePath, const QString &text)
{
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // Access is narrowed before the first text is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QTextStream stream(&file);
    stream << maskSecrets(text);
    stream.flush();
    file.close();
}

} // namespace vexa
