#pragma once

#include "frame/ModuleFrame.h"

// The plug-in class of a module built by talvix_module_plugin: the frame's answers with
// the constants of the plug-in's ModuleInfo.h and its own Form. TALVIX_MODULE_IID is
// "ru.talvix.<name>.ModuleInterface", defined per plug-in by the build.
class Module : public talvix::ModuleFrame
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TALVIX_MODULE_IID)
    Q_INTERFACES(module::Interface)

public:
    Module();

protected:
    talvix::FormFrame* newForm(QWidget* parent) override;
};
