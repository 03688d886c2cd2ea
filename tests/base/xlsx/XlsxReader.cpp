/*
 * Turns a saved workbook into plain values that a test can compare. The constructor does the whole
 * job: shared texts first, then the style table, then the workbook part, which leads to one
 * readSheet() per sheet. Every XML part passes through part(), which runs an external unzip,
 * checks the XML and records a failure in m_error. Nothing is thrown and reading goes on, so a
 * caller must ask isValid() before using sheets or styles. Cells keep a style index, which the
 * test looks up in styles itself.
 */
#include "XlsxReader.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// Undoes the "_xHHHH_" escapes of the file format, as Excel does when it reads a text.
QString unescape(const QString &text)
{
    // Matches do not overlap and the result is not scanned again, so an escaped underscore cannot
    // start a second escape: "_x005F_x0041_" gives "_" for its first seven characters and keeps
    // "x0041_", which reads "_x0041_".
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString result;
    int last = 0;
    auto it = escape.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        result += text.midRef(last, match.capturedStart() - last);
        result += QChar(match.captured(1).toUShort(nullptr, 16));
        last = match.capturedEnd();
    }
    return result + text.midRef(last);
}

// Reads the text of the current element's <t> children up to its end tag.
QString readText(QXmlStreamReader &xml, const QString &endName)
{
    // A text can be split over several t elements, one for each formatted run, so the pieces are
    // joined before the escapes are undone.
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == endName)
            break;
        if (xml.isStartElement() && xml.name() == QLatin1String("t"))
            text += xml.readElementText();
    }
    return unescape(text);
}

QString attribute(const QXmlStreamReader &xml, const char *name)
{
    return xml.attributes().value(QLatin1String(name)).toString();
}

} // namespace

XlsxReader::XlsxReader(const QString &fileName)
    : m_fileName(fileName)
{
    // readSheet(), called from readWorkbook(), replaces an index by its text at once, so the
    // shared strings must be loaded by then; otherwise the list would be empty and so would the
    // texts.
    readSharedStrings();
    readStyles();
    readWorkbook();
}

// Unpacks one part to standard output. An unzip that fails or takes over 30 seconds gives an empty
// array; XML that is not well-formed is returned all the same, with the error noted. A later
// failure overwrites an earlier text, but no success clears it.
QByteArray XlsxReader::part(const QString &name)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), m_fileName, name});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0) {
        m_error = QStringLiteral("unzip of %1 from %2 failed: %3")
                      .arg(name, m_fileName, QString::fromLocal8Bit(unzip.readAllStandardError()));
        return {};
    }
    const QByteArray data = unzip.readAllStandardOutput();
    QXmlStreamReader check(data);
    while (!check.atEnd())
        check.readNext();
    if (check.hasError())
        m_error = QStringLiteral("%1 is not well-formed: %2").arg(name, check.errorString());
    return data;
}

// A stored width of 12 is 84 pixels, 79 without the padding, so about 11.29 digits are shown.
double XlsxReader::shownWidth(double storedWidth)
{
    // A default font's digit is 7 pixels wide and a cell has 5 pixels of padding.
    return (storedWidth * 7 - 5) / 7;
}

