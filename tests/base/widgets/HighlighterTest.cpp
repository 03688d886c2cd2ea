/*
 * Checks which look the highlighter gives to spans of SQL, HTML, C++ and generic text, in light
 * and dark themes. The format test highlights a document, finds a piece of text in it and compares
 * the look of each of its characters with the expected name. The block state test checks the
 * number that each line leaves for the next, which is how comments and tags continue over line
 * ends. The last test types into an editor to see that changes are picked up without an explicit
 * rehighlight call.
 */
#include "widgets/Highlighter.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

using namespace vexa;

namespace {

// How a span of text looks: a format name of the highlighter, or "none".
QString lookOf(const QTextCharFormat &format, bool darkTheme)
{
    // Has to come before the colour is read: an unset brush still returns a colour, which would be
    // reported as unknown instead of none.
    if (!format.hasProperty(QTextFormat::ForegroundBrush))
        return QStringLiteral("none");
    const QColor color = format.foreground().color();
    const bool bold = format.fontWeight() == QFont::Bold;
    const bool italic = format.fontItalic();
    struct Look
    {
        const char *name;
        QColor light;
        QColor dark;
        bool bold;
        bool italic;
    };
    // Colour alone does not identify a look: in the light theme function and tag are both blue,
    // and only italic and bold tell them apart. That is why all three properties are compared.
    const Look looks[] = {
        {"keyword", Qt::darkBlue, Qt::cyan, true, false},
        {"class", Qt::darkMagenta, Qt::magenta, true, false},
        {"quotation", Qt::darkGreen, Qt::green, false, false},
        {"comment", Qt::darkGray, Qt::darkGray, false, false},
        {"function", Qt::blue, Qt::blue, false, true},
        {"tagBracket", QColor("#2090ba"), QColor("#35aaee"), false, false},
        {"tag", Qt::blue, QColor("#3055f0"), true, false},
    };
    for (const Look &look : looks) {
        if (color == (darkTheme ? look.dark : look.light) && bold == look.bold && italic == look.italic)
            return QString::fromLatin1(look.name);
    }
    // The colour goes into the result so that a failed comparison shows what was found.
    return QStringLiteral("unknown ") + color.name();
}

QTextCharFormat formatAt(const QTextDocument &document, int position)
{
    const QTextBlock block = document.findBlock(position);
    // Format ranges count from the start of their block, so the document position is made relative
    // to it first.
    const int inBlock = position - block.position();
    QTextCharFormat format;
    // A syntax highlighter puts its formats in the block's layout and not in the document's text,
    // so a cursor's charFormat would not show them.
    const QVector<QTextLayout::FormatRange> ranges = block.layout()->formats();
    for (const QTextLayout::FormatRange &range : ranges) {
        // The loop does not stop at the first hit, so where ranges overlap the last one wins.
        if (inBlock >= range.start && inBlock < range.start + range.length)
            format = range.format;
    }
    return format;
}

} // namespace

class HighlighterTest : public QObject
{
    Q_OBJECT

private slots:
    void formats_data();
    void formats();
    void blockStates_data();
    void blockStates();
    void rehighlightsOnEdit();
};

