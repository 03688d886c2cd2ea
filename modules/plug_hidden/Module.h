#pragma once

#include "frame/ModuleFrame.h"

#include <QPointer>

class QShortcut;

namespace base_session {
class Interface;
}

namespace plug_hidden {

// The hidden test page: listed nowhere, opened by Shift+Alt+F12 in the main window, and
// only for the access code the profile's settings hold.
class Module : public talvix::ModuleFrame
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TALVIX_MODULE_IID)
    Q_INTERFACES(module::Interface)

public:
    Module();
    ~Module() override;

    // The frame's init, then the shortcut on the host window.
    bool init(QWidget* host, const QMap<QString, QPluginLoader*>& coreModules) override;
    // Asks for the access code first; a wrong one opens nothing.
    QWidget* createWidget(QWidget* parent, const QJsonObject& parameters) override;

protected:
    talvix::FormFrame* newForm(QWidget* parent) override;

private:
    base_session::Interface* session() const;
    void openFromShortcut();
    // The prompt and its answer; false when nothing is to open.
    bool accessGranted(QWidget* parent);
    // The profile's access code, as a whole number; none without the setting.
    bool codeAccepted(int code) const;

    QPointer<QShortcut> shortcut;
};

} // namespace plug_hidden
