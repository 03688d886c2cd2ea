// A plug-in stand-in with its own copy of the toolkit: the dialog seam must answer it too.
#include "widgets/Dialogs.h"

extern "C" Q_DECL_EXPORT bool moduleConfirms(const QString &text)
{
    const int yes = 0;
    return vexa::execMessageBox(QMessageBox::Question, nullptr, QStringLiteral("Подтверждение"), text,
                                {{QMessageBox::Yes, QString()}, {QMessageBox::Cancel, QString()}})
           == yes;
}

extern "C" Q_DECL_EXPORT QString moduleAsksForFile(const QString &caption)
{
    return vexa::getOpenFileName(nullptr, caption, QString(), QString());
}