void HighlighterTest::formats_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("darkTheme");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<QString>("look");

    const int sql = Highlighter::Sql;
    const int html = Highlighter::Html;
    const int cpp = Highlighter::Cpp;
    // A mode without a keyword set of its own: the generic rows expect calls and block comments to
    // be coloured, while int stays plain.
    const int generic = 7;

    const QString query = "select a, Select FROM t WHERE COUNT(x) > 1";
    QTest::newRow("sql lower keyword") << sql << false << query << "select" << 0 << "keyword";
    // Keywords count in all lower or all upper case; the mixed form Select stays plain.
    QTest::newRow("sql mixed case") << sql << false << query << "Select" << 0 << "none";
    QTest::newRow("sql upper keyword") << sql << false << query << "FROM" << 0 << "keyword";
    QTest::newRow("sql call") << sql << false << query << "COUNT" << 0 << "function";
    QTest::newRow("sql operator") << sql << false << query << ">" << 0 << "class";
    QTest::newRow("sql comma") << sql << false << query << "," << 0 << "class";
    QTest::newRow("sql dot") << sql << false << "a.b"
                             << "." << 0 << "class";
    QTest::newRow("sql cast") << sql << false << "x::int"
                              << "::int" << 0 << "quotation";
    QTest::newRow("sql short comment") << sql << false << "/*/ select"
                                       << "/*/" << 0 << "comment";
    QTest::newRow("sql after short comment") << sql << false << "/*/ select"
                                             << "select" << 0 << "keyword";
    QTest::newRow("sql comment spans lines") << sql << false << "a /* b\nselect c\nd */ select"
                                             << "select c" << 0 << "comment";
    QTest::newRow("sql closing line") << sql << false << "a /* b\nselect c\nd */ select"
                                      << "d */" << 0 << "comment";
    // Occurrence 1 is the second select. The first one stands inside the comment on the middle
    // line.
    QTest::newRow("sql after closing") << sql << false << "a /* b\nselect c\nd */ select"
                                       << "select" << 1 << "keyword";
    QTest::newRow("sql dark keyword") << sql << true << "select 1"
                                      << "select" << 0 << "keyword";
    QTest::newRow("sql dark cast") << sql << true << "x::int"
                                   << "::int" << 0 << "quotation";

    QTest::newRow("cpp Q class") << cpp << false << "QString s;"
                                 << "QString" << 0 << "class";
    QTest::newRow("cpp keyword") << cpp << false << "int x;"
                                 << "int" << 0 << "keyword";
    // The quotation runs from the first quote to the last on the line, so the plus sign between
    // the two strings has its look too.
    QTest::newRow("cpp joined strings") << cpp << false << "a = \"x\" + \"y\";"
                                        << "\"x\" + \"y\"" << 0 << "quotation";
    QTest::newRow("cpp line comment") << cpp << false << "int f(); // call g()"
                                      << "// call " << 0 << "comment";
    // Calls are coloured even inside a line comment, which is why the row above stops its needle
    // just before g.
    QTest::newRow("cpp call in comment") << cpp << false << "int f(); // call g()"
                                         << "g" << 0 << "function";
    QTest::newRow("cpp call") << cpp << false << "int f();"
                              << "f" << 0 << "function";
    QTest::newRow("cpp block comment") << cpp << false << "/* int */ int"
                                       << "/* int */" << 0 << "comment";

    const QString div = "<div class=\"a\">text</div>";
    QTest::newRow("html open bracket") << html << false << div << "<" << 0 << "tagBracket";
    QTest::newRow("html element") << html << false << div << "div" << 0 << "keyword";
    // The space before an attribute and the equals sign after it belong to the tag's look, so the
    // needle includes both.
    QTest::newRow("html attribute") << html << false << div << " class=" << 0 << "tag";
    QTest::newRow("html value") << html << false << div << "\"a\"" << 0 << "quotation";
    QTest::newRow("html close bracket") << html << false << div << ">" << 0 << "tagBracket";
    QTest::newRow("html text") << html << false << div << "text" << 0 << "none";
    QTest::newRow("html closing slash") << html << false << div << "/" << 0 << "tagBracket";
    QTest::newRow("html closing element") << html << false << div << "div" << 1 << "keyword";
    // An element name has to match as a whole: divx begins with div but keeps the general tag
    // look.
    QTest::newRow("html longer name") << html << false << "<divx>"
                                      << "divx" << 0 << "tag";
    QTest::newRow("html doctype mark") << html << false << "<!DOCTYPE html>"
                                       << "!" << 0 << "tagBracket";
    QTest::newRow("html doctype") << html << false << "<!DOCTYPE html>"
                                  << "DOCTYPE" << 0 << "keyword";
    QTest::newRow("html short comment") << html << false << "<!--> <b>"
                                        << "<!-->" << 0 << "comment";
    QTest::newRow("html open tag") << html << false << "x <a href\nrest> tail"
                                   << " href" << 0 << "tag";
    // The tag opened on the first line is still open here, so rest is coloured as part of it until
    // the > closes it.
    QTest::newRow("html tag continues") << html << false << "x <a href\nrest> tail"
                                        << "rest" << 0 << "tag";
    QTest::newRow("html continued end") << html << false << "x <a href\nrest> tail"
                                        << ">" << 0 << "tagBracket";
    QTest::newRow("html after continued") << html << false << "x <a href\nrest> tail"
                                          << "tail" << 0 << "none";
    // A value with > inside is not coloured as a quotation; its opening quote and the x keep the
    // look of the tag.
    QTest::newRow("html quote beyond tag") << html << false << "<a title=\"x>y\">"
                                           << "\"x" << 0 << "tag";
    QTest::newRow("html no calls") << html << false << "f(x)"
                                   << "f" << 0 << "none";
    QTest::newRow("html dark element") << html << true << div << "div" << 0 << "keyword";
    QTest::newRow("html dark tag") << html << true << div << " class=" << 0 << "tag";
    QTest::newRow("html dark bracket") << html << true << div << "<" << 0 << "tagBracket";

    QTest::newRow("generic word") << generic << false << "int f(x) /* c */"
                                  << "int" << 0 << "none";
    QTest::newRow("generic call") << generic << false << "int f(x) /* c */"
                                  << "f" << 0 << "function";
    QTest::newRow("generic comment") << generic << false << "int f(x) /* c */"
                                     << "/* c */" << 0 << "comment";
}

