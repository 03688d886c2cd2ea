/*
 * Opens the hidden form from a keyboard shortcut, after asking for a numeric code. The shortcut
 * does not build the form: it emits callModule on the session with this module's name.
 * createWidget asks accessGranted, which compares the typed number with the one in the session's
 * settings file, and goes on to ModuleFrame only when they match.
 */
#include "Module.h"

#include "Form.h"
#include "ModuleInfo.h"

#include "iface/BaseSessionInterface.h"

#include "gui/GuiHelpers.h"
#include "widgets/Dialogs.h"

#include <QInputDialog>
#include <QPluginLoader>
#include <QSettings>
#include <QShortcut>

namespace plug_hidden {

namespace {

const char kSessionName[] = "base_session";
const char kShortcut[] = "Shift+Alt+F12";
const char kAccessCodeKey[] = "plug_hidden/accessCode";
const char kSettingsCodec[] = "UTF-8";
const int kDecimal = 10;

} // namespace

Module::Module()
    : ModuleFrame(QStringLiteral(TALVIX_MODULE_NAME), kModuleInfo)
{
}

Module::~Module()
{
    delete shortcut;
}

bool Module::init(QWidget* hostWindow, const QMap<QString, QPluginLoader*>& modules)
{
    ModuleFrame::init(hostWindow, modules);
    // init may run again. The old shortcut has to go first, because Qt treats two active shortcuts
    // with the same keys as ambiguous and does not emit activated.
    delete shortcut;
    if (host) {
        shortcut = new QShortcut(QKeySequence(QLatin1String(kShortcut)), host, nullptr, nullptr, Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &Module::openFromShortcut);
    }
    return true;
}

base_session::Interface* Module::session() const
{
    QPluginLoader* loader = coreModules.value(QLatin1String(kSessionName));
    // The result is null when the session module is not registered or its instance does not offer
    // this interface, so callers check it.
    return loader ? qobject_cast<base_session::Interface*>(loader->instance()) : nullptr;
}

void Module::openFromShortcut()
{
    // The host binds the session module before it loads any module.
    if (base_session::Interface* profile = session())
        emit profile->callModule(name(), QJsonObject());
}

QWidget* Module::createWidget(QWidget* parent, const QJsonObject& parameters)
{
    if (!accessGranted(parent))
        return nullptr;
    return ModuleFrame::createWidget(parent, parameters);
}

bool Module::accessGranted(QWidget* parent)
{
    QInputDialog prompt(parent);
    prompt.setInputMode(QInputDialog::TextInput);
    prompt.setWindowTitle(tr("Вход"));
    prompt.setLabelText(tr("Введите пароль:"));
    prompt.setTextEchoMode(QLineEdit::Password);
    prompt.setTextValue(QString());
    // Cancelling the prompt refuses access without an error message.
    if (vexa::execDialog(&prompt) != QDialog::Accepted)
        return false;
    bool number = false;
    // Empty text or "12a" does not convert and is refused before the settings are read. Numbers
    // are compared, not texts, so "007" counts as 7.
    const int code = prompt.textValue().toInt(&number, kDecimal);
    if (!number || !codeAccepted(code)) {
        vexa::showError(tr("Неверный пароль."), parent);
        return false;
    }
    // Only a message: the code has already been accepted, and access is granted once the call
    // returns.
    vexa::showWarning(tr("Сейчас будет выполнено сканирование сетчатки глаза. Пожалуйста, поместите ваш глаз на "
                         "расстоянии 5-10 см от вэб-камеры, а затем нажмите кнопку \"OK\"."),
                      parent);
    return true;
}

bool Module::codeAccepted(int code) const
{
    base_session::Interface* profile = session();
    if (!profile)
        return false;
    QSettings settings(profile->settingsFileName(), QSettings::IniFormat);
    // Set before the first value is read, so that the file is decoded as UTF-8.
    settings.setIniCodec(kSettingsCodec);
    bool number = false;
    // A missing or non-numeric entry leaves number false, and then no code is accepted, not even
    // 0.
    const int accessCode = settings.value(QLatin1String(kAccessCodeKey)).toString().toInt(&number, kDecimal);
    return number && code == accessCode;
}

talvix::FormFrame* Module::newForm(QWidget* parent)
{
    return new Form(parent, this);
}

} // namespace plug_hidden
