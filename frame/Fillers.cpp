/*
 * Fills choice boxes from two sources: tables asked of the server through the transport, and codes
 * named by the metering dictionaries. A server filler begins a command, adds its parameters and
 * hands over to addServerRows, which sends the request and turns reply rows into items. The
 * dictionary fillers walk a fixed code list or count upward while names last. Clearing and adding
 * can fire the box's change signals, so a form with handlers on the box must hold them off while
 * it is filled.
 */
#include "frame/Fillers.h"

#include "reply/AccountTypes.h"
#include "reply/JsonNumbers.h"
#include "reply/JsonText.h"

#include "iface/BaseTransportInterface.h"

#include "metering/Dictionaries.h"
#include "util/Conversions.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>

#include <initializer_list>

namespace talvix {

namespace {

const char kScript[] = "client.cgi";
const char kIdField[] = "id";
const char kNameField[] = "name";
const char kModelNameField[] = "modelName";
const char kDataField[] = "data";
const char kHexPrefix[] = "0x";
// The highest code tried still fits quint16, so the casts in the name functions lose nothing and
// the counting loops end even if every code had a name.
const int kMaxListedCode = 65534;
// Stays within quint8, the type that the device type dictionary is asked with.
const int kMaxDeviceType = 254;
const int kCompanyIdDigits = 16;
const quint16 kLastSystemAccount = 128;

// The item data of "all" entries.
const QVariant kAllValue;

// The error pointer may be null: fillers without an error parameter pass nullptr through
// startFilling.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Clears the box and the error text; adds the "all" item when asked.
void startFilling(QComboBox* combo, QString* error, bool addAll, const QString& allText)
{
    combo->clear();
    setError(error, QString());
    if (addAll)
        combo->addItem(allText, kAllValue);
}

void selectFirst(QComboBox* combo)
{
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
}

// Selects the first item; a list that stayed empty is a failure with the given text.
bool finishList(QComboBox* combo, QString* error, const QString& emptyText)
{
    // The "all" entry counts as an item, so emptyText can be reported only for a list filled
    // without one.
    selectFirst(combo);
    if (combo->count() > 0)
        return true;
    setError(error, emptyText);
    return false;
}

// The order of the codes is the order shown, and the first becomes current when nothing precedes
// it. Names are not checked and duplicates are not removed, so each list must hold distinct codes
// that the dictionary knows.
template <typename NameOf> void addCodes(QComboBox* combo, std::initializer_list<int> codes, NameOf nameOf)
{
    for (int code : codes)
        combo->addItem(nameOf(code), code);
}

// This and the next four functions give the dictionaries, whose parameter types differ, one int
// signature that addCodes and addWhileNamed can take.
QString resourceText(int code)
{
    return resourceName(quint16(code));
}

QString objectTypeText(int code)
{
    return objectTypeName(quint16(code));
}

QString dataFormatText(int code)
{
    return dataFormatName(unsigned(code));
}

QString unitText(int code)
{
    return unitName(quint16(code));
}

QString valueTitleText(int code)
{
    return valueTitleName(quint16(code));
}

// Adds the codes from `first` upward while the dictionary has a text for them.
template <typename NameOf> void addWhileNamed(QComboBox* combo, int first, NameOf nameOf)
{
    // The first code without a text ends the list. With names for 1, 2 and 3 but none for 4, three
    // items are added, even if 5 has a name.
    for (int code = first; code <= kMaxListedCode; ++code) {
        const QString text = nameOf(code);
        if (text.isEmpty())
            return;
        combo->addItem(text, code);
    }
}

// A reply row's identifier; -1 when it is missing or not a whole number.
qint64 rowId(const QJsonObject& row)
{
    // Real identifiers must be 0 or more, since addServerRows takes any negative result as a bad
    // id field.
    return wholeNumber(row.value(QLatin1String(kIdField)), -1);
}

// What differs between the server lists: the field shown as text, the error when that field yields
// no text, and whether the row's "data" object is kept with the item.
struct ServerList
{
    const char* textField;
    QString badTextError;
    bool withAddressData;
};

// Adds the rows of the request already begun on the transport; see fillAddressCombo.
bool addServerRows(base_transport::Interface* transport, QComboBox* combo, QString* error, const ServerList& list)
{
    // The command and its parameters must already be on the transport; this call only sends them.
    if (!transport->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript))) {
        setError(error, transport->errorString());
        return false;
    }
    const QJsonArray rows = transport->replyData();
    // Elements that are no objects are skipped, but an object with a bad id or an empty text ends
    // the filling. For [7, {"id":3,"name":"A"}, {"id":-2}] the 7 is passed over, A is added, and
    // the last row makes the call fail.
    for (const QJsonValue& value : rows) {
        if (!value.isObject())
            continue;
        const QJsonObject row = value.toObject();
        const qint64 id = rowId(row);
        if (id < 0) {
            setError(error, QObject::tr("Неправильный формат поля id."));
            return false;
        }
        const QString text = replyText(row.value(QLatin1String(list.textField)));
        if (text.isEmpty()) {
            setError(error, list.badTextError);
            return false;
        }
        combo->addItem(text, id);
        // addItem appends, so count() - 1 is the row just added whether or not an "all" entry
        // stands first. A row without a "data" object gets an empty one.
        if (list.withAddressData)
            combo->setItemData(combo->count() - 1, row.value(QLatin1String(kDataField)).toObject(), AddressDataRole);
    }
    // A reply without rows is a success and leaves just the entries the caller added before.
    return true;
}