void HighlighterTest::formats()
{
    QFETCH(int, mode);
    QFETCH(bool, darkTheme);
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(int, occurrence);
    QFETCH(QString, look);

    QTextDocument document(text);
    auto *highlighter = new Highlighter(&document, mode, darkTheme);
    // The document owns the highlighter and deletes it, so the plain new above needs no delete.
    QCOMPARE(highlighter->parent(), &document);
    // The pass that the constructor schedules waits for the event loop; this call does the work at
    // once.
    highlighter->rehighlight();

    int position = -1;
    // Occurrences count from 0, and each search starts one past the last hit. For the second div
    // of the sample the hits are at 1 and then 21.
    for (int i = 0; i <= occurrence; ++i)
        position = text.indexOf(needle, position + 1);
    QVERIFY2(position >= 0, "needle not in the text");
    for (int i = position; i < position + needle.size(); ++i) {
        // Line breaks lie between blocks and carry no format, so a needle may span lines.
        if (text.at(i) == QLatin1Char('\n'))
            continue;
        QCOMPARE(lookOf(formatAt(document, i), darkTheme), look);
    }
}

void HighlighterTest::blockStates_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("states");

    // The first line opens the comment and leaves 1, the second stays inside it with 1, and the
    // third closes it and leaves 0.
    QTest::newRow("sql comment") << int(Highlighter::Sql) << "a /* b\nc\nd */ e\nf" << QList<int>{1, 1, 0, 0};
    // The second line closes one comment and opens another, so what counts is the state at its
    // end.
    QTest::newRow("sql reopened") << int(Highlighter::Sql) << "/* a\n*/ b /* c" << QList<int>{1, 1};
    QTest::newRow("cpp closed on line") << int(Highlighter::Cpp) << "/* a */\nb" << QList<int>{0, 0};
    QTest::newRow("html open tag") << int(Highlighter::Html) << "<a\nb>\nc" << QList<int>{1, 0, 0};
    // In HTML an open tag leaves 1 and an open comment 2, so the next line knows which end to look
    // for.
    QTest::newRow("html comment") << int(Highlighter::Html) << "<!-- a\nb\n--> c" << QList<int>{2, 2, 0};
    // The <a lies inside the comment, so the comment's state wins over that of an open tag.
    QTest::newRow("html tag and comment") << int(Highlighter::Html) << "<!-- <a" << QList<int>{2};
    // A tag broken off inside a quoted value has its own state, 3; the second line ends both the
    // value and the tag and returns to 0.
    QTest::newRow("html open quote") << int(Highlighter::Html) << "<a title=\"x\ny\" z>\nq" << QList<int>{3, 0, 0};
}

void HighlighterTest::blockStates()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QList<int>, states);

    QTextDocument document(text);
    Highlighter highlighter(&document, mode, false);
    highlighter.rehighlight();
    QList<int> actual;
    // A block that no highlighter has touched reports -1, so an expected 0 also proves that the
    // line was processed.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        actual << block.userState();
    QCOMPARE(actual, states);
}

void HighlighterTest::rehighlightsOnEdit()
{
    // As in the SQL console: the highlighter on an editor's document, text typed later.
    QPlainTextEdit editor;
    editor.setPlainText("x");
    new Highlighter(editor.document(), Highlighter::Sql, false);
    // Lets the scheduled first pass finish, so that what follows tests the reaction to typing and
    // not that pass.
    QCoreApplication::processEvents();
    editor.moveCursor(QTextCursor::End);
    QTest::keyClicks(&editor, " select");
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClicks(&editor, "/* a");
    QCOMPARE(lookOf(formatAt(*editor.document(), 3), false), QString("keyword"));
    QCOMPARE(lookOf(formatAt(*editor.document(), 12), false), QString("comment"));
    // The comment was never closed, so the last line has to keep the open state.
    QCOMPARE(editor.document()->lastBlock().userState(), 1);
}

QTEST_MAIN(HighlighterTest)
#include "HighlighterTest.moc"
