/*
 * Finds the shared action bar controls by object name and joins them to the handlers a form or
 * dialog supplies, and holds the search and refresh steps such handlers can run. A control is left
 * alone when its owner already has a slot for it by Qt's naming rule, since a second connection
 * would run the action twice per click.
 */
#include "frame/StandardActions.h"

#include "frame/BusyGuard.h"

#include "gui/GuiHelpers.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMetaObject>

namespace talvix {

namespace {

const char kClickedSlot[] = "_clicked()";
const char kReturnSlot[] = "_returnPressed()";

// Builds the slot name Qt would match, such as "on_toolButton_ActUpdate_clicked()", and looks it
// up in the owner's meta-object, base classes included. A null owner has no slots.
bool hasOwnSlot(const QObject* slotOwner, const char* objectName, const char* signalPart)
{
    const QByteArray slot = QByteArray("on_") + objectName + signalPart;
    return slotOwner && slotOwner->metaObject()->indexOfSlot(slot.constData()) >= 0;
}

void connectButton(QWidget* root, QObject* slotOwner, const char* objectName, const std::function<void()>& handler)
{
    if (!handler || hasOwnSlot(slotOwner, objectName, kClickedSlot))
        return;
    // The lambda keeps its own copy of the handler, so the caller's StandardActionHandlers may be
    // gone by the time of a click.
    if (auto* button = root->findChild<QAbstractButton*>(QLatin1String(objectName)))
        QObject::connect(button, &QAbstractButton::clicked, root, [handler] { handler(); });
}

} // namespace

void connectStandardActions(QWidget* root, QObject* slotOwner, const StandardActionHandlers& handlers)
{
    connectButton(root, slotOwner, controls::kUpdateButton, handlers.update);
    connectButton(root, slotOwner, controls::kSearchButton, handlers.search);
    connectButton(root, slotOwner, controls::kExportButton, handlers.exportTable);
    connectButton(root, slotOwner, controls::kExpandButton, handlers.expand);
    auto* field = root->findChild<QLineEdit*>(QLatin1String(controls::kSearchField));
    auto* button = root->findChild<QAbstractButton*>(QLatin1String(controls::kSearchButton));
    // Return clicks the button instead of calling handlers.search, so it reaches a named slot and
    // a handler alike, and does nothing while the button is disabled.
    if (field && button && !hasOwnSlot(slotOwner, controls::kSearchField, kReturnSlot))
        QObject::connect(field, &QLineEdit::returnPressed, button, &QAbstractButton::click);
}

void searchInTable(QTableWidget* table, const QString& text, QWidget* messageParent)
{
    if (!vexa::findTextInTable(table, text))
        vexa::showInformation(QCoreApplication::translate("FormFrame", "Текст не найден."), messageParent);
}

bool refreshUnderBusy(base_session::Interface* session, const QString& busyText, const std::function<bool()>& load,
                      const std::function<QString()>& errorText, QWidget* messageParent)
{
    BusyGuard busy(session, busyText);
    const bool loaded = load();
    // No message box ever stands behind the busy window.
    busy.hide();
    // errorText is called only after a failed load, so it can read the error that load left
    // behind.
    if (!loaded)
        vexa::showError(errorText(), messageParent);
    return loaded;
}

} // namespace talvix
