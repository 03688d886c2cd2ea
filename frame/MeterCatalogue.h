#pragma once

#include <QJsonArray>
#include <QString>

class QComboBox;

namespace base_transport {
class Interface;
}

namespace talvix {

// Which models a device type may take: on the batch page of the meter editor a composite
// device (26) takes the models of resource 7; a pulse counter's channels never do.
enum class ModelFilter { None, Batch, Channel };

// The catalogues that the meter editors choose from: the models grouped by manufacturer
// (from "Get_ModelTable", manufacturers in the order of their first row, except that the
// "unknown" ones go to the front) and the objects of one address (from "Get_ObjectTable").
// The fillers clear a box, add an item per entry with its id as data and select the
// requested id, or the first item.
class MeterCatalogue
{
public:
    // False with lastError at a failed request or the first malformed row; the rows before
    // it stay.
    bool loadModels(base_transport::Interface* transport);
    // Empties the objects; without an address (0) nothing is asked.
    bool loadObjects(base_transport::Interface* transport, qint64 addressId, qint64 companyId);

    // Each manufacturer {manufId, manufName, models: [{modelId, modelName[, resCode]
    // [, loraDataFormat]}]}.
    const QJsonArray& models() const { return m_models; }
    // Each object {objectId, objectName}.
    const QJsonArray& objects() const { return m_objects; }

    void fillObjectCombo(QComboBox* box, qint64 objectId) const;
    void fillManufCombo(QComboBox* box, int manufId) const;
    // The models of the manufacturer that suit the device type; LoRa models never.
    void fillModelCombo(QComboBox* box, int manufId, quint8 devType, ModelFilter filter, int modelId) const;
    // Whether a model of the resource code suits the device type.
    static bool fitsDeviceType(int resCode, quint8 devType, ModelFilter filter);

    QString lastError() const { return m_lastError; }

private:
    bool fail(const QString& error);

    QJsonArray m_models;
    QJsonArray m_objects;
    QString m_lastError;
};

// A wireless M-Bus device type as the type boxes show it: "0x07 - <name>".
QString devTypeText(quint8 devType);
// The wireless M-Bus device types with a name, as devTypeText shows them, selecting devType.
void fillDevTypeCombo(QComboBox* box, int devType);
// The measured-value titles and the units a pulse channel of the device type may count.
void fillChannelTitleCombo(QComboBox* box, quint8 devType, int titleId);
void fillChannelUnitCombo(QComboBox* box, quint8 devType, int unitId);

} // namespace talvix
