/*
 * Gives ModuleFrame the build's module name and kModuleInfo, and creates the plug-in's own Form.
 */
#include "Module.h"

#include "Form.h"
#include "ModuleInfo.h"

namespace TALVIX_MODULE_NAMESPACE {

Module::Module()
    : ModuleFrame(QStringLiteral(TALVIX_MODULE_NAME), kModuleInfo)
{
}

talvix::FormFrame* Module::newForm(QWidget* parent)
{
    return new Form(parent, this);
}

} // namespace TALVIX_MODULE_NAMESPACE
