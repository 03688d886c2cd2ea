/*
 * Answers the host's questions about a module from the ModuleInfo given at construction, and
 * creates the module's Form on request. The host's window, core modules and user records are kept
 * here and handed to each new Form, so init and then setUser have to run before createWidget. A
 * Form that can't start is closed again and the host gets null.
 */
#include "frame/ModuleFrame.h"

#include "frame/FormFrame.h"

#include "gui/GuiHelpers.h"

#include <QCoreApplication>

namespace talvix {

namespace {

// Has to equal the context in QT_TRANSLATE_NOOP below, or the lookup misses the translation.
const char kTranslationContext[] = "QObject";
const int kTabModule = 1;

QString translated(const char* key)
{
    return QCoreApplication::translate(kTranslationContext, key);
}

} // namespace

// The texts are translated once, here, so a translator installed later does not change them.
// Members are initialised in the order of their declaration, so titleText must be declared before
// descriptionText, which uses it.
ModuleFrame::ModuleFrame(const QString& name, const ModuleInfo& moduleInfo)
    : moduleName(name)
    , info(moduleInfo)
    , authorText(translated(moduleInfo.author))
    , titleText(translated(moduleInfo.title))
    , descriptionText(translated(QT_TRANSLATE_NOOP("QObject", "Module: %1.")).arg(titleText))
    , groupText(translated(moduleInfo.group))
{
}

QString ModuleFrame::name() const
{
    return moduleName;
}

QString ModuleFrame::author() const
{
    return authorText;
}

QString ModuleFrame::description() const
{
    return descriptionText;
}

QString ModuleFrame::version() const
{
    return QLatin1String(info.version);
}

int ModuleFrame::type() const
{
    return kTabModule;
}

QString ModuleFrame::icon() const
{
    return QLatin1String(info.icon);
}

QString ModuleFrame::title() const
{
    return titleText;
}

bool ModuleFrame::showInMenu() const
{
    return info.flags.testFlag(ModuleFlag::ShowInMenu);
}

QString ModuleFrame::group() const
{
    return groupText;
}

bool ModuleFrame::showOnToolBar() const
{
    return info.flags.testFlag(ModuleFlag::ShowOnToolBar);
}

bool ModuleFrame::showOnHomePage() const
{
    return info.flags.testFlag(ModuleFlag::ShowOnHomePage);
}

bool ModuleFrame::isModal() const
{
    return false;
}

bool ModuleFrame::singleInstance() const
{
    return info.flags.testFlag(ModuleFlag::SingleInstance);
}

bool ModuleFrame::hasSettings() const
{
    return false;
}

int ModuleFrame::order() const
{
    return info.order;
}

void ModuleFrame::stop()
{
}

bool ModuleFrame::isAllowed(const ushort& accountType, const bool& loggedIn)
{
    return isAccessAllowed(info.access, accountType, loggedIn);
}

QWidget* ModuleFrame::createWidget(QWidget* parent, const QJsonObject& parameters)
{
    FormFrame* form = newForm(parent);
    // Connected before init, so a cancel during the Form's set-up already reaches it.
    connect(this, &ModuleFrame::cancel, form, &FormFrame::cancel);
    if (form->init(coreModules, user, company, parameters))
        return form;
    // The error text is read before close, after which the Form may no longer be used.
    vexa::showError(form->lastErrorText(), parent);
    // The Form deletes itself on close.
    form->close();
    return nullptr;
}

bool ModuleFrame::init(QWidget* hostWindow, const QMap<QString, QPluginLoader*>& modules)
{
    host = hostWindow;
    coreModules = modules;
    // Zero ids stand until setUser brings the real records; calling init after setUser would wipe
    // those ids.
    user.userType = 0;
    user.id = 0;
    company.companyId = 0;
    return true;
}

// Forms already open keep the records they were given; only those created later get the new ones.
bool ModuleFrame::setUser(const UserInfo& newUser, const CompanyInfo& newCompany)
{
    user = newUser;
    company = newCompany;
    return true;
}

void ModuleFrame::setModuleNames(const QStringList&)
{
}

bool ModuleFrame::showSettings()
{
    return false;
}

} // namespace talvix