// True means that the transport is missing and the error is already written, hence the negation
// where callers compute ok.
bool transportMissing(base_transport::Interface* transport, QString* error)
{
    if (transport)
        return false;
    setError(error, QObject::tr("Не найден модуль ядра <base_transport>."));
    return true;
}

QString badNameError()
{
    return QObject::tr("Неправильный формат поля name.");
}

} // namespace

bool fillManufacturerCombo(base_transport::Interface* transport, QComboBox* combo, QString* error, bool addAll)
{
    startFilling(combo, error, addAll, QObject::tr("Все производители"));
    // Failure does not return early, so the "all" entry added above is still made current at the
    // end.
    bool ok = !transportMissing(transport, error);
    if (ok) {
        transport->setCommand(QStringLiteral("Get_ManufTable"), false);
        ok = addServerRows(transport, combo, error, {kNameField, badNameError(), false});
    }
    selectFirst(combo);
    return ok;
}

bool fillModelCombo(base_transport::Interface* transport, QComboBox* combo, QString* error, qint64 manufacturerId)
{
    startFilling(combo, error, false, QString());
    // The "all" entry of the manufacturer box has null data, which converts to 0 and so ends here,
    // before the transport is needed.
    if (manufacturerId < 1)
        return true;
    if (transportMissing(transport, error))
        return false;
    transport->setCommand(QStringLiteral("Get_ModelTable"), false);
    transport->addParamInt64(QStringLiteral("ManufId"), manufacturerId);
    const bool ok = addServerRows(transport, combo, error,
                                  {kModelNameField, QObject::tr("Неправильный формат поля modelName."), false});
    selectFirst(combo);
    return ok;
}

bool fillCompanyCombo(const UserInfo& user, const CompanyInfo& company, base_transport::Interface* transport,
                      QComboBox* combo, QString* error)
{
    startFilling(combo, error, false, QString());
    // The single item comes from the company data at hand, so this branch works without a
    // transport.
    if (isOrganisationAccount(user.userType)) {
        combo->addItem(company.companyName, company.companyId);
        selectFirst(combo);
        return true;
    }
    // True with an empty box: the caller has to notice that there is no current data, as
    // FormFrame::bindOrganisationFilters does.
    if (user.userType > kLastSystemAccount)
        return true;
    // Added before the request, so this choice remains when the server list fails. Its 0 is a real
    // value, unlike the null data of an empty box.
    combo->addItem(QObject::tr("Нет"), qint64(0));
    bool ok = !transportMissing(transport, error);
    if (ok) {
        transport->setCommand(QStringLiteral("Get_CompanyList"), false);
        ok = addServerRows(transport, combo, error, {kNameField, badNameError(), false});
    }
    selectFirst(combo);
    return ok;
}

