/*
 * Paints the text blocks Qt hands to highlightBlock, with regular expressions prepared once in the
 * constructor. HTML blocks get tags with their quoted values, then element names, then comments;
 * other modes run one ordered rule list, then block comments. Each setFormat call replaces what
 * was painted before, so the order of passes and rules decides which colour wins. Comments, tags
 * and quoted values that run past a block's end are carried on through the block state, which the
 * next block reads as its previous state.
 */
#include "widgets/Highlighter.h"

namespace vexa {

namespace {

// Block states handed from one block to the next.
const int StateNone = 0;
const int StateComment = 1; // SQL, C++ and generic modes
// Equal to StateComment without a clash, because a highlighter keeps one mode for life and HTML
// mode never uses StateComment. The HTML states must differ from each other and from StateNone.
const int StateOpenTag = 1; // HTML
const int StateHtmlComment = 2;
const int StateOpenQuote = 3;

// Lower case only, as the constructor adds the upper-case twin. Matching is case-sensitive, so
// select and SELECT are painted but Select is not.
const QStringList SqlWords = {"select", "insert",    "alter",  "is",      "create",    "add",      "column",
                              "table",  "drop",      "on",     "order",   "show",      "database", "databases",
                              "inner",  "dublicate", "update", "delete",  "truncate",  "from",     "as",
                              "where",  "set",       "values", "count",   "into",      "like",     "in",
                              "and",    "or",        "not",    "between", "returning", "by",       "asc",
                              "desc",   "left",      "right",  "join",    "limit",     "outer"};

const QStringList CppWords = {
    "char",      "class",    "const",   "double",    "enum",   "explicit", "friend",  "inline", "int",      "long",
    "namespace", "operator", "private", "protected", "public", "short",    "signals", "signed", "slots",    "static",
    "struct",    "template", "typedef", "typename",  "union",  "unsigned", "virtual", "void",   "volatile", "bool"};

// Each name yields an opening and a closing tag rule. Their order is free, because the word
// boundary after a name keeps b from matching inside body.
const QStringList HtmlElements = {
    "a",        "abbr",     "acronym",  "address", "applet",   "area",     "article",    "aside",    "audio",
    "b",        "base",     "basefont", "bdi",     "bdo",      "bgsound",  "blockquote", "big",      "body",
    "blink",    "br",       "button",   "canvas",  "caption",  "center",   "cite",       "code",     "col",
    "colgroup", "command",  "comment",  "data",    "datalist", "dd",       "del",        "details",  "dfn",
    "dialog",   "dir",      "div",      "dl",      "dt",       "em",       "embed",      "fieldset", "figcaption",
    "figure",   "font",     "footer",   "form",    "frame",    "frameset", "h1",         "h2",       "h3",
    "h4",       "h5",       "h6",       "head",    "header",   "hgroup",   "hr",         "html",     "i",
    "iframe",   "img",      "input",    "ins",     "isindex",  "kbd",      "keygen",     "label",    "legend",
    "li",       "link",     "listing",  "main",    "map",      "marquee",  "mark",       "menu",     "menuitem",
    "meta",     "meter",    "multicol", "nav",     "nobr",     "noembed",  "noindex",    "noframes", "noscript",
    "object",   "ol",       "optgroup", "option",  "output",   "p",        "param",      "picture",  "plaintext",
    "pre",      "progress", "q",        "rp",      "rt",       "rtc",      "ruby",       "s",        "samp",
    "script",   "section",  "select",   "small",   "source",   "spacer",   "span",       "strike",   "strong",
    "style",    "sub",      "summary",  "sup",     "table",    "tbody",    "td",         "template", "textarea",
    "tfoot",    "th",       "thead",    "time",    "title",    "tr",       "track",      "tt",       "u",
    "ul",       "var",      "video",    "wbr",     "xmp"};

// The lookahead demands the parenthesis without taking it in: in sum(x) just sum is painted.
const QString FunctionPattern = QStringLiteral("\\b[A-Za-z0-9_]+(?=\\()");

QTextCharFormat makeFormat(const QColor &color, bool bold, bool italic = false)
{
    QTextCharFormat format;
    if (bold)
        format.setFontWeight(QFont::Bold);
    if (italic)
        format.setFontItalic(true);
    format.setForeground(QBrush(color));
    return format;
}

} // namespace

// Formats are assigned before the rules that use them, because a rule stores a copy and would miss
// a later change. Hence the tag and keyword formats come before the word rules, and the others
// before buildExtraRules.
Highlighter::Highlighter(QTextDocument *document, int mode, bool darkTheme)
    : QSyntaxHighlighter(document)
    , mode(mode)
{
    tagBracketFormat = makeFormat(QColor(darkTheme ? "#35aaee" : "#2090ba"), false);
    tagFormat = makeFormat(darkTheme ? QColor("#3055f0") : QColor(Qt::blue), true);
    tagNameFormat = makeFormat(darkTheme ? Qt::cyan : Qt::darkBlue, true);
    keywordFormat = makeFormat(darkTheme ? Qt::cyan : Qt::darkBlue, true);
    tagStartExpression = QRegularExpression(QStringLiteral("<"));
    tagEndExpression = QRegularExpression(QStringLiteral(">"));

    if (mode == Sql) {
        QStringList words;
        for (const QString &word : SqlWords)
            words << word << word.toUpper();
        buildWordRules(words);
    } else if (mode == Cpp) {
        buildWordRules(CppWords);
    } else if (mode == Html) {
        buildWordRules(HtmlElements);
        // Filed with the closing tags because it too has two characters before the name, and
        // highlightTagNames skips two for this list.
        closeTagRules.append({QRegularExpression(QStringLiteral("<!\\bDOCTYPE\\b")), tagNameFormat});
        for (const QString &name : HtmlElements) {
            closeTagRules.append(
                {QRegularExpression(QStringLiteral("</\\b") + name + QStringLiteral("\\b")), tagNameFormat});
        }
    }

    multiLineCommentFormat = makeFormat(Qt::darkGray, false);
    if (mode == Html) {
        commentStartExpression = QRegularExpression(QStringLiteral("<!--"));
        commentEndExpression = QRegularExpression(QStringLiteral("-->"));
    } else {
        commentStartExpression = QRegularExpression(QStringLiteral("/\\*"));
        commentEndExpression = QRegularExpression(QStringLiteral("\\*/"));
    }
    quotationFormat = makeFormat(darkTheme ? Qt::green : Qt::darkGreen, false);
    quotationExpression = QRegularExpression(QStringLiteral("\""));
    classFormat = makeFormat(darkTheme ? Qt::magenta : Qt::darkMagenta, true);
    singleLineCommentFormat = makeFormat(Qt::darkGray, false);
    functionFormat = makeFormat(Qt::blue, false, true);
    buildExtraRules();
    compilePatterns();
}

void Highlighter::compilePatterns()
{
    for (QVector<HighlightingRule> *list : {&openTagRules, &closeTagRules, &rules}) {
        for (HighlightingRule &rule : *list)
            rule.pattern.optimize();
    }
    for (QRegularExpression *expression : {&tagStartExpression, &tagEndExpression, &commentStartExpression,
                                           &commentEndExpression, &quotationExpression}) {
        expression->optimize();
    }
}

Highlighter::~Highlighter() = default;

// The words enter the pattern unescaped, so they must hold no characters special to regular
// expressions.
void Highlighter::buildWordRules(const QStringList &words)
{
    for (const QString &word : words) {
        if (mode == Html) {
            openTagRules.append(
                {QRegularExpression(QStringLiteral("<\\b") + word + QStringLiteral("\\b")), tagNameFormat});
        } else {
            rules.append({QRegularExpression(QStringLiteral("\\b") + word + QStringLiteral("\\b")), keywordFormat});
        }
    }
}

// Appended after the keywords, so these rules win where both match: in SQL, count( is first
// painted as a keyword, then as a function, in italics and no longer bold.
void Highlighter::buildExtraRules()
{
    switch (mode) {
    case Sql:
        rules.append({QRegularExpression(QStringLiteral("::[A-Za-z0-9_]*")), quotationFormat});
        rules.append({QRegularExpression(QStringLiteral("[\\+\\-\\=\\>\\<\\;\\.\\,]")), classFormat});
        rules.append({QRegularExpression(FunctionPattern), functionFormat});
        break;
    case Cpp:
        rules.append({QRegularExpression(QStringLiteral("\\bQ[A-Za-z]+\\b")), classFormat});
        rules.append({QRegularExpression(QStringLiteral("//[^\n]*")), singleLineCommentFormat});
        rules.append({QRegularExpression(QStringLiteral("\".*\"")), quotationFormat});
        rules.append({QRegularExpression(FunctionPattern), functionFormat});
        break;
    case Html:
        break;
    default:
        rules.append({QRegularExpression(FunctionPattern), functionFormat});
        break;
    }
}

void Highlighter::highlightBlock(const QString &text)
{
    if (mode == Html) {
        // A block keeps the state of its last highlighting. Without this reset, a block whose
        // comment has since been closed would still pass it on to the next one.
        setCurrentBlockState(StateNone);
        highlightTags(text);
        highlightTagNames(text);
        // Comes last so that its colour and state prevail. For a block of <!-- a, highlightTags
        // finds no > and sets StateOpenTag, which this call replaces with StateHtmlComment.
        highlightComments(text, StateHtmlComment);
        return;
    }
    highlightRules(text);
    setCurrentBlockState(StateNone);
    highlightComments(text, StateComment);
}

void Highlighter::highlightRules(const QString &text)
{
    for (const HighlightingRule &rule : qAsConst(rules)) {
        QRegularExpressionMatchIterator matches = rule.pattern.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            setFormat(match.capturedStart(), match.capturedLength(), rule.format);
        }
    }
}

