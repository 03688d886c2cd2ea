/*
 * Supplies the parts of a report template and moves templates between JSON files and memory. The
 * variable lists give the placeholders with their initial settings, and the three default HTML
 * parts form one page when joined as top, rows and bottom. A list can be cut down to the variables
 * that the HTML really mentions. Reading skips files it can't use, while writing reports a failure
 * through an error text.
 */
#include "ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QObject>
#include <QSaveFile>

#include <algorithm>

namespace plug_reportview {

namespace {

// Has to equal the slot count in ReportEngine, which accepts a single digit in a slot placeholder.
const int kSlots = 10;
const QString kNumberFormat = QStringLiteral("0,000");
// The h_line class is defined in the style block of defaultTop. Its overline on 250 spaces draws
// the line under a caption, so a page with a different top part has to define the class too.
const QString kSignatureLine =
    QStringLiteral("<span class=h_line>") + QStringLiteral("&nbsp;").repeated(250) + QStringLiteral("</span>");

// The format key is left out when there is no format, and ReportEngine then falls back to its own
// default pattern.
QJsonObject fixed(const QString& name, const QString& type, const QString& format = QString())
{
    QJsonObject variable{{QStringLiteral("name"), name}, {QStringLiteral("type"), type}};
    if (!format.isEmpty())
        variable.insert(QStringLiteral("format"), format);
    return variable;
}

// The prefix brings the opening percent sign and the underscore: "%VAL_" with 3 gives "%VAL_3%".
// The zeros are starting values, and they take part in matching readings just as any other number
// does.
QJsonObject value(const QString& prefix, int n, const QString& type, int postfixNum, bool withObject)
{
    const QString name = prefix + QString::number(n) + QLatin1Char('%');
    QJsonObject variable{{QStringLiteral("name"), name},
                         {QStringLiteral("type"), type},
                         {QStringLiteral("format"), kNumberFormat},
                         {QStringLiteral("titleId"), 0},
                         {QStringLiteral("edId"), 0},
                         {QStringLiteral("prefixNum"), 0},
                         {QStringLiteral("postfixNum"), postfixNum}};
    // Only the report totals are filtered by object type. The initial code 0 admits every type.
    if (withObject)
        variable.insert(QStringLiteral("obj"), 0);
    return variable;
}

QString captionRow(const QString& caption, const QString& placeholder)
{
    return QStringLiteral("<tr><td align=right>") + caption + QStringLiteral(":&nbsp;&nbsp;</td><td> ") + placeholder
           + QStringLiteral(" <br>") + kSignatureLine + QStringLiteral("</td></tr>");
}

} // namespace

// The file dialog filter below spells the extension out again, so both have to change together.
const QString ReportTemplate::kExtension = QStringLiteral("jrt");
const QString ReportTemplate::kStandardPrefix = QStringLiteral("Стандартный: ");

QString ReportTemplate::fileFilter()
{
    return QObject::tr("Шаблон отчетов") + QStringLiteral(" (*.jrt)");
}

// The names must match the ones ReportEngine compares with, letter for letter. %DEV_MANUF% and
// %ABONENT% are filled only in the rows and have no value in the top or bottom part.
QJsonArray ReportTemplate::fixedVariables()
{
    const QString date = QStringLiteral("dd.MM.yyyy");
    return {
        fixed(QStringLiteral("%ORG%"), QObject::tr("Организация")),
        fixed(QStringLiteral("%ADDR%"), QObject::tr("Адрес")),
        fixed(QStringLiteral("%DATE%"), QObject::tr("Текущая дата"), date),
        fixed(QStringLiteral("%DATE_START%"), QObject::tr("Дата начала периода"), date),
        fixed(QStringLiteral("%DATE_END%"), QObject::tr("Дата окончания периода"), date),
        fixed(QStringLiteral("%DATE_VAL%"), QObject::tr("Дата показаний"), QStringLiteral("dd.MM.yyyy HH:mm")),
        fixed(QStringLiteral("%RES%"), QObject::tr("Ресурс")),
        fixed(QStringLiteral("%DEV_MODEL%"), QObject::tr("Модель прибора учета")),
        fixed(QStringLiteral("%DEV_MANUF%"), QObject::tr("Производитель прибора учета")),
        fixed(QStringLiteral("%DEV_NUM%"), QObject::tr("Заводской номер прибора учета")),
        fixed(QStringLiteral("%OBJ%"), QObject::tr("Объект установки прибора учета")),
        fixed(QStringLiteral("%OBJ_TYPE%"), QObject::tr("Тип объекта установки прибора учета")),
        fixed(QStringLiteral("%ABONENT%"), QObject::tr("Абонент")),
    };
}

// Gives 60 variables, ten for each of the six prefixes. Single values, consumptions and report
// totals start with a postfix equal to their slot number, so %VAL_2% begins with postfix 2; the
// row sums start with 0.
QJsonArray ReportTemplate::valueVariables()
{
    const QString valueType = QObject::tr("Значение показания прибора для текущей строки");
    const QString consType = QObject::tr("Значение расхода по показанию для текущей строки");
    const QString sumValType = QObject::tr("Сумма показаний по всем тарифам/трубопроводам для текущей строки");
    const QString sumConsType = QObject::tr("Сумма расходов по всем тарифам/трубопроводам для текущей строки");
    const QString allValType = QObject::tr("Общая сумма показаний по всем строкам");
    const QString allConsType = QObject::tr("Общая сумма расходов по всем строкам");
    QJsonArray variables;
    for (int n = 0; n < kSlots; ++n) {
        variables.append(value(QStringLiteral("%VAL_"), n, valueType, n, false));
        variables.append(value(QStringLiteral("%CONS_"), n, consType, n, false));
        variables.append(value(QStringLiteral("%SUM_VAL_"), n, sumValType, 0, false));
        variables.append(value(QStringLiteral("%SUM_CONS_"), n, sumConsType, 0, false));
    }
    for (int n = 0; n < kSlots; ++n) {
        variables.append(value(QStringLiteral("%ALL_SUM_VAL_"), n, allValType, n, true));
        variables.append(value(QStringLiteral("%ALL_SUM_CONS_"), n, allConsType, n, true));
    }
    return variables;
}

// Ends inside an open table body, so the rows can follow directly and defaultBottom has to close
// the table and the page. The header has four columns, which the cells of defaultBody must match
// in number and order. Only the words go through tr(), which keeps markup and placeholders out of
// the translations.
QString ReportTemplate::defaultTop()
{
    return QStringLiteral("<!DOCTYPE html><html><head>"
                          "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
                          "<style>"
                          "* { font-family: Arial, Sans; font-size: 9pt; text-align: left; color: #000000; }"
                          ".h_line { font-size: 3pt; font-weight: bold; text-decoration: overline; }"
                          ".report { border-width: 0.10em; border-color: #0a0a0a; border-style: solid; }"
                          "</style></head><body>\n")
           + QStringLiteral("<p align=center><b>") + QObject::tr("Отчет") + QStringLiteral("</b><br>")
           + QObject::tr("по ресурсам за период") + QStringLiteral("<br><b> %DATE_START% - %DATE_END% </b></p>\n")
           + QStringLiteral("<table align=center border=0>")
           + captionRow(QObject::tr("Адрес"), QStringLiteral("%ADDR%"))
           + captionRow(QObject::tr("Прибор учета"), QStringLiteral("%DEV_MODEL%"))
           + captionRow(QObject::tr("Заводской номер"), QStringLiteral("%DEV_NUM%")) + QStringLiteral("</table>\n")
           + QStringLiteral("<table class=report align=center width=98% cellpadding=2 cellspacing=-1>\n<thead>"
                            "<tr><td align=center>")
           + QObject::tr("Дата") + QStringLiteral("</td><td align=center>V, ") + QObject::tr("м")
           + QStringLiteral("<sup>3</sup></td><td align=center>G, ") + QObject::tr("м")
           + QStringLiteral("<sup>3</sup></td><td align=center>P, ") + QObject::tr("МПа")
           + QStringLiteral("</td></tr>\n<tr><td align=center>1</td><td align=center>2</td><td align=center>3</td>"
                            "<td align=center>4</td></tr></thead>\n<tbody>\n");
}

// One table row, repeated for each printed reading date. Its cells hold the date, the value of
// slot 0, the consumption of slot 0 and the value of slot 1, under the four headings of
// defaultTop.
QString ReportTemplate::defaultBody()
{
    return QStringLiteral("<tr><td align=center valign=middle> %DATE_VAL% </td><td align=right valign=middle> %VAL_0% "
                          "</td><td align=right valign=middle> %CONS_0% </td><td align=right valign=middle> %VAL_1% "
                          "</td></tr>\n");
}

// Closes the table body before the footer starts. The %ALL_SUM_ placeholders belong in this part,
// because the totals are known only after the last row and are filled nowhere else. The footer
// keeps an empty fourth cell to match the columns.
QString ReportTemplate::defaultBottom()
{
    return QStringLiteral("</tbody>\n<tfoot><tr><td>") + QObject::tr("Итого")
           + QStringLiteral(":</td><td align=right><b> %ALL_SUM_VAL_0% </b></td><td align=right><b> %ALL_SUM_CONS_0% "
                            "</b></td><td></td></tr></tfoot>\n</table>\n<br><br><br>\n"
                            "<table align=right border=0><tr><td align=right>")
           + QObject::tr("Дата") + QStringLiteral(":&nbsp;&nbsp;</td><td>%DATE%<br>") + kSignatureLine
           + QStringLiteral("</td></tr><tr><td></td><td></td></tr><tr><td align=right>") + QObject::tr("Ф.И.О.")
           + QStringLiteral("&nbsp;&nbsp;</td><td><br>") + kSignatureLine
           + QStringLiteral("</td></tr></table>\n</body></html>\n");
}

// Keeps the order of the input and, for a repeated name, the first entry, which is also the one
// ReportEngine::findVariable would pick.
QJsonArray ReportTemplate::usedVariables(const QJsonArray& variables, const QStringList& parts)
{
    QJsonArray used;
    QStringList names;
    for (const QJsonValue& element : variables) {
        const QJsonObject variable = element.toObject();
        const QString name = variable.value(QLatin1String("name")).toString();
        if (name.isEmpty() || names.contains(name))
            continue;
        // A plain text search is enough because names include both percent signs: "%VAL_0%" is not
        // found inside "%SUM_VAL_0%", where an underscore stands before VAL.
        const bool mentioned =
            std::any_of(parts.cbegin(), parts.cend(), [&name](const QString& part) { return part.contains(name); });
        if (mentioned) {
            names.append(name);
            used.append(variable);
        }
    }
    return used;
}

// A file that can't be opened or doesn't hold a JSON object is left out without a message, so one
// broken file doesn't hide the others.
QList<ReportTemplate::Listed> ReportTemplate::list(const QString& folder, const QString& prefix)
{
    QDir dir(folder);
    // Name filters ignore letter case unless told otherwise, so "*.JRT" files come too.
    QStringList files = dir.entryList({QStringLiteral("*.") + kExtension}, QDir::Files);
    // Sorted by file name, not by the name shown, so the displayed list may look unordered when
    // the two differ.
    std::sort(files.begin(), files.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QList<Listed> templates;
    for (const QString& fileName : qAsConst(files)) {
        QFile file(dir.filePath(fileName));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        if (!document.isObject())
            continue;
        const QJsonObject object = document.object();
        const QJsonValue name = object.value(QLatin1String("name"));
        // The prefix is put before the shown name only; the template object keeps its own name.
        templates.append({prefix + (name.isString() ? name.toString() : fileName), object});
    }
    return templates;
}

// The error text is set only on failure, and the pointer must be valid.
bool ReportTemplate::write(const QString& fileName, const QJsonObject& reportTemplate, QString* error)
{
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed save
    // leaves an existing template as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QObject::tr("Could not create file %1").arg(fileName);
        return false;
    }
    const QByteArray text = QJsonDocument(reportTemplate).toJson(QJsonDocument::Compact);
    // A short or failed write skips commit(), and the temporary file is then discarded when the
    // object goes out of scope.
    if (file.write(text) != text.size() || !file.commit()) {
        *error = QObject::tr("Error saving file");
        return false;
    }
    return true;
}

} // namespace plug_reportview
