/*
 * Opens a view of a single device: init binds the core modules, reads the opening parameters and
 * only then runs the frame's set-up. The stored device id later selects the card that
 * loadCardAndTable requests ahead of the table.
 */
#include "DeviceViewForm.h"

#include "frame/OpeningParameters.h"

#include <QLabel>

namespace talvix {

DeviceViewForm::DeviceViewForm(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
{
}

bool DeviceViewForm::init(const QMap<QString, QPluginLoader*>& coreModules, const UserInfo& user,
                          const CompanyInfo& company, const QJsonObject& parameters)
{
    if (!bindCoreModules(coreModules, user, company))
        return false;
    OpeningParameters opening(parameters);
    // Evaluated left to right, so deviceId() is already set when an override of readParameters
    // runs.
    if (!opening.checkNotEmpty() || !opening.readRequiredId(QStringLiteral("DeviceId"), &m_deviceId)
        || !readParameters(&opening))
        return fail(opening.lastError());
    return FormFrame::init(coreModules, user, company, parameters);
}

void DeviceViewForm::showUpdateHint()
{
    if (!isInitialising())
        FormFrame::showUpdateHint();
}

bool DeviceViewForm::readParameters(OpeningParameters*)
{
    return true;
}

bool DeviceViewForm::loadCardAndTable(QLabel* card)
{
    card->clear();
    const bool loaded = m_deviceInfo.load(transport(), m_deviceId);
    card->setText(m_deviceInfo.card());
    // A failed card skips the table request and leaves the label empty.
    return (loaded || fail(m_deviceInfo.lastError())) && updateTable();
}

} // namespace talvix