void Highlighter::highlightComments(const QString &text, int continuedState)
{
    int start = previousBlockState() == continuedState ? 0 : text.indexOf(commentStartExpression);
    while (start >= 0) {
        // The end marker is searched from the start marker itself, so "/*/" is a whole comment.
        const QRegularExpressionMatch end = commentEndExpression.match(text, start);
        int length;
        if (end.hasMatch()) {
            length = end.capturedEnd() - start;
        } else {
            // The rest of the block is comment, and the search below then starts at the text's end
            // and stops the loop. An empty block inside a comment also passes here and hands the
            // state on.
            setCurrentBlockState(continuedState);
            length = text.length() - start;
        }
        setFormat(start, length, multiLineCommentFormat);
        start = text.indexOf(commentStartExpression, start + length);
    }
}

// Paints each stretch from < to >, or to the block's end when no > follows. For <b> the start is 0
// and the end 2: both brackets get their own colour and the part between them the tag colour.
void Highlighter::highlightTags(const QString &text)
{
    const int previous = previousBlockState();
    bool continuation = previous == StateOpenTag;
    int start = (previous == StateOpenTag || previous == StateOpenQuote) ? 0 : text.indexOf(tagStartExpression);
    while (start >= 0) {
        const int end = text.indexOf(tagEndExpression, start);
        const bool closed = end >= 0;
        int extentEnd = end + 1;
        if (!closed) {
            // Set before highlightQuotes, which may replace it: a block of <a title="one ends in
            // StateOpenQuote.
            setCurrentBlockState(StateOpenTag);
            extentEnd = text.length();
        }
        // A tag carried over from the previous block has no < at its start here, so its first
        // character takes the tag colour. Later stretches begin with a real <, hence the reset.
        if (continuation) {
            setFormat(start, extentEnd - start, tagFormat);
            continuation = false;
        } else {
            setFormat(start, 1, tagBracketFormat);
            setFormat(start + 1, extentEnd - start - 1, tagFormat);
        }
        if (closed)
            setFormat(end, 1, tagBracketFormat);
        highlightQuotes(text, start, end, closed);
        start = text.indexOf(tagStartExpression, extentEnd);
    }
}