bool fillAddressCombo(const UserInfo& user, base_transport::Interface* transport, qint64 companyId, QComboBox* combo,
                      QString* error, bool addAll)
{
    startFilling(combo, error, addAll, QObject::tr("Все адреса"));
    bool ok = !transportMissing(transport, error);
    if (ok) {
        transport->setCommand(QStringLiteral("Get_AddressTable"), false);
        if (user.userType <= kLastSystemAccount)
            transport->addParamString(QStringLiteral("CompanyId"), vexa::intToHex(companyId, kCompanyIdDigits, true));
        ok = addServerRows(transport, combo, error, {kNameField, badNameError(), true});
    }
    selectFirst(combo);
    return ok;
}

bool fillDeviceStatusCombo(QComboBox* combo, QString* error, bool addAll)
{
    startFilling(combo, error, addAll, QObject::tr("Все устройства"));
    // Codes are expected to run without gaps from 0: the first unknown one ends the list, and
    // later codes are not tried.
    for (int code = 0; code <= kMaxListedCode; ++code) {
        const QString text = deviceStateName(quint16(code));
        // A code the dictionary does not know reads as its own hexadecimal form.
        if (text.startsWith(vexa::intToHex(quint16(code), 4, true)))
            break;
        combo->addItem(text, code);
    }
    return finishList(combo, error, QObject::tr("Не удалось прочитать статусы устройств."));
}

bool fillDeviceTypeCombo(QComboBox* combo, QString* error, bool addAll)
{
    startFilling(combo, error, addAll, QObject::tr("Все типы устройств"));
    const QString unknown = QObject::tr("Неизвестно");
    for (int code = 0; code <= kMaxDeviceType; ++code) {
        // Unlike the statuses, unknown codes here are skipped and the loop goes on to the end, so
        // gaps do no harm. The comparison needs the dictionary's text for an unknown type to equal
        // the translated word exactly.
        const QString text = mbusDeviceTypeName(quint8(code));
        if (text != unknown)
            combo->addItem(text, code);
    }
    return finishList(combo, error, QObject::tr("Не удалось прочитать типы устройств."));
}

bool fillDataFormatCombo(QComboBox* combo, QString* error)
{
    startFilling(combo, error, false, QString());
    addCodes(combo, {4, 5, 7, 3, 6, 8, 1, 2, 9}, dataFormatText);
    selectFirst(combo);
    return true;
}

bool fillLoraDataFormatCombo(QComboBox* combo, QString* error)
{
    startFilling(combo, error, false, QString());
    // The same list as in fillDataFormatCombo, with code 100 placed before 9.
    addCodes(combo, {4, 5, 7, 3, 6, 8, 1, 2, 100, 9}, dataFormatText);
    selectFirst(combo);
    return true;
}

bool fillResourceCombo(QComboBox* combo, QString* error, bool addAll)
{
    startFilling(combo, error, addAll, QObject::tr("Все типы ресурсов"));
    addCodes(combo, {0, 2, 3, 4, 5, 6, 7}, resourceText);
    selectFirst(combo);
    return true;
}

bool fillObjectKindCombo(QComboBox* combo, QString* error, bool addAll)
{
    startFilling(combo, error, addAll, QObject::tr("Все"));
    addCodes(combo, {3, 4, 5}, objectTypeText);
    return finishList(combo, error, QObject::tr("Не удалось прочитать типы объектов."));
}

bool fillObjectTypeSelectCombo(QComboBox* combo, QString* error, bool withType2)
{
    startFilling(combo, error, false, QString());
    for (int code = 0; code <= kMaxListedCode; ++code) {
        const QString text = objectTypeText(code);
        // Lower case lets a name written with "0X" end the list as well.
        if (text.toLower().startsWith(QLatin1String(kHexPrefix)))
            break;
        // Leaving out code 2 must not end the loop, since the codes after it are still wanted.
        if (code != 2 || withType2)
            combo->addItem(text, code);
    }
    return finishList(combo, error, QObject::tr("Не удалось прочитать типы объектов."));
}

bool fillObjectTypeFilterCombo(QComboBox* combo)
{
    // "Все" here is the filter's fixed text, not a translation key.
    startFilling(combo, nullptr, true, QStringLiteral("Все"));
    addCodes(combo, {3, 5, 4, 8, 6, 1, 7}, objectTypeText);
    selectFirst(combo);
    return true;
}

void fillHeatUnitCombo(QComboBox* combo)
{
    startFilling(combo, nullptr, false, QString());
    // The same twelve units as the first group of fillUnitComboByTitle, but led by 5 instead of 1,
    // so a different unit is preselected.
    addCodes(combo, {5, 6, 35, 36, 7, 8, 23, 9, 1, 2, 34, 42}, unitText);
    selectFirst(combo);
}

