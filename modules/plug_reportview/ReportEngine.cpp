/*
 * Turns a report template and nested reply rows into one HTML string by replacing placeholders in
 * the template's three parts. An engine object serves one build: its constructor looks up the slot
 * variables, the fixed variables are filled next, and then the rows are walked by address, object,
 * meter and reading date. Each level fills its own placeholders in a copy of the body and hands
 * that copy down, so the innermost step completes one row. The previous readings and the report
 * totals carry over from date to date, so the order of the walk matters and the bottom part has to
 * be finished last.
 */
#include "ReportEngine.h"

#include "metering/Dictionaries.h"
#include "metering/UnitConversion.h"
#include "metering/ValueTexts.h"
#include "util/Conversions.h"

namespace plug_reportview {

namespace {

const QString kDefaultDatePattern = QStringLiteral("dd.MM.yyyy");
const QString kDefaultValueDatePattern = QStringLiteral("dd.MM.yyyy HH:mm");
// One integer digit at least, a comma and two decimals; used for number variables that carry no
// format of their own.
const QString kDefaultNumberPattern = QStringLiteral("0,00");
const QString kReplyDatePattern = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const int kElectricityDevice = 2;

const QString kVal = QStringLiteral("%VAL_");
const QString kCons = QStringLiteral("%CONS_");
const QString kSumVal = QStringLiteral("%SUM_VAL_");
const QString kSumCons = QStringLiteral("%SUM_CONS_");
const QString kAllSumVal = QStringLiteral("%ALL_SUM_VAL_");
const QString kAllSumCons = QStringLiteral("%ALL_SUM_CONS_");

// Has to stay below the six strings it copies, since objects in one source file are initialised
// from top to bottom. A new kind of slot must be added here, or the constructor will not find its
// variables and leftover placeholders of that kind will stay in the rows.
const QString kSlotPrefixes[] = {kVal, kCons, kSumVal, kSumCons, kAllSumVal, kAllSumCons};

// For example, "%VAL_" and 3 give "%VAL_3%".
QString placeholder(const QString& prefix, int n)
{
    return prefix + QString::number(n) + QLatin1Char('%');
}

// The slot placeholder that starts at position of text ("%VAL_3%" and the like): its
// length, or 0 when none starts there.
int slotPlaceholderAt(const QString& text, int position)
{
    // Just one digit is accepted, which fits slots 0 to 9. For "%VAL_3%" the prefix takes 5
    // characters and the digit with the closing percent sign 2, so the result is 7.
    for (const QString& prefix : kSlotPrefixes) {
        // The bounds test comes first because at() must not be called past the end of the text;
        // the cheap character tests then spare most prefix comparisons.
        const int digit = position + prefix.size();
        if (digit + 1 < text.size() && text.at(digit) >= QLatin1Char('0') && text.at(digit) <= QLatin1Char('9')
            && text.at(digit + 1) == QLatin1Char('%') && QStringView(text).mid(position, prefix.size()) == prefix)
            return prefix.size() + 2;
    }
    return 0;
}

// A missing key or a value that is not a string gives an empty text.
QString text(const QJsonObject& object, const char* key)
{
    return vexa::htmlEscape(object.value(QLatin1String(key)).toString());
}

// A missing key, a value that is not a number or one with a fraction gives the fallback.
int integer(const QJsonObject& object, const char* key, int fallback = 0)
{
    return object.value(QLatin1String(key)).toInt(fallback);
}

QJsonArray array(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toArray();
}

// Title, prefix and postfix together identify a reading. Keys missing from the variable count as 0
// here, so callers have to rule out an empty variable first.
bool matches(const QJsonObject& variable, const talvix::ValueRecord& record)
{
    return integer(variable, "titleId") == record.titleId && integer(variable, "prefixNum") == record.prefixNum
           && integer(variable, "postfixNum") == record.postfixNum;
}

} // namespace

QString ReportEngine::replaceAll(const QString& text, const QString& placeholder, const QString& value)
{
    QString result = text;
    return result.replace(placeholder, value, Qt::CaseSensitive);
}

QJsonObject ReportEngine::findVariable(const QJsonArray& vars, const QString& name)
{
    for (const QJsonValue& element : vars) {
        const QJsonObject variable = element.toObject();
        if (variable.value(QLatin1String("name")).toString() == name)
            return variable;
    }
    return QJsonObject();
}

// With "0,000" the width is 1 and there are 3 decimals, so 12.5 becomes "12,500". With "000.0" the
// width is 3, and 7.5 becomes "007.5". The value is first written with a point and split there,
// and only then gets the pattern's separator.
QString ReportEngine::formatNumber(double value, const QString& pattern)
{
    QChar separator;
    if (pattern.contains(QLatin1Char(',')))
        separator = QLatin1Char(',');
    else if (pattern.contains(QLatin1Char('.')))
        separator = QLatin1Char('.');
    // Both stay 0 when the pattern has no separator, so a pattern such as "000" pads nothing and
    // prints no decimals.
    int decimals = 0;
    int width = 0;
    if (!separator.isNull()) {
        width = pattern.indexOf(separator);
        decimals = pattern.size() - width - 1;
    }
    const QString number = vexa::doubleToStr(value, decimals);
    // Returned before the padding, which would otherwise put zeros around the word.
    if (number.toLower() == QLatin1String("nan"))
        return number;
    const int point = number.indexOf(QLatin1Char('.'));
    QString integerPart = point < 0 ? number : number.left(point);
    QString fraction = point < 0 ? QString() : number.mid(point + 1);
    while (integerPart.size() < width)
        integerPart.prepend(QLatin1Char('0'));
    // Covers a number text with fewer decimals than asked for, or with no point at all.
    while (fraction.size() < decimals)
        fraction.append(QLatin1Char('0'));
    if (separator.isNull())
        return integerPart;
    return integerPart + separator + fraction.left(decimals);
}

// Code 0 admits every type and code 5 is the union of codes 2, 3 and 4. An unknown code admits
// nothing, so a total with such a code stays at zero.
bool ReportEngine::objectFilterAdmits(int filterCode, int objType)
{
    switch (filterCode) {
    case 0:
        return true;
    case 1:
        return objType == 3;
    case 2:
        return objType == 5;
    case 3:
        return objType == 4;
    case 4:
        return objType == 8;
    case 5:
        return objType == 4 || objType == 5 || objType == 8;
    default:
        return false;
    }
}

ReportEngine::ReportEngine(const QJsonObject& reportTemplate)
    : top(reportTemplate.value(QLatin1String("htmlTop")).toString())
    , body(reportTemplate.value(QLatin1String("htmlBody")).toString())
    , bottom(reportTemplate.value(QLatin1String("htmlBot")).toString())
    , vars(array(reportTemplate, "var"))
    , delEmpty(reportTemplate.value(QLatin1String("delEmpty")).toBool(false))
    , resource(talvix::resourceName(quint16(integer(reportTemplate, "resCode"))))
    , valueDatePattern(kDefaultValueDatePattern)
{
    // Resolves all slots of all prefixes once. A slot the template lacks still gets an empty
    // object, which keeps the index in the vector equal to the slot number.
    for (const QString& prefix : kSlotPrefixes) {
        QVector<QJsonObject>& found = slotVariables[prefix];
        for (int n = 0; n < kSlots; ++n)
            found.append(findVariable(vars, placeholder(prefix, n)));
    }
}

// The callback never stops the build, so the result of the other overload needs no check.
QString ReportEngine::build(const QJsonObject& reportTemplate, const ReportFilters& filters, const QJsonArray& rows)
{
    QString report;
    build(
        reportTemplate, filters, rows, [] { return true; }, &report);
    return report;
}

// The fixed variables have to come before the first row, because they change the body that rows
// are copied from and the pattern their dates are printed with. When the build is stopped, the
// caller's string is left untouched.
bool ReportEngine::build(const QJsonObject& reportTemplate, const ReportFilters& filters, const QJsonArray& rows,
                         const std::function<bool()>& keepGoing, QString* report)
{
    ReportEngine engine(reportTemplate);
    engine.fillFixedVariables(filters);
    for (const QJsonValue& address : rows) {
        if (!engine.addAddress(address.toObject(), keepGoing))
            return false;
    }
    *report = engine.top + engine.rowsText + engine.totalsInBottom();
    return true;
}

// Only variables listed in the template are handled. Those with everyPart set are replaced in the
// body as well, so a listed %ADDR% or %RES% already holds the filter's address or the template's
// resource when the rows are built; the row steps then find these placeholders only if the list
// lacks them.
void ReportEngine::fillFixedVariables(const ReportFilters& filters)
{
    // Without a chosen object or meter these texts stay empty, which blanks their placeholders in
    // the top and bottom parts.
    const QString objectType =
        filters.hasObject ? talvix::objectTypeName(quint16(integer(filters.objectRow, "objType"))) : QString();
    const QString model = filters.hasDevice ? text(filters.device, "modelName") : QString();
    const QString number = filters.hasDevice ? text(filters.device, "zavNum") : QString();
    for (const QJsonValue& element : vars) {
        const QJsonObject variable = element.toObject();
        const QString name = variable.value(QLatin1String("name")).toString();
        QString value;
        bool everyPart = true;
        if (name == QLatin1String("%DATE_START%"))
            value = filters.start.toString(formatOf(variable, kDefaultDatePattern));
        else if (name == QLatin1String("%DATE_END%"))
            value = filters.end.toString(formatOf(variable, kDefaultDatePattern));
        else if (name == QLatin1String("%DATE%"))
            value = filters.now.toString(formatOf(variable, kDefaultDatePattern));
        else if (name == QLatin1String("%DATE_VAL%")) {
            // Only the pattern is kept here; the date itself differs from row to row and is filled
            // in by addReadingDate.
            valueDatePattern = formatOf(variable, kDefaultValueDatePattern);
            continue;
        } else if (name == QLatin1String("%ORG%"))
            value = vexa::htmlEscape(filters.organisation);
        else if (name == QLatin1String("%ADDR%"))
            value = vexa::htmlEscape(filters.address);
        else if (name == QLatin1String("%RES%"))
            value = resource;
        else {
            // Object and meter details differ between rows, so their placeholders must survive in
            // the body for addAddress and addDevice.
            everyPart = false;
            if (name == QLatin1String("%OBJ%"))
                value = vexa::htmlEscape(filters.object);
            else if (name == QLatin1String("%OBJ_TYPE%"))
                value = objectType;
            else if (name == QLatin1String("%DEV_MODEL%"))
                value = model;
            else if (name == QLatin1String("%DEV_NUM%"))
                value = number;
            else
                continue; // filled per row only
        }
        top = replaceAll(top, name, value);
        bottom = replaceAll(bottom, name, value);
        if (everyPart)
            body = replaceAll(body, name, value);
    }
}

// Replacing from the outside in means the address text is filled once for all its objects, and the
// object text once for all its meters. An address without objects, or an object without meters,
// adds nothing to the report.
bool ReportEngine::addAddress(const QJsonObject& address, const std::function<bool()>& keepGoing)
{
    const QString addressText = replaceAll(body, QStringLiteral("%ADDR%"), text(address, "name"));
    for (const QJsonValue& element : array(address, "objects")) {
        const QJsonObject object = element.toObject();
        const int objType = integer(object, "objType");
        QString objectText = replaceAll(addressText, QStringLiteral("%OBJ%"), text(object, "obj"));
        objectText = replaceAll(objectText, QStringLiteral("%OBJ_TYPE%"), talvix::objectTypeName(quint16(objType)));
        objectText = replaceAll(objectText, QStringLiteral("%ABONENT%"), text(object, "abonentName"));
        for (const QJsonValue& device : array(object, "devices")) {
            // Asked before the meter is processed, so a stop never leaves a meter half done. The
            // false result is passed up and ends the whole build.
            if (!keepGoing())
                return false;
            addDevice(objectText, objType, device.toObject());
        }
    }
    return true;
}

void ReportEngine::addDevice(const QString& objectText, int objType, const QJsonObject& deviceRow)
{
    QString deviceText = replaceAll(objectText, QStringLiteral("%DEV_NUM%"), text(deviceRow, "zavNum"));
    deviceText = replaceAll(deviceText, QStringLiteral("%DEV_MODEL%"), text(deviceRow, "modelName"));
    deviceText = replaceAll(deviceText, QStringLiteral("%DEV_MANUF%"), text(deviceRow, "manufName"));
    deviceText =
        replaceAll(deviceText, QStringLiteral("%RES%"), talvix::resourceName(quint16(integer(deviceRow, "resCode"))));
    Device device;
    device.objType = objType;
    device.devType = integer(deviceRow, "devType");
    // A missing coefficient must count as 1, since readings are multiplied by it and 0 would wipe
    // them out.
    device.transKoef = integer(deviceRow, "transKoef", 1);
    // Cleared for each meter; otherwise its first reading would be subtracted from the last one of
    // the meter before it.
    for (Slot& slot : previous)
        slot = Slot();
    const QJsonArray dates = array(deviceRow, "devValues");
    for (int j = 0; j < dates.size(); ++j)
        addReadingDate(deviceText, device, j, dates.at(j).toObject());
}

// The first date, j equal to 0, is only the baseline for consumption and never prints a row, so a
// meter with three dates gives at most two rows.
void ReportEngine::addReadingDate(const QString& deviceText, const Device& device, int j, const QJsonObject& date)
{
    QString row = deviceText;
    if (j > 0) {
        const QDateTime when = QDateTime::fromString(date.value(QLatin1String("date")).toString(), kReplyDatePattern);
        row =
            replaceAll(row, QStringLiteral("%DATE_VAL%"), when.isValid() ? when.toString(valueDatePattern) : QString());
    }
    QList<talvix::ValueRecord> records;
    for (const QJsonValue& value : array(date, "values"))
        records.append(talvix::valueRecordFromJson(value.toObject()));
    // A date without readings either prints a blank row or, with delEmpty, none. The blank row
    // also breaks the chain: with readings 100, none, 130 the last row has no consumption. With
    // delEmpty the slots are kept, and the last row shows 30 across the gap.
    if (records.isEmpty()) {
        if (j > 0 && !delEmpty) {
            for (Slot& slot : previous)
                slot.set = false;
            rowsText += blankValuePlaceholders(row);
        }
        return;
    }
    double rowConsumption[kSlots] = {};
    if (j > 0) {
        fillValues(&row, device, records);
        addValueSums(&row, device, records);
    }
    // Runs for the baseline date too, because it stores the readings that the next date is
    // compared with.
    fillConsumption(&row, device, j, records, rowConsumption);
    // A slot with a variable but no consumption prints a formatted zero; a slot without a variable
    // is blanked.
    for (int n = 0; n < kSlots; ++n) {
        const QJsonObject sum = variable(kSumCons, n);
        row = replaceAll(row, placeholder(kSumCons, n),
                         sum.isEmpty() ? QString()
                                       : formatNumber(rowConsumption[n], formatOf(sum, kDefaultNumberPattern)));
    }
    if (j > 0)
        rowsText += blankValuePlaceholders(row);
}

// When several records fit the same slot, the first one takes the placeholder and later ones find
// nothing left to replace. A reading that can't be parsed leaves the cell empty.
void ReportEngine::fillValues(QString* row, const Device& device, const QList<talvix::ValueRecord>& records) const
{
    for (const talvix::ValueRecord& record : records) {
        const int n = firstMatchingSlot(kVal, record);
        if (n < 0)
            continue;
        const QJsonObject value = variable(kVal, n);
        double number = 0;
        const QString shown = prepare(record, value, &number)
                                  ? formatNumber(number * device.transKoef, formatOf(value, kDefaultNumberPattern))
                                  : QString();
        *row = replaceAll(*row, placeholder(kVal, n), shown);
    }
}

// Computes two sums with different rules: the row sum goes by title and prefix over the postfixes
// from 1 up, while the report total needs a full match and an object type that the variable
// admits.
void ReportEngine::addValueSums(QString* row, const Device& device, const QList<talvix::ValueRecord>& records)
{
    double rowValues[kSlots] = {};
    for (const talvix::ValueRecord& record : records) {
        double number = 0;
        for (int n = 0; n < kSlots; ++n) {
            const QJsonObject sum = variable(kSumVal, n);
            // Postfix 0 is left out and the variable's own postfix is ignored. Readings of 30, 10
            // and 20 with postfixes 0, 1 and 2 add up to 30, from 10 and 20.
            if (!sum.isEmpty() && record.postfixNum >= 1 && integer(sum, "titleId") == record.titleId
                && integer(sum, "prefixNum") == record.prefixNum) {
                if (prepare(record, sum, &number))
                    rowValues[n] += number * device.transKoef;
                // A record counts in the first slot that fits and in no other, even if its value
                // could not be parsed.
                break;
            }
        }
        const int total = firstMatchingSlot(kAllSumVal, record, device.objType);
        if (total >= 0 && prepare(record, variable(kAllSumVal, total), &number))
            totals.values[total] += number * device.transKoef;
    }
    for (int n = 0; n < kSlots; ++n) {
        const QJsonObject sum = variable(kSumVal, n);
        *row = replaceAll(*row, placeholder(kSumVal, n),
                          sum.isEmpty() ? QString() : formatNumber(rowValues[n], formatOf(sum, kDefaultNumberPattern)));
    }
}

// Subtracts the previous date's reading from this one, slot by slot, and adds the difference to
// the row sum and the report total. Both sums are reached only through a %CONS_ slot, so a reading
// without one is missing from them too.
void ReportEngine::fillConsumption(QString* row, const Device& device, int j, const QList<talvix::ValueRecord>& records,
                                   double rowConsumption[])
{
    // Collected apart from the previous readings, which must stay unchanged while this date's
    // records are compared with them.
    Slot current[kSlots];
    for (const talvix::ValueRecord& record : records) {
        const int n = firstMatchingSlot(kCons, record);
        if (n < 0)
            continue;
        const QJsonObject cons = variable(kCons, n);
        const QString pattern = formatOf(cons, kDefaultNumberPattern);
        QString consumptionText;
        double number = 0;
        if (prepare(record, cons, &number)) {
            if (device.devType == kElectricityDevice)
                number *= device.transKoef;
            current[n].record = record;
            // The reading is stored as formatted text with a point, and the difference is taken
            // between such texts, so it agrees with the decimals shown. With "0,00", stored
            // "10.25" and "12.50" give a consumption of "2,25".
            current[n].record.val = formatNumber(number, pattern).replace(QLatin1Char(','), QLatin1Char('.'));
            current[n].set = true;
            bool nowRead = false;
            bool beforeRead = false;
            const double now = vexa::strToDouble(current[n].record.val, &nowRead);
            const double before = vexa::strToDouble(previous[n].record.val, &beforeRead);
            if (j > 0 && previous[n].set && nowRead && beforeRead) {
                const double consumption = now - before;
                consumptionText = formatNumber(consumption, pattern);
                const int sum = firstMatchingSlot(kSumCons, record);
                if (sum >= 0)
                    rowConsumption[sum] += consumption;
                const int total = firstMatchingSlot(kAllSumCons, record, device.objType);
                if (total >= 0)
                    totals.consumption[total] += consumption;
            }
        }
        // Also replaces with an empty text when there is no earlier reading or a value could not
        // be parsed.
        if (j > 0)
            *row = replaceAll(*row, placeholder(kCons, n), consumptionText);
    }
    // Takes over unset slots as well, so a slot with no reading on this date gives no consumption
    // on the next one.
    for (int n = 0; n < kSlots; ++n)
        previous[n] = current[n];
}

// Works on a copy of the bottom part and is correct only after the last row has been added. Every
// slot is replaced, with an empty text where the template has no variable.
QString ReportEngine::totalsInBottom() const
{
    QString result = bottom;
    for (int n = 0; n < kSlots; ++n) {
        const QJsonObject values = variable(kAllSumVal, n);
        result = replaceAll(result, placeholder(kAllSumVal, n),
                            values.isEmpty() ? QString()
                                             : formatNumber(totals.values[n], formatOf(values, kDefaultNumberPattern)));
        const QJsonObject consumption = variable(kAllSumCons, n);
        result = replaceAll(result, placeholder(kAllSumCons, n),
                            consumption.isEmpty()
                                ? QString()
                                : formatNumber(totals.consumption[n], formatOf(consumption, kDefaultNumberPattern)));
    }
    return result;
}

// An unknown prefix or a slot out of range gives an empty object, which callers treat as "no
// variable".
QJsonObject ReportEngine::variable(const QString& prefix, int n) const
{
    // Looked up for every value of every row: the slots' variables are found once.
    return slotVariables.value(prefix).value(n);
}

// The lowest matching slot wins. The default objType of -1 switches the object filter off; the
// report totals pass a real type.
int ReportEngine::firstMatchingSlot(const QString& prefix, const talvix::ValueRecord& record, int objType) const
{
    for (int n = 0; n < kSlots; ++n) {
        // Without the test for empty, a missing variable would match a record whose three numbers
        // are all 0.
        const QJsonObject candidate = variable(prefix, n);
        if (candidate.isEmpty() || !matches(candidate, record))
            continue;
        if (objType >= 0 && !objectFilterAdmits(integer(candidate, "obj"), objType))
            continue;
        return n;
    }
    return -1;
}

// Converts a copy to the variable's unit, because the same record is used again for other slots
// that may ask for a different unit. The number may be used only when the result is true.
bool ReportEngine::prepare(const talvix::ValueRecord& record, const QJsonObject& variable, double* number)
{
    talvix::ValueRecord copy = record;
    talvix::convertEnergyUnit(quint16(integer(variable, "edId")), copy);
    bool read = false;
    *number = vexa::strToDouble(copy.val, &read);
    return read;
}

// The fallback applies only when the format is missing or is not a string.
QString ReportEngine::formatOf(const QJsonObject& variable, const QString& fallback)
{
    const QJsonValue format = variable.value(QLatin1String("format"));
    return format.isString() ? format.toString() : fallback;
}

QString ReportEngine::blankValuePlaceholders(const QString& row)
{
    // One pass over the row instead of one per placeholder.
    QString blanked;
    blanked.reserve(row.size());
    int copied = 0;
    // A percent sign that starts no slot placeholder, as in "width=98%", is stepped over and stays
    // in the text. For "a%VAL_0%b" the match is at 1 with length 7, so "a" is copied, the search
    // goes on at 8 and the tail "b" follows.
    for (int at = row.indexOf(QLatin1Char('%')); at >= 0; at = row.indexOf(QLatin1Char('%'), at)) {
        const int length = slotPlaceholderAt(row, at);
        if (length == 0) {
            ++at;
            continue;
        }
        blanked += QStringView(row).mid(copied, at - copied);
        at += length;
        copied = at;
    }
    blanked += QStringView(row).mid(copied);
    return blanked;
}

} // namespace plug_reportview
