#pragma once

#include "frame/ModuleFrame.h"

// The plug-in class of a module built by talvix_module_plugin: the frame's answers with
// the constants of the plug-in's ModuleInfo.h and its own Form. TALVIX_MODULE_IID is
// "ru.talvix.<name>.ModuleInterface" and TALVIX_MODULE_NAMESPACE the module's own
// namespace (its target name), in which its Form lives too; both are defined per plug-in
// by the build.
namespace TALVIX_MODULE_NAMESPACE {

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

} // namespace TALVIX_MODULE_NAMESPACE