void XlsxReader::readWorkbook()
{
    QHash<QString, QString> targets;
    QXmlStreamReader rels(part(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == QLatin1String("Relationship"))
            targets.insert(attribute(rels, "Id"), QStringLiteral("xl/") + attribute(rels, "Target"));
    }
    QXmlStreamReader xml(part(QStringLiteral("xl/workbook.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        // The id is looked up by its namespace because the prefix in front of it is the writer's
        // choice. Sheets are appended in the order in which the workbook part lists them.
        if (xml.isStartElement() && xml.name() == QLatin1String("sheet"))
            sheets.append(readSheet(
                attribute(xml, "name"),
                targets.value(
                    xml.attributes()
                        .value(QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships"),
                               QStringLiteral("id"))
                        .toString())));
    }
}

void XlsxReader::readSharedStrings()
{
    // The archive is listed first, since asking part() for a missing entry would set m_error and
    // make a good workbook look invalid.
    QProcess list;
    list.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), m_fileName});
    list.waitForFinished(30000);
    if (!list.readAllStandardOutput().contains("xl/sharedStrings.xml"))
        return; // rows written in order keep their texts in the cells
    QXmlStreamReader xml(part(QStringLiteral("xl/sharedStrings.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            m_sharedStrings.append(readText(xml, QStringLiteral("si")));
    }
}

void XlsxReader::readStyles()
{
    QHash<int, QString> numberFormats;
    QVector<Style> fonts, fills, borders;
    // Element names repeat in the style part: xf also stands in cellStyleXfs, font and border in
    // dxfs, color inside a border. Entries outside the four wanted lists must be passed over, or
    // the indexes used by cellXfs would shift.
    enum { None, Fonts, Fills, Borders, CellXfs } section = None;
    QXmlStreamReader xml(part(QStringLiteral("xl/styles.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        const auto name = xml.name();
        if (xml.isEndElement()
            && (name == QLatin1String("fonts") || name == QLatin1String("fills") || name == QLatin1String("borders")
                || name == QLatin1String("cellXfs")))
            section = None;
        if (!xml.isStartElement())
            continue;
        if (name == QLatin1String("numFmt"))
            numberFormats.insert(attribute(xml, "numFmtId").toInt(), attribute(xml, "formatCode"));
        else if (name == QLatin1String("fonts"))
            section = Fonts;
        else if (name == QLatin1String("fills"))
            section = Fills;
        else if (name == QLatin1String("borders"))
            section = Borders;
        else if (name == QLatin1String("cellXfs"))
            section = CellXfs;
        else if (section == Fonts && name == QLatin1String("font"))
            fonts.append(Style());
        else if (section == Fonts && name == QLatin1String("b"))
            fonts.last().bold = true;
        else if (section == Fonts && name == QLatin1String("sz"))
            fonts.last().fontSize = attribute(xml, "val").toDouble();
        else if (section == Fonts && name == QLatin1String("color"))
            fonts.last().fontColor = attribute(xml, "rgb");
        else if (section == Fills && name == QLatin1String("patternFill"))
            fills.append(Style()), fills.last().fillPattern = attribute(xml, "patternType");
        else if (section == Fills && name == QLatin1String("fgColor"))
            fills.last().fillColor = attribute(xml, "rgb");
        else if (section == Borders && name == QLatin1String("border"))
            borders.append(Style());
        else if (section == Borders
                 && (name == QLatin1String("left") || name == QLatin1String("right") || name == QLatin1String("top")
                     || name == QLatin1String("bottom")))
            borders.last().borders.append(attribute(xml, "style"));
        else if (section == CellXfs && name == QLatin1String("xf")) {
            // An xf holds indexes into the lists gathered so far, so those lists must come before
            // cellXfs, as the file format has it. The font entry is the base, and fill and borders
            // are copied over it; an index out of range gives default values.
            Style style = fonts.value(attribute(xml, "fontId").toInt());
            const Style fill = fills.value(attribute(xml, "fillId").toInt());
            style.fillPattern = fill.fillPattern;
            style.fillColor = fill.fillColor;
            style.borders = borders.value(attribute(xml, "borderId").toInt()).borders;
            const int numberFormat = attribute(xml, "numFmtId").toInt();
            // An id with no numFmt element is named after its number: 14 becomes "builtin:14".
            style.numberFormat = numberFormats.value(numberFormat, QStringLiteral("builtin:%1").arg(numberFormat));
            styles.append(style);
        } else if (section == CellXfs && name == QLatin1String("alignment")) {
            styles.last().horizontal = attribute(xml, "horizontal");
            styles.last().vertical = attribute(xml, "vertical");
            styles.last().wrap = attribute(xml, "wrapText") == QLatin1String("1");
        }
    }
}

XlsxReader::Sheet XlsxReader::readSheet(const QString &name, const QString &path)
{
    Sheet sheet;
    sheet.name = name;
    QXmlStreamReader xml(part(path));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto element = xml.name();
        // A row without a height of its own is left out of rowHeights, so a test can tell a set
        // height from the default.
        if (element == QLatin1String("row") && xml.attributes().hasAttribute(QLatin1String("ht"))) {
            sheet.rowHeights.insert(attribute(xml, "r").toInt(), attribute(xml, "ht").toDouble());
        } else if (element == QLatin1String("col")) {
            sheet.columns.append(
                {attribute(xml, "min").toInt(), attribute(xml, "max").toInt(), attribute(xml, "width").toDouble()});
        } else if (element == QLatin1String("mergeCell")) {
            sheet.merges.append(attribute(xml, "ref"));
        } else if (element == QLatin1String("c")) {
            Cell cell;
            const QString reference = attribute(xml, "r");
            cell.type = attribute(xml, "t");
            cell.style = attribute(xml, "s").toInt();
            if (cell.type == QLatin1String("inlineStr")) {
                cell.text = readText(xml, QStringLiteral("c"));
            } else {
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("v"))
                        cell.text = xml.readElementText();
                    else
                        xml.skipCurrentElement();
                }
                // For a shared text v holds an index, which is replaced here. A cell with no type
                // is a number when it has a value and blank when it has none, as when it carries a
                // style alone.
                if (cell.type == QLatin1String("s"))
                    cell.text = m_sharedStrings.value(cell.text.toInt());
                else if (cell.type.isEmpty())
                    cell.type = cell.text.isNull() ? QStringLiteral("blank") : QStringLiteral("n");
            }
            sheet.cells.insert(reference, cell);
        }
    }
    return sheet;
}
