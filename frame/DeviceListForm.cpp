/*
 * Supplies what device list forms share around their organisation and address filters: the chosen
 * ids, the export header, the resource filter and the state after a load. The widgets are looked
 * up by object name at the time of the call, so a derived form must have created them under these
 * names first.
 */
#include "frame/DeviceListForm.h"

#include "frame/Fillers.h"
#include "reply/AccountTypes.h"

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>

namespace talvix {

namespace {

const char kCompanyFilter[] = "comboBox_FilterCompany";
const char kAddressFilter[] = "comboBox_FilterAddress";

} // namespace

DeviceListForm::DeviceListForm(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
{
    setUpdateBusyText(tr("Запрос таблицы устройств..."));
    enableCopyKeys();
}

QString DeviceListForm::exportHeader() const
{
    return tr("Организация: ") + findChild<QComboBox*>(QLatin1String(kCompanyFilter))->currentText() + QLatin1Char('\n')
           + tr("Адрес: ") + findChild<QComboBox*>(QLatin1String(kAddressFilter))->currentText();
}

bool DeviceListForm::isSystemRole() const
{
    return user().userType < kFirstOrganisationAccount;
}

qint64 DeviceListForm::companyId() const
{
    // An empty box gives an invalid QVariant, which converts to 0.
    return findChild<QComboBox*>(QLatin1String(kCompanyFilter))->currentData().toLongLong();
}

qint64 DeviceListForm::addressId() const
{
    return findChild<QComboBox*>(QLatin1String(kAddressFilter))->currentData().toLongLong();
}

bool DeviceListForm::fillResourceFilter()
{
    QComboBox* box = findChild<QComboBox*>(QStringLiteral("comboBox_FilterRes"));
    QString error;
    if (!fillResourceCombo(box, &error, true))
        return fail(error);
    // Bound only after a successful fill; a failed one leaves the box unbound.
    bindFilter(box);
    return true;
}

bool DeviceListForm::keepFilterChoice(QWidget* widget, const QVariant& value)
{
    // Without this test a filter change made during the set-up would be saved as the user's
    // choice.
    if (isInitialising())
        return false;
    saveChoice(widget, value);
    showUpdateHint();
    return true;
}

// Counts the rows already in the table, so it must be called after they are filled in.
void DeviceListForm::showLoaded()
{
    findChild<QLabel*>(QLatin1String(controls::kCountLabel))
        ->setText(tr("Всего записей: ") + QString::number(resultTable()->rowCount()));
    findChild<QToolButton*>(QLatin1String(controls::kExportButton))->setEnabled(true);
    findChild<QToolButton*>(QStringLiteral("toolButton_NavAdd"))->setEnabled(true);
}

} // namespace talvix
