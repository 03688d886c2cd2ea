// A plug-in stand-in with its own copy of the toolkit: the dialog seam must answer it too.
#include "widgets/Dialogs.h"
#include "widgets/MessageBoxes.h"

extern "C" Q_DECL_EXPORT bool moduleConfirms(const QString &text)
{
    return vexa::showConfirmation(nullptr, text);
}

extern "C" Q_DECL_EXPORT QString moduleAsksForFile(const QString &caption)
{
    return vexa::getOpenFileName(nullptr, caption, QString(), QString());
}
