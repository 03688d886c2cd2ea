/*
 * Opens a record editor in fixed steps: bind the modules, read the opening parameters, choose add
 * or edit mode, then load the data. A concrete Form supplies the reading and loading steps, and
 * any failure ends the opening at once with its reason kept for the caller to show. The two record
 * helpers serve that loading step.
 */
#include "frame/EditorForm.h"

#include "frame/BusyGuard.h"
#include "frame/OpeningParameters.h"
#include "reply/JsonText.h"

#include <QIcon>
#include <QJsonArray>

namespace talvix {

namespace {

const char kNewKey[] = "New";
const char kAddIcon[] = ":/png/32/add-file.png";
const char kEditIcon[] = ":/png/32/edit-file.png";
const char kScript[] = "client.cgi";

} // namespace

EditorForm::EditorForm(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
{
}

bool EditorForm::init(const QMap<QString, QPluginLoader*>& coreModules, const UserInfo& newUser,
                      const CompanyInfo& newCompany, const QJsonObject& parameters)
{
    if (!bindCoreModules(coreModules, newUser, newCompany))
        return false;
    OpeningParameters reader(parameters);
    if (!reader.checkNotEmpty())
        return fail(reader.lastError());
    // The guard lives until init returns, so one busy text covers both the reading and the
    // loading.
    BusyGuard busy(session(), initBusyText());
    if (!readParameters(&reader))
        return fail(reader.lastError());
    // The mode must be set before loadData, which can then ask isNew() whether there is a record
    // to fetch.
    setNew(reader.flag(QLatin1String(kNewKey)));
    if (!loadData())
        return false;
    setInitialising(false);
    return true;
}

void EditorForm::setEditorTitles(const QString& newTitle, const QString& editTitle)
{
    m_newTitle = newTitle;
    m_editTitle = editTitle;
}

bool EditorForm::readFirstRecord(QJsonObject* record, const QString& notFoundText)
{
    if (!transport()->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
        return fail(transport()->errorString());
    const QJsonArray data = transport()->replyData();
    const QString malformed = tr("Неверный формат данных.");
    // An empty reply and a wrong one are told apart: [] gives notFoundText when there is one, [5]
    // gives the malformed text.
    if (data.isEmpty())
        return fail(notFoundText.isEmpty() ? malformed : notFoundText);
    if (!data.first().isObject())
        return fail(malformed);
    *record = data.first().toObject();
    return true;
}

QString EditorForm::recordText(const QJsonObject& record, QLatin1String field, const QString& missing)
{
    return record.contains(field) ? replyText(record.value(field)) : missing;
}

void EditorForm::setNew(bool isNew)
{
    m_new = isNew;
    setWindowIcon(QIcon(QLatin1String(isNew ? kAddIcon : kEditIcon)));
    const QString& title = isNew ? m_newTitle : m_editTitle;
    if (!title.isEmpty())
        setWindowTitle(title);
}

} // namespace talvix
