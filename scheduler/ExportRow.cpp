/*
 * Applies the value rules that turn one device row, together with its previous month's row, into
 * cells, one cell() call per column. The column key selects the rule: dates, integers, fixed texts
 * and plain fields are taken directly, while reading keys go through readingText. That loads the
 * readings of both rows once, on the first reading column, and works out differences only when a
 * difference column asks for them. Later columns reuse these cached texts, so one object serves
 * exactly one row.
 */
#include "ExportRow.h"

#include "reply/JsonText.h"
#include "util/Conversions.h"

#include <QCoreApplication>
#include <QJsonArray>

namespace {

const QLatin1String valuesField("values");
const QLatin1String postfixField("postfixNum");
const QLatin1String valField("val");
const QLatin1String dateField("date");
const QLatin1String resCodeField("resCode");
const QLatin1String zavNumField("zavNum");
const QLatin1String rowDateFormat("yyyy-MM-dd");
constexpr int electricity = 4;
constexpr int differenceDecimals = 3;
// The smallest step that three decimals can show, so it has to change together with
// differenceDecimals.
constexpr double smallestDifference = 0.001;

// A field of a reply row as a cell's text; the export writes booleans as words.
QString cellText(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return talvix::replyText(value);
}

// A date of a reply row, "yyyy-MM-dd". Read without the pattern parser, which consults
// the time zone on every call and dominated large exports.
QDate rowDate(const QString &text)
{
    if (text.size() != rowDateFormat.size())
        return QDate();
    for (int i = 0; i < text.size(); ++i) {
        const bool separator = rowDateFormat.at(i) == QLatin1Char('-');
        const QChar c = text.at(i);
        if (separator ? c != QLatin1Char('-') : (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return QDate();
    }
    // The digits are in place, but the day may not exist, as with month 13; fromString then gives
    // an invalid date.
    return QDate::fromString(text, Qt::ISODate);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("Cron", text);
}

} // namespace

// logError must hold a callable, as dateCell calls it without a test. A missing or non-numeric
// resCode gives resource 0, which is handled as not electricity.
ExportRow::ExportRow(const QJsonObject &row, const QJsonObject &previous, const QString &addressName, bool onlyIntVal,
                     ErrorLog logError)
    : m_row(row)
    , m_previous(previous)
    , m_addressName(addressName)
    , m_onlyIntVal(onlyIntVal)
    , m_resource(row.value(resCodeField).toInt(0))
    , m_logError(std::move(logError))
{
}

QString ExportRow::errorText() const
{
    return m_errorText;
}

bool ExportRow::fail(const QString &text)
{
    m_errorText = text;
    return false;
}

// A bad date is logged but does not end the row: the cell keeps the original text beside an
// invalid date, which tells it apart from an empty one.
ExportCell ExportRow::dateCell(const QString &text) const
{
    ExportCell cell;
    cell.kind = ExportCell::Date;
    cell.text = text;
    if (text.isEmpty())
        return cell;
    cell.date = rowDate(text);
    if (!cell.date.isValid())
        m_logError(tr("Некорректное значение даты: ") + text);
    return cell;
}

// Fails only through readingText; the other rules give a cell even if the field is missing, such
// as an empty text or the number 0.
bool ExportRow::cell(const ExportColumn &column, ExportCell *cell)
{
    static const QStringList readingKeys = {
        QStringLiteral("val1"),    QStringLiteral("val2"),    QStringLiteral("val3"),    QStringLiteral("sum"),
        QStringLiteral("val1Old"), QStringLiteral("val2Old"), QStringLiteral("val3Old"), QStringLiteral("sumOld"),
        QStringLiteral("diff1"),   QStringLiteral("diff2"),   QStringLiteral("diff3"),   QStringLiteral("diffSum")};
    const QString &key = column.key;
    *cell = ExportCell();
    if (key == QLatin1String("date") || key == QLatin1String("datePov") || key == QLatin1String("dateNextPov")) {
        *cell = dateCell(m_row.value(key).toString());
    } else if (key == QLatin1String("dateOld")) {
        *cell = dateCell(m_previous.value(dateField).toString());
    } else if (key == QLatin1String("adrId") || key == QLatin1String("transKoef")) {
        cell->kind = ExportCell::Integer;
        // Address ids are 64-bit server identifiers.
        cell->number =
            key == QLatin1String("adrId") ? m_row.value(key).toVariant().toLongLong() : m_row.value(key).toInt(0);
    } else if (key == QLatin1String("adr")) {
        cell->text = m_addressName;
    } else if (key == QLatin1String("zavNum")) {
        cell->text = m_row.value(zavNumField).toString().simplified();
    } else if (key == QLatin1String("const")) {
        cell->text = column.value;
    } else if (readingKeys.contains(key)) {
        cell->kind = ExportCell::Reading;
        return readingText(key, &cell->text);
    } else {
        cell->text = cellText(m_row.value(key));
    }
    return true;
}

// Does its work once per row. A missing values array ends the row when it is the current month's,
// whereas the previous month's just leaves the old readings empty.
bool ExportRow::loadReadings()
{
    if (m_readingsLoaded)
        return true;
    const QJsonValue values = m_row.value(valuesField);
    if (!values.isArray())
        return fail(tr("Неверный формат данных."));
    const auto fill = [this](const QJsonArray &array, Readings *readings) {
        for (const QJsonValue &element : array) {
            if (!element.isObject())
                continue;
            const QJsonObject object = element.toObject();
            const int postfix = object.value(postfixField).toInt(0);
            // The postfix is the index into the four readings, so a number outside 0 to 3 is
            // dropped; an absent postfix counts as 0, and a repeated one overwrites the earlier
            // text.
            if (postfix >= 0 && postfix <= 3)
                (*readings)[postfix] = cellText(object.value(valField));
        }
        if (!m_onlyIntVal)
            return;
        // Cuts the decimals without rounding, before differences are taken: 10.9 and 9.1 become 10
        // and 9, so the difference is 1 and not 1.8.
        for (QString &reading : *readings) {
            const int point = reading.indexOf(QLatin1Char('.'));
            if (point >= 0)
                reading.truncate(point);
        }
    };
    fill(values.toArray(), &m_current);
    fill(m_previous.value(valuesField).toArray(), &m_old);
    m_readingsLoaded = true;
    return true;
}

// Needs m_current and m_old filled, so readingText calls loadReadings first. The key serves only
// the error text, as the differences are computed together.
bool ExportRow::loadDifferences(const QString &key)
{
    if (m_differencesLoaded)
        return true;
    for (int k = 0; k < 4; ++k) {
        if (m_current[k].isEmpty() || m_old[k].isEmpty())
            break;
        bool ok = false;
        const double current = vexa::strToDouble(m_current[k], &ok);
        if (!ok) {
            return fail(tr("Неверный формат данных: Поле = %1; Значение(val) = %2; i = %3")
                            .arg(key, m_current[k], QString::number(k)));
        }
        const double old = vexa::strToDouble(m_old[k], &ok);
        if (!ok)
            return fail(tr("Неверный формат данных: Поле = %1; Значение(valOld) = %2").arg(key, m_old[k]));
        const double difference = current - old;
        // A negative or smaller difference leaves the text empty, which firstOf and sumOf treat as
        // absent: 100.5 against 100.25 is kept as 0.25, while 100 against 101 is not.
        if (difference >= smallestDifference)
            m_difference[k] = vexa::doubleToStr(difference, differenceDecimals);
    }
    m_differencesLoaded = true;
    return true;
}

// For electricity with a text at index 1, the sum covers indexes 1 to 3 and leaves out index 0:
// "300", "100", "", "50" gives 150. Otherwise index 0 is the result, here 300. With neither to
// use, the text is empty and the call succeeds.
bool ExportRow::sumOf(const Readings &readings, const QString &key, QString *text)
{
    const auto fault = [&](const QString &value) {
        return fail(tr("Неверный формат данных: Поле = %1; Значение = %2").arg(key, value));
    };
    double sum = 0;
    bool ok = false;
    if (!readings[1].isEmpty() && m_resource == electricity) {
        for (int k = 1; k < 4; ++k) {
            if (readings[k].isEmpty())
                continue;
            sum += vexa::strToDouble(readings[k], &ok);
            if (!ok)
                return fault(readings[1]);
        }
    } else if (!readings[0].isEmpty()) {
        sum = vexa::strToDouble(readings[0], &ok);
        if (!ok)
            return fault(readings[0]);
    } else {
        text->clear();
        return true;
    }
    *text = vexa::doubleToStr(sum, differenceDecimals);
    return true;
}

bool ExportRow::readingText(const QString &key, QString *text)
{
    if (!loadReadings())
        return false;
    const auto firstOf = [](const QString &preferred, const QString &fallback) {
        return preferred.isEmpty() ? fallback : preferred;
    };
    if (key == QLatin1String("val1"))
        *text = m_resource == electricity ? firstOf(m_current[1], m_current[0]) : m_current[0];
    else if (key == QLatin1String("val2"))
        *text = m_current[2];
    else if (key == QLatin1String("val3"))
        *text = m_current[3];
    else if (key == QLatin1String("val1Old"))
        *text = firstOf(m_old[1], m_old[0]);
    else if (key == QLatin1String("val2Old"))
        *text = m_old[2];
    else if (key == QLatin1String("val3Old"))
        *text = m_old[3];
    else if (key == QLatin1String("sum"))
        return sumOf(m_current, key, text);
    else if (key == QLatin1String("sumOld"))
        return sumOf(m_old, key, text);
    else {
        // Only the diff keys get here, since cell() passes on just the names in readingKeys; the
        // last else is therefore "diffSum".
        if (!loadDifferences(key))
            return false;
        if (key == QLatin1String("diff1"))
            *text = firstOf(m_difference[1], m_difference[0]);
        else if (key == QLatin1String("diff2"))
            *text = m_difference[2];
        else if (key == QLatin1String("diff3"))
            *text = m_difference[3];
        else
            return sumOf(m_difference, key, text);
    }
    return true;
}
