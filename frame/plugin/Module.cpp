#include "Module.h"

#include "Form.h"
#include "ModuleInfo.h"

Module::Module()
    : ModuleFrame(QStringLiteral(TALVIX_MODULE_NAME), kModuleInfo)
{
}

talvix::FormFrame* Module::newForm(QWidget* parent)
{
    return new Form(parent, this);
}
