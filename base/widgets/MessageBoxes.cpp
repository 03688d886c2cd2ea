/*
 * Turns the toolkit's ready-made messages and questions into requests for execMessageBox. The
 * forms with a parent choose icon, caption and buttons and pass them to standardBox, which
 * translates between button codes and indexes; the forms of text alone look up the main window at
 * each call.
 */
#include "widgets/MessageBoxes.h"

#include "widgets/Dialogs.h"
#include "widgets/WidgetHelpers.h"

namespace vexa {

namespace {

// defaultButton: the standard button that Return presses; NoButton names none.
int standardBox(QMessageBox::Icon icon, QWidget *parent, const QString &caption,
                const QString &text, const QList<QMessageBox::StandardButton> &standards,
                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    QList<MessageBoxButton> buttons;
    for (QMessageBox::StandardButton standard : standards)
        buttons.append({standard, QString()});
    // With NoButton, which is in none of the lists passed here, indexOf gives -1, the value that
    // names no default.
    const int pressed = execMessageBox(icon, parent, caption, text, buttons,
                                       standards.indexOf(defaultButton));
    // The buttons were added in the order of standards, so the index fits both lists: with Yes, No
    // and Cancel, 1 gives No.
    return pressed >= 0 ? int(standards.at(pressed)) : int(QMessageBox::NoButton);
}

} // namespace

void showError(QWidget *parent, const QString &text)
{
    standardBox(QMessageBox::Critical, parent, QObject::tr("Ошибка"), text, {QMessageBox::Ok});
}

void showWarning(QWidget *parent, const QString &text)
{
    standardBox(QMessageBox::Warning, parent, QObject::tr("Внимание"), text, {QMessageBox::Ok});
}

void showInfo(QWidget *parent, const QString &text)
{
    standardBox(QMessageBox::Information, parent, QObject::tr("Информация"), text,
                {QMessageBox::Ok});
}

// Return presses Cancel, and a box closed without a button yields NoButton, so both count as a
// refusal.
bool showConfirmation(QWidget *parent, const QString &text)
{
    return standardBox(QMessageBox::Question, parent, QObject::tr("Подтверждение"), text,
                       {QMessageBox::Yes, QMessageBox::Cancel}, QMessageBox::Cancel)
           == QMessageBox::Yes;
}

// No default is named. Callers must also expect NoButton, returned when the box is closed without
// a button.
int showQuestion(QWidget *parent, const QString &text)
{
    return standardBox(QMessageBox::Question, parent, QObject::tr("Вопрос"), text,
                       {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel});
}

void showError(const QString &text)
{
    showError(mainWindow(), text);
}

void showWarning(const QString &text)
{
    showWarning(mainWindow(), text);
}

void showInfo(const QString &text)
{
    showInfo(mainWindow(), text);
}

bool showConfirmation(const QString &text)
{
    return showConfirmation(mainWindow(), text);
}

int showQuestion(const QString &text)
{
    return showQuestion(mainWindow(), text);
}

} // namespace vexa