// Pairs quotes from left to right over the tag colour. In a closed tag, a quote behind tagEnd is
// ordinary text and ends the loop; in an open one tagEnd is -1 and not consulted, so quotes are
// followed to the block's end.
void Highlighter::highlightQuotes(const QString &text, int tagStart, int tagEnd, bool closed)
{
    int quote = previousBlockState() == StateOpenQuote ? 0 : text.indexOf(quotationExpression, tagStart);
    while (quote >= 0 && (!closed || quote < tagEnd)) {
        const int closing = text.indexOf(quotationExpression, quote + 1);
        int valueEnd = closing + 1;
        if (closing < 0) {
            setCurrentBlockState(StateOpenQuote);
            valueEnd = text.length();
        }
        // A value whose closing quote lies behind the tag's end is not part of the tag.
        if (closed && closing > tagEnd)
            return;
        setFormat(quote, valueEnd - quote, quotationFormat);
        quote = text.indexOf(quotationExpression, valueEnd);
    }
}

// Must follow highlightTags, which would otherwise paint over the names. The first character of an
// opening match is left out so that < keeps its bracket colour.
void Highlighter::highlightTagNames(const QString &text)
{
    for (const HighlightingRule &rule : qAsConst(openTagRules)) {
        QRegularExpressionMatchIterator matches = rule.pattern.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            setFormat(match.capturedStart() + 1, match.capturedLength() - 1, rule.format);
        }
    }
    for (const HighlightingRule &rule : qAsConst(closeTagRules)) {
        QRegularExpressionMatchIterator matches = rule.pattern.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            // The slash, or the ! of the doctype, takes the bracket colour. In </td the match is 4
            // long, so the name is the 2 characters from offset 2.
            setFormat(match.capturedStart() + 1, 1, tagBracketFormat);
            setFormat(match.capturedStart() + 2, match.capturedLength() - 2, rule.format);
        }
    }
}

} // namespace vexa
