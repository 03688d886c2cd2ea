/*
 * Asks the server for the model and object tables, keeps them as JSON arrays and turns them, like
 * the fixed dictionaries of device types, titles and units, into combo box items. The loaders
 * check and reshape the rows; the class's fillers only read what the last load left, so before a
 * load their boxes stay empty. Each filler chooses which entries to offer and which one matches,
 * and fillBox does the selecting. A loader reports failure by returning false through fail.
 */
#include "frame/MeterCatalogue.h"

#include "iface/BaseTransportInterface.h"
#include "metering/Dictionaries.h"
#include "metering/MainValues.h"
#include "reply/JsonNumbers.h"
#include "reply/JsonText.h"
#include "util/Conversions.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QJsonObject>
#include <QVariant>

#include <functional>

namespace talvix {

namespace {

const char kContext[] = "QObject";
const char kScript[] = "client.cgi";
const int kMaxDeviceType = 254;
// The largest id a quint16 holds, the type in which the dictionary functions take their ids.
const int kMaxDictionaryId = 65535;

const QLatin1String kManufId("manufId");
const QLatin1String kManufName("manufName");
const QLatin1String kModels("models");
const QLatin1String kModelId("modelId");
const QLatin1String kModelName("modelName");
const QLatin1String kResCode("resCode");
const QLatin1String kLoraDataFormat("loraDataFormat");
// These two name only the stored fields: the server's rows call them "id" and "obj".
const QLatin1String kObjectId("objectId");
const QLatin1String kObjectName("objectName");

QString badField(const char* field)
{
    return QCoreApplication::translate(kContext, "Неправильный формат поля %1.").arg(QLatin1String(field));
}

// Manufacturers whose name says "unknown" lead the list, so a new meter starts on them.
bool isUnknownManufacturer(const QString& name)
{
    // Lower case first, so capitals don't matter. The nine-letter prefix covers the different
    // endings ("Неизвестный", "неизвестно"), while the other two must be the whole name: "Нет"
    // matches, "Нетто" does not.
    const QString lower = name.toLower();
    return lower == QStringLiteral("не указан") || lower.left(9) == QStringLiteral("неизвестн")
           || lower == QStringLiteral("нет");
}

// A value that is unreadable or outside the int range gives the fallback. For required ids the
// callers pass -1, so one test for a negative number catches missing, malformed and negative ids
// alike.
int integer(const QJsonValue& value, int fallback)
{
    qint64 number = 0;
    return readNumberInRange(value, INT_MIN, INT_MAX, &number) ? int(number) : fallback;
}

// Clears the box, adds the items and selects the one whose data matched (or the first).
void fillBox(QComboBox* box,
             const std::function<void(const std::function<void(const QString&, const QVariant&, bool)>&)>& each)
{
    box->clear();
    int selected = -1;
    each([box, &selected](const QString& text, const QVariant& data, bool match) {
        box->addItem(text, data);
        // The first match wins if several entries carry the requested id.
        if (match && selected < 0)
            selected = box->count() - 1;
    });
    // With items 5, 8, 9 a request for 8 selects index 1, and a request for 4, which is absent,
    // selects index 0. A caller can therefore end up with another id than it asked for. An empty
    // box keeps no selection.
    if (box->count() > 0)
        box->setCurrentIndex(selected < 0 ? 0 : selected);
}

} // namespace

bool MeterCatalogue::fail(const QString& error)
{
    // A later success does not clear the text, so it describes the latest call only when that call
    // returned false.
    m_lastError = error;
    return false;
}

bool MeterCatalogue::loadModels(base_transport::Interface* transport)
{
    // Emptied before the request, so a failed one leaves no models of an earlier load.
    m_models = QJsonArray();
    transport->setCommand(QStringLiteral("Get_ModelTable"), false);
    if (!transport->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
        return fail(transport->errorString());
    const QJsonArray rows = transport->replyData();
    for (const QJsonValue& value : rows) {
        if (!value.isObject())
            continue;
        const QJsonObject row = value.toObject();
        const int id = integer(row.value(QLatin1String("id")), -1);
        if (id < 0)
            return fail(badField("id"));
        const QString modelName = replyText(row.value(kModelName));
        if (modelName.isEmpty())
            return fail(badField("modelName"));
        const int manufId = integer(row.value(kManufId), -1);
        if (manufId < 0)
            return fail(badField("manufId"));
        const QString manufName = replyText(row.value(kManufName));
        if (manufName.isEmpty())
            return fail(badField("manufName"));

        // The resource code is stored only when the server sent one, because fillModelCombo takes
        // its absence as "suits every device type". One that can't be read becomes 0, which
        // fitsDeviceType matches to nothing.
        QJsonObject model{{kModelId, id}, {kModelName, modelName}};
        const QJsonValue resCode = row.value(kResCode);
        if (!resCode.isNull() && !resCode.isUndefined())
            model.insert(kResCode, integer(resCode, 0));
        // A missing "data" object reads as an empty one and so gives 0. The key is stored only for
        // a positive format, since its mere presence hides the model in fillModelCombo.
        const int loraFormat = integer(row.value(QLatin1String("data")).toObject().value(kLoraDataFormat), 0);
        if (loraFormat > 0)
            model.insert(kLoraDataFormat, loraFormat);

        // Looks for the manufacturer's group by id; an index equal to the size means that this row
        // is its first.
        int index = 0;
        while (index < m_models.size() && integer(m_models.at(index).toObject().value(kManufId), 0) != manufId)
            ++index;
        if (index == m_models.size()) {
            const QJsonObject manufacturer{{kManufId, manufId}, {kManufName, manufName}, {kModels, QJsonArray()}};
            // Inserting at 0 shifts the groups already there, so a group is searched for by id on
            // each row and its position is never remembered. Rows of A, B and "Неизвестный" end up
            // as "Неизвестный", A, B.
            index = isUnknownManufacturer(manufName) ? 0 : m_models.size();
            m_models.insert(index, manufacturer);
        }
        // QJsonArray and QJsonObject hand out copies, so the enlarged model list has to be put
        // back into the manufacturer, and the manufacturer back into m_models, or the new model is
        // lost.
        QJsonObject manufacturer = m_models.at(index).toObject();
        QJsonArray models = manufacturer.value(kModels).toArray();
        models.append(model);
        manufacturer.insert(kModels, models);
        m_models.replace(index, manufacturer);
    }
    return true;
}

bool MeterCatalogue::loadObjects(base_transport::Interface* transport, qint64 addressId, qint64 companyId)
{
    m_objects = QJsonArray();
    // No address is a valid state, not an error: the list is simply empty.
    if (addressId == 0)
        return true;
    transport->setCommand(QStringLiteral("Get_ObjectTable"), false);
    transport->addParamInt64(QStringLiteral("AddressId"), addressId);
    transport->addParamInt64(QStringLiteral("CompanyId"), companyId);
    if (!transport->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
        return fail(transport->errorString());
    const QJsonArray rows = transport->replyData();
    for (const QJsonValue& value : rows) {
        if (!value.isObject())
            continue;
        const QJsonObject row = value.toObject();
        qint64 id = 0;
        if (!readIdentifier(row.value(QLatin1String("id")), &id))
            return fail(badField("id"));
        const QString name = replyText(row.value(QLatin1String("obj")));
        if (name.isEmpty())
            return fail(badField("obj"));
        m_objects.append(QJsonObject{{kObjectId, QString::number(id)}, {kObjectName, name}});
    }
    return true;
}

void MeterCatalogue::fillObjectCombo(QComboBox* box, qint64 objectId) const
{
    // Object ids are kept as decimal texts: a JSON number would lose ids beyond 2^53.
    fillBox(box, [this, objectId](const auto& add) {
        for (const QJsonValue& value : m_objects) {
            const QJsonObject object = value.toObject();
            const qint64 id = object.value(kObjectId).toString().toLongLong();
            // The item data is a 64-bit integer, unlike the int ids of the other boxes.
            add(object.value(kObjectName).toString(), id, id == objectId);
        }
    });
}

void MeterCatalogue::fillManufCombo(QComboBox* box, int manufId) const
{
    fillBox(box, [this, manufId](const auto& add) {
        for (const QJsonValue& value : m_models) {
            const QJsonObject manufacturer = value.toObject();
            const int id = integer(manufacturer.value(kManufId), 0);
            add(manufacturer.value(kManufName).toString(), id, id == manufId);
        }
    });
}

void MeterCatalogue::fillModelCombo(QComboBox* box, int manufId, quint8 devType, ModelFilter filter, int modelId) const
{
    fillBox(box, [&](const auto& add) {
        for (const QJsonValue& value : m_models) {
            const QJsonObject manufacturer = value.toObject();
            if (integer(manufacturer.value(kManufId), 0) != manufId)
                continue;
            for (const QJsonValue& entry : manufacturer.value(kModels).toArray()) {
                const QJsonObject model = entry.toObject();
                // Skipped whatever the filter, even with ModelFilter::None.
                if (model.contains(kLoraDataFormat))
                    continue;
                // A model is dropped only when a filter is on, it has a resource code and that
                // code does not suit the type.
                if (filter != ModelFilter::None && model.contains(kResCode)
                    && !fitsDeviceType(integer(model.value(kResCode), 0), devType, filter))
                    continue;
                const int id = integer(model.value(kModelId), 0);
                add(model.value(kModelName).toString(), id, id == modelId);
            }
            // Each manufacturer has one group only, so nothing further can match.
            return;
        }
    });
}

// Code 7 is the only one that depends on the filter: with device type 26 it fits for Batch but not
// for Channel. A code not listed fits no type.
bool MeterCatalogue::fitsDeviceType(int resCode, quint8 devType, ModelFilter filter)
{
    switch (resCode) {
    case 2:
    case 3:
        return devType == 6 || devType == 7 || devType == 21 || devType == 22;
    case 4:
        return devType == 2;
    case 5:
        return devType == 3;
    case 6:
        return devType == 4 || devType == 12;
    case 7:
        return filter == ModelFilter::Batch && devType == 26;
    default:
        return false;
    }
}

QString devTypeText(quint8 devType)
{
    return vexa::intToHex(devType, 2, true) + QLatin1String(" - ") + mbusDeviceTypeName(devType);
}

void fillDevTypeCombo(QComboBox* box, int devType)
{
    const QString unknown = QCoreApplication::translate(kContext, "Неизвестно");
    fillBox(box, [&](const auto& add) {
        for (int code = 0; code <= kMaxDeviceType; ++code) {
            // Codes without a name are recognised by their text, so this relies on
            // mbusDeviceTypeName giving the same translation of the word.
            if (mbusDeviceTypeName(quint8(code)) != unknown)
                add(devTypeText(quint8(code)), code, code == devType);
        }
    });
}

namespace {

// Ids 1, 2, ... of a dictionary up to its first empty name, those that fit the device type.
void fillDictionary(QComboBox* box, int selectedId, const std::function<QString(quint16)>& name,
                    const std::function<bool(quint16)>& fits)
{
    fillBox(box, [&](const auto& add) {
        // The counter is an int because a quint16 would wrap from 65535 to 0 and the loop would
        // never end.
        for (int id = 1; id <= kMaxDictionaryId; ++id) {
            const QString text = name(quint16(id));
            // Ends the whole fill: names after a gap in the ids are not reached.
            if (text.isEmpty())
                return;
            if (fits(quint16(id)))
                add(text, id, id == selectedId);
        }
    });
}

} // namespace

void fillChannelTitleCombo(QComboBox* box, quint8 devType, int titleId)
{
    fillDictionary(box, titleId, valueTitleName,
                   [devType](quint16 id) { return isMainEnergyValue(devType, id) || isMainVolumeValue(devType, id); });
}

// A device type outside these groups gets an empty box, after the whole dictionary has been
// walked.
void fillChannelUnitCombo(QComboBox* box, quint8 devType, int unitId)
{
    fillDictionary(box, unitId, unitName, [devType](quint16 id) {
        if (devType == 2)
            return isElectricEnergyUnit(id);
        if (devType == 4 || devType == 12)
            return isHeatUnit(id);
        if (devType == 3 || devType == 6 || devType == 7 || devType == 21 || devType == 22)
            return isVolumeUnit(id);
        return false;
    });
}

} // namespace talvix
