#pragma once

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QVector>

namespace vexa {

// Colours SQL, HTML or C++ text while it is typed; any other mode colours only function
// calls and block comments. The mode and palette are fixed at construction.
class Highlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    enum Mode { Sql = 0, Html = 1, Cpp = 2 };

    Highlighter(QTextDocument *document, int mode, bool darkTheme);
    ~Highlighter() override;

protected:
    void highlightBlock(const QString &text) override;

private:
    struct HighlightingRule
    {
        QRegularExpression pattern;
        QTextCharFormat format;
    };

    void buildWordRules(const QStringList &words);
    void buildExtraRules();
    // Compiles every pattern now, so that highlighting only matches.
    void compilePatterns();
    void highlightRules(const QString &text);
    void highlightComments(const QString &text, int continuedState);
    void highlightTags(const QString &text);
    void highlightQuotes(const QString &text, int tagStart, int tagEnd, bool closed);
    void highlightTagNames(const QString &text);

    int mode;
    QVector<HighlightingRule> openTagRules;
    QVector<HighlightingRule> closeTagRules;
    QVector<HighlightingRule> rules;
    QRegularExpression tagStartExpression;
    QRegularExpression tagEndExpression;
    QTextCharFormat tagBracketFormat;
    QTextCharFormat tagFormat;
    QRegularExpression commentStartExpression;
    QRegularExpression commentEndExpression;
    QRegularExpression quotationExpression;
    QTextCharFormat tagNameFormat;
    QTextCharFormat keywordFormat;
    QTextCharFormat classFormat;
    QTextCharFormat singleLineCommentFormat;
    QTextCharFormat multiLineCommentFormat;
    QTextCharFormat quotationFormat;
    QTextCharFormat functionFormat;
};

} // namespace vexa
