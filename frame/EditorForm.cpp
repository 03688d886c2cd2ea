#include "frame/EditorForm.h"

#include "frame/BusyGuard.h"
#include "frame/OpeningParameters.h"

#include <QIcon>

namespace talvix {

namespace {

const char kNewKey[] = "New";
const char kAddIcon[] = ":/png/32/add-file.png";
const char kEditIcon[] = ":/png/32/edit-file.png";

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
    BusyGuard busy(session(), initBusyText());
    if (!readParameters(&reader))
        return fail(reader.lastError());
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

void EditorForm::setNew(bool isNew)
{
    m_new = isNew;
    setWindowIcon(QIcon(QLatin1String(isNew ? kAddIcon : kEditIcon)));
    const QString& title = isNew ? m_newTitle : m_editTitle;
    if (!title.isEmpty())
        setWindowTitle(title);
}

} // namespace talvix
