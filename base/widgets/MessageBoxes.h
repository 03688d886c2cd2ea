#pragma once

#include <QString>

class QWidget;

// The toolkit's message boxes: the parent comes first; the forms of text alone are
// parented to vexa::mainWindow(). Answerable by tests through widgets/Dialogs.h.
namespace vexa {

void showError(QWidget *parent, const QString &text);
void showWarning(QWidget *parent, const QString &text);
void showInfo(QWidget *parent, const QString &text);
// Yes and Cancel; true only for Yes.
bool showConfirmation(QWidget *parent, const QString &text);
// Yes, No and Cancel; the pressed button's QMessageBox::StandardButton code.
int showQuestion(QWidget *parent, const QString &text);

void showError(const QString &text);
void showWarning(const QString &text);
void showInfo(const QString &text);
bool showConfirmation(const QString &text);
int showQuestion(const QString &text);

} // namespace vexa
