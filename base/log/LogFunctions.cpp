/*
 * Builds the time-and-tag prefix of log lines and the dated folder paths, and renders log text as
 * plain text or coloured HTML. The prefix is the link between writing and showing: logLinePrefix
 * composes it, and renderLine finds it again by its fixed character positions and picks the
 * colours from the tag. Live entries and whole files both pass through renderLine, so they look
 * alike. A change to the prefix format therefore has to be made in the length constants and in
 * hasPrefix as well.
 */
#include "log/LogFunctions.h"

#include "util/FileUtils.h"

#include <QDir>
#include <QFile>

namespace vexa {

namespace {

const QString PrefixTimeFormat = QStringLiteral("HH:mm:ss.zzz");
const QString DayFormats[] = {QStringLiteral("yyyy"), QStringLiteral("MM"), QStringLiteral("dd")};

// Tags in the order of LogType; written with a trailing blank, recognised without it.
const QString Tags[] = {QStringLiteral("[inf]"), QStringLiteral("[wrn]"), QStringLiteral("[err]"),
                        QStringLiteral("[<<<]"), QStringLiteral("[>>>]"), QStringLiteral("[txt]"),
                        QStringLiteral("[dbg]")};
// Bounds the lookups in both Tags and KindColours: a new kind needs an entry in each array, at the
// index of its LogType value, and a higher count here.
const int TagCount = 7;

// Colours by element, light background first, dark second.
struct ColourPair
{
    QString light;
    QString dark;
    const QString &pick(bool dark_) const { return dark_ ? dark : light; }
};

const ColourPair TimeColour{QStringLiteral("#333333"), QStringLiteral("#929292")};
const ColourPair TagColour{QStringLiteral("#562873"), QStringLiteral("#c88dee")};
// For text whose line has no prefix or an unknown tag.
const ColourPair OtherColour{QStringLiteral("#888888"), QStringLiteral("#8f8f8f")};
const ColourPair KindColours[] = {
    {QStringLiteral("#000000"), QStringLiteral("#ffffff")}, {QStringLiteral("#8d3c00"), QStringLiteral("#ff9c54")},
    {QStringLiteral("#a50000"), QStringLiteral("#ff4040")}, {QStringLiteral("#003706"), QStringLiteral("#55d864")},
    {QStringLiteral("#53003b"), QStringLiteral("#dd69bb")}, {QStringLiteral("#1f1f1f"), QStringLiteral("#d8d8d8")},
    {QStringLiteral("#006766"), QStringLiteral("#00ddc6")},
};

// A prefix is "[HH:mm:ss.zzz][tag] ": 20 characters, the text from index 19 on.
const int PrefixLength = 20;
// The tag ends at index 18, so the text taken from index 19 still begins with the blank that
// closes the prefix.
const int TimeLength = 14;
const int TagLength = 5;

// The pieces of one render mode.
struct RenderStyle
{
    int mode;
    bool dark;

    bool html() const { return mode == LogHtmlFont || mode == LogHtmlSpan; }
    QString separator() const { return html() ? QStringLiteral("<br>") : QStringLiteral("\n"); }

    QString element(const QString &colour, const QString &content) const
    {
        if (mode == LogHtmlFont)
            return QStringLiteral("<font color=\"") + colour + QStringLiteral("\">") + content
                   + QStringLiteral("</font>");
        if (mode == LogHtmlSpan)
            return QStringLiteral("<span style=\"color: ") + colour + QStringLiteral(";\">") + content
                   + QStringLiteral("</span>");
        return content;
    }

    QString time(const QString &text) const { return mode == LogHtmlSpan ? text.toHtmlEscaped() : text; }
    // The tags of received and sent lines consist of markup characters, so both HTML modes escape
    // them: "[<<<]" becomes "[&lt;&lt;&lt;]".
    QString tag(const QString &text) const { return html() ? text.toHtmlEscaped() : text; }

    QString text(const QString &text) const
    {
        const QString shown = mode == LogHtmlSpan ? text.toHtmlEscaped() : text;
        if (!shown.isEmpty())
            return shown;
        // An empty line gets a blank, since an empty HTML element would show nothing.
        return html() ? QStringLiteral("&nbsp;") : QStringLiteral(" ");
    }