void fillVolumeUnitCombo(QComboBox* combo)
{
    startFilling(combo, nullptr, false, QString());
    // Code 11 leads here, while fillUnitComboByTitle puts 10 first; the order decides which unit
    // is preselected.
    addCodes(combo, {11, 10}, unitText);
    selectFirst(combo);
}

bool fillValueTitleCombo(QComboBox* combo, int resourceCode)
{
    startFilling(combo, nullptr, false, QString());
    // Shared by resources 2, 3 and 6. The named list keeps its values alive until the function
    // returns, so it can be passed on more than once.
    const std::initializer_list<int> water = {5, 14, 17, 34, 44};
    switch (resourceCode) {
    case 2:
        addCodes(combo, water, valueTitleText);
        break;
    case 3:
        addCodes(combo, water, valueTitleText);
        addCodes(combo, {6, 10, 11, 12, 13, 28, 29, 32, 30, 31, 33, 35, 36, 39, 42, 46, 51, 52, 53, 54, 62},
                 valueTitleText);
        break;
    case 4:
        addCodes(combo, {1, 9, 43, 2, 3, 40, 41}, valueTitleText);
        break;
    case 5:
        addCodes(combo, {5, 45}, valueTitleText);
        break;
    case 6:
        // Three calls build one list, so the groups must not overlap or a title would appear
        // twice. Title 1 comes first and is preselected.
        addCodes(combo, {1, 9, 43}, valueTitleText);
        addCodes(combo, water, valueTitleText);
        addCodes(combo, {4, 6, 10, 11, 12, 13, 28, 29, 32, 30, 31, 33, 35, 36, 39, 42, 46, 51, 52, 53, 54, 62},
                 valueTitleText);
        break;
    case 7:
        addCodes(combo, {5, 14, 2, 17}, valueTitleText);
        break;
    default:
        // Without a resource (0 or below) all titles are listed from 1 up to the first gap. A
        // positive code with no case, such as 1 or 8, leaves the box empty, and the result is
        // still true.
        if (resourceCode <= 0)
            addWhileNamed(combo, 1, valueTitleText);
        break;
    }
    selectFirst(combo);
    return true;
}

void fillUnitComboByTitle(QComboBox* combo, int valueTitleId)
{
    startFilling(combo, nullptr, false, QString());
    // The cases are the title codes that fillValueTitleCombo stores as item data. A new title
    // there needs a place here too, or it falls to the default.
    switch (valueTitleId) {
    case 1:
    case 2:
    case 4:
    case 41:
    case 42:
        addCodes(combo, {1, 2, 34, 42, 5, 6, 35, 36, 7, 8, 23, 9}, unitText);
        break;
    case 3:
    case 40:
        addCodes(combo, {3, 4}, unitText);
        break;
    case 5:
    case 28:
    case 39:
    case 44:
    case 45:
        addCodes(combo, {10, 11}, unitText);
        break;
    case 6:
    case 33:
    case 46:
    case 53:
    case 54:
        addCodes(combo, {12, 13, 14}, unitText);
        break;
    case 9:
    case 29:
        addCodes(combo, {21, 37, 38, 39, 22, 46, 47, 48}, unitText);
        break;
    case 10:
    case 32:
        // Cubic metres per second, minute and hour, each once.
        addCodes(combo, {27, 26, 25}, unitText);
        break;
    case 11:
        addCodes(combo, {28}, unitText);
        break;
    case 12:
    case 17:
    case 30:
    case 31:
    case 34:
    case 35:
    case 36:
        addCodes(combo, {29, 30, 31}, unitText);
        break;
    case 14:
    case 51:
    case 52:
        addCodes(combo, {33, 49, 50, 51, 52, 53}, unitText);
        break;
    case 15:
    case 16:
    case 37:
    case 38:
        addCodes(combo, {15, 16, 17, 18, 19, 20}, unitText);
        break;
    default:
        // Titles without a case, such as 43 or 62, offer each named unit from 1 up to the first
        // gap.
        addWhileNamed(combo, 1, unitText);
        break;
    }
    selectFirst(combo);
}

} // namespace talvix
