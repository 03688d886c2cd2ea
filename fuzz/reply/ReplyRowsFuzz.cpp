// Any table reply's "data" through the typed row reader and every fill that stands on it:
// the address readings table, the device card, the meter editors' catalogues and the three
// device lists. Besides not crashing: a reader that refuses says why, a refusal is never
// taken back, and a whole number read is the number the reply holds, within its range.
// Input: one selector byte (its low four bits the reader, the high four its options), then
// the JSON of "data".
#include "ReplyTransport.h"

#include "frame/DeviceInfo.h"
#include "frame/MeterCatalogue.h"
#include "frame/ReadingsFill.h"
#include "modules/plug_lorameters/LoraRows.h"
#include "modules/plug_meters/MeterRows.h"
#include "modules/plug_staging/StagingRows.h"
#include "reply/JsonNumbers.h"
#include "reply/ReplyRows.h"
#include "reply/UserDataReply.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QTableWidget>

#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The fields the modules read, so typed reads meet the values the fuzzer puts there.
const char* const kFields[] = {"id",  "resCode", "abonentId", "objectId", "info", "devStatus", "objType",
                               "obj", "name",    "values",    "devices",  "data", "modelName", "manufId"};

void checkNumbers(const QJsonValue& value)
{
    qint64 number = 0;
    if (talvix::readWholeNumber(value, &number))
        check(value.isDouble() && double(number) == value.toDouble());
    qint64 ranged = 0;
    if (talvix::readNumberInRange(value, -5, 300, &ranged))
        check(ranged >= -5 && ranged <= 300 && talvix::readWholeNumber(value, &number) && number == ranged);
    quint8 narrow = 0;
    if (talvix::readNumberAs(value, &narrow))
        check(double(narrow) == value.toDouble());
    qint64 identifier = 0;
    if (talvix::readIdentifier(value, &identifier) && value.isDouble())
        check(double(identifier) == value.toDouble());
}

void readRows(const QJsonArray& data)
{
    talvix::ReplyRows rows(data);
    for (int index = 0; index < rows.size(); ++index) {
        const talvix::ReplyRow row = rows.at(index);
        check(row.index() == index);
        for (const char* name : kFields) {
            const QLatin1String field(name);
            const bool before = rows.ok();
            row.id(field);
            row.integer(field, 0, 255);
            row.optionalInteger(field, -1, std::numeric_limits<qint64>::max(), -1);
            row.number(field);
            row.text(field);
            row.reference(field);
            row.array(field);
            row.object(field);
            row.has(field);
            checkNumbers(row.value(field));
            // One error per reply: once refused, always refused, and every row says so.
            check(!before ? !rows.ok() : true);
            check(row.ok() == rows.ok() && rows.ok() == rows.errorText().isEmpty());
        }
    }
    if (!data.isEmpty()) {
        UserInfo user;
        CompanyInfo company;
        const talvix::UserDataProblem problem =
            talvix::readUserData(data.first().toObject(), talvix::UserDataRules(), &user, &company);
        check(problem.ok() == problem.field.isEmpty());
    }
}

void fillReadings(const QJsonArray& data, int selector)
{
    QTableWidget table;
    talvix::ReadingsFill::Options options;
    options.wholePeriod = selector & 0x10;
    options.mainValuesOnly = selector & 0x20;
    options.sumMode = selector & 0x40;
    options.markMissing = selector & 0x80;
    const QStringList labels =
        talvix::periodLabels(talvix::PeriodKind((selector >> 4) % 5), QDate(2024, 2, 1), QDate(2024, 3, 3));
    talvix::ReadingsFill fill(&table, labels, options);
    fill.fill(data);
    check(fill.deviceCount() >= 0 && fill.deviceCount() <= table.rowCount());
}

void loadDeviceInfo(const QJsonArray& data)
{
    ReplyTransport transport(data);
    talvix::DeviceInfo info;
    const bool loaded = info.load(&transport, 1);
    check(loaded == info.lastError().isEmpty());
    check(loaded || (info.card().isEmpty() && info.title().isEmpty()));
}

void loadCatalogue(const QJsonArray& data, int selector)
{
    ReplyTransport transport(data);
    talvix::MeterCatalogue catalogue;
    check(catalogue.loadModels(&transport) || !catalogue.lastError().isEmpty());
    check(catalogue.loadObjects(&transport, 1, 1) || !catalogue.lastError().isEmpty());
    QComboBox box;
    catalogue.fillObjectCombo(&box, 1);
    for (const QJsonValue& manufacturer : catalogue.models()) {
        const int manufId = manufacturer.toObject().value(QLatin1String("manufId")).toInt();
        catalogue.fillManufCombo(&box, manufId);
        catalogue.fillModelCombo(&box, manufId, quint8(selector >> 4), talvix::ModelFilter((selector >> 4) % 3), -1);
    }
}

template <typename Rows> void fillList(Rows& rows, const QJsonArray& data)
{
    rows.setupColumns();
    QString error;
    check(rows.fill(data, &error) == error.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int selector = data[0];
    QJsonDocument document;
    {
        // Qt 5.15's JSON parser leaks on some malformed objects (a key given twice with
        // containers); those are not ours, so only the parse is left out of leak checks.
        __lsan::ScopedDisabler parserLeaks;
        document = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data + 1), int(size - 1)));
    }
    const QJsonArray rows = document.isObject() ? QJsonArray{document.object()} : document.array();
    switch ((selector & 0x0F) % 7) {
    case 0:
        readRows(rows);
        break;
    case 1:
        fillReadings(rows, selector);
        break;
    case 2:
        loadDeviceInfo(rows);
        break;
    case 3:
        loadCatalogue(rows, selector);
        break;
    case 4: {
        QTableWidget table;
        plug_meters::MeterRows meters(&table, selector & 0x10, selector & 0x20);
        fillList(meters, rows);
        break;
    }
    case 5: {
        QTableWidget table;
        plug_lorameters::LoraRows lora(&table, selector & 0x10);
        fillList(lora, rows);
        break;
    }
    case 6: {
        QTableWidget table;
        plug_staging::StagingRows staging(&table);
        fillList(staging, rows);
        break;
    }
    }
    return 0;
}