    QString wrapped(int kind, const QString &text) const
    {
        if (!html())
            return text;
        if (kind == LogWarning)
            return QStringLiteral("<i>") + text + QStringLiteral("</i>");
        if (kind == LogError)
            return QStringLiteral("<b><i>") + text + QStringLiteral("</i></b>");
        return text;
    }
};

// Gives the index shared by Tags and KindColours, or -1 for an empty or unknown tag, which the
// caller must test before indexing.
int kindOfTag(const QString &tag)
{
    for (int kind = 0; kind < TagCount; ++kind) {
        if (tag == Tags[kind])
            return kind;
    }
    return -1;
}

bool hasPrefix(const QString &line)
{
    // Only the length and the four brackets are tested, not the digits or the tag. The length test
    // comes first because it keeps the at() calls in range; it also asks for at least one
    // character after the prefix, so a bare prefix of 20 characters counts as plain text.
    return line.size() > PrefixLength && line.at(0) == QLatin1Char('[') && line.at(13) == QLatin1Char(']')
           && line.at(14) == QLatin1Char('[') && line.at(18) == QLatin1Char(']');
}

QString chopLineEnds(QString line)
{
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

// Splits a line into time, tag and text, colours each and ends with the separator.
// "[10:20:30.456][err] disk" gives the 14-character time, the tag "[err]" and the text " disk";
// the tag is kind 2, so in HTML the text becomes bold italic in the error colour.
QString renderLine(const RenderStyle &style, const QString &rawLine)
{
    const QString line = chopLineEnds(rawLine);
    QString time;
    QString tag;
    QString text = line;
    if (hasPrefix(line)) {
        time = line.left(TimeLength);
        tag = line.mid(TimeLength, TagLength);
        text = line.mid(TimeLength + TagLength);
    }
    QString result;
    if (!time.isEmpty())
        result += style.element(TimeColour.pick(style.dark), style.time(time));
    if (!tag.isEmpty())
        result += style.element(TagColour.pick(style.dark), style.tag(tag));
    // Looked up with the raw tag, because the escaped form would not match Tags.
    const int kind = kindOfTag(tag);
    const QString &colour = kind < 0 ? OtherColour.pick(style.dark) : KindColours[kind].pick(style.dark);
    result += style.element(colour, style.wrapped(kind, style.text(text)));
    return result + style.separator();
}

} // namespace

QString logLinePrefix(LogType logType, const QDateTime &time)
{
    // Keeps the index inside Tags; since LogType admits every int, other values end here and give
    // a bare line.
    if (logType < 0 || logType >= TagCount)
        return QString();
    return QLatin1Char('[') + time.toString(PrefixTimeFormat) + QLatin1Char(']') + Tags[logType] + QLatin1Char(' ');
}

QString logDayFolder(const QString &baseFolder, const QDate &date)
{
    // The base "logs" and 7 March 2024 give logs/2024/03/07/ with the platform's separators.
    QString folder = vexa::withTrailingSeparator(baseFolder);
    for (const QString &format : DayFormats)
        folder += date.toString(format) + QDir::separator();
    return folder;
}

QString logLineToHtml(int mode, const QString &text, bool darkBackground)
{
    const RenderStyle style{mode, darkBackground};
    QString result;
    // A text ending in a line feed splits into one more, empty piece, so "a\n" renders as two
    // lines, the second blank.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        result += renderLine(style, line);
    return result;
}

QString logEntryToHtml(int mode, const QDateTime &time, LogType logType, const QString &text, bool darkBackground)
{
    const RenderStyle style{mode, darkBackground};
    const QString prefix = logLinePrefix(logType, time);
    const QString separator = style.separator();
    QStringList pieces;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // The prefix is put before every line and parsed again by renderLine, so each line of the
        // entry shows its own time and tag.
        QString rendered = renderLine(style, prefix + line);
        // The separator is cut off, four characters for "<br>" or one for a line feed, because
        // join() puts it back between the pieces only.
        rendered.chop(separator.size());
        pieces << rendered.trimmed();
    }
    return pieces.join(separator).trimmed();
}

QString logEntryToHtml(int mode, LogType logType, const QString &text, bool darkBackground)
{
    return logEntryToHtml(mode, QDateTime::currentDateTime(), logType, text, darkBackground);
}

QString logFileToHtml(int mode, const QString &fileName, bool darkBackground)
{
    QFile file(fileName);
    // An unreadable file gives an empty string, whereas an empty file still renders as one blank
    // line.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QString text;
    while (!file.atEnd()) {
        const QByteArray bytes = file.readLine();
        const int zero = bytes.indexOf('\0');
        // A line is kept up to its first zero byte: "ab", zero, "cd" gives "ab". That cut also
        // drops the line feed, so the line ends are removed in any case and exactly one is added.
        text += chopLineEnds(QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero))) + QLatin1Char('\n');
    }
    file.close();
    return logLineToHtml(mode, text, darkBackground);
}

QStringList logFilesInDir(const QString &folder)
{
    // Bare names without the folder, which the caller must put in front to open a file; a missing
    // folder gives an empty list.
    return QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files | QDir::NoSymLinks);
}

QStringList logFilesOfDay(const QString &baseFolder, const QDate &date)
{
    return logFilesInDir(logDayFolder(baseFolder, date));
}

} // namespace vexa
