#pragma once

#include "iface/CompanyInfo.h"
#include "iface/UserInfo.h"

#include <QString>

class QComboBox;

namespace base_transport {
class Interface;
}

// Fillers of the forms' choice boxes. Each clears the box, adds an "all" item first when
// asked (its data a null QVariant), then its items (text shown, value in the user role),
// and makes the first item current. Fillers that can fail write the reason into error and
// return false; items added before a failure stay. None shows a message itself.
namespace talvix {

// Role of an address item's "data" object.
constexpr int AddressDataRole = Qt::UserRole + 1;

// From the server ("client.cgi"). Server identifiers are 64-bit item values.
bool fillManufacturerCombo(base_transport::Interface* transport, QComboBox* combo, QString* error, bool addAll);
// Nothing is asked for a manufacturer below 1: the box stays empty, true.
bool fillModelCombo(base_transport::Interface* transport, QComboBox* combo, QString* error, qint64 manufacturerId);
// Account types 129 to 131: the user's own organisation only; up to 128: "Нет" (0) and
// the server's organisations; 132 and above: nothing.
bool fillCompanyCombo(const UserInfo& user, const CompanyInfo& company, base_transport::Interface* transport,
                      QComboBox* combo, QString* error);
// The organisation is sent only for account types up to 128.
bool fillAddressCombo(const UserInfo& user, base_transport::Interface* transport, qint64 companyId, QComboBox* combo,
                      QString* error, bool addAll);

// From the metering dictionaries.
bool fillDeviceStatusCombo(QComboBox* combo, QString* error, bool addAll);
bool fillDeviceTypeCombo(QComboBox* combo, QString* error, bool addAll);
bool fillDataFormatCombo(QComboBox* combo, QString* error);
bool fillLoraDataFormatCombo(QComboBox* combo, QString* error);
bool fillResourceCombo(QComboBox* combo, QString* error, bool addAll);
bool fillObjectKindCombo(QComboBox* combo, QString* error, bool addAll);
bool fillObjectTypeSelectCombo(QComboBox* combo, QString* error, bool withType2);
bool fillObjectTypeFilterCombo(QComboBox* combo);
void fillHeatUnitCombo(QComboBox* combo);
void fillVolumeUnitCombo(QComboBox* combo);
bool fillValueTitleCombo(QComboBox* combo, int resourceCode);
void fillUnitComboByTitle(QComboBox* combo, int valueTitleId);

} // namespace talvix
