#pragma once

#include <QString>

#include <functional>

class QObject;
class QTableWidget;
class QWidget;

namespace base_session {
class Interface;
}

// The standard actions of an action bar, shared by module Forms (FormFrame wires them)
// and by dialogs that have the same controls (DialogTaskQueue).
namespace talvix {

// The object names of the standard controls in the designer forms.
namespace controls {
inline constexpr char kUpdateButton[] = "toolButton_ActUpdate";
inline constexpr char kCountLabel[] = "label_ActCount";
inline constexpr char kSearchField[] = "lineEdit_ActSearch";
inline constexpr char kSearchButton[] = "toolButton_ActSearch";
inline constexpr char kExportButton[] = "toolButton_ActExcel";
inline constexpr char kExpandButton[] = "toolButton_Expand";
inline constexpr char kFilterBody[] = "widget_FilterBody";
inline constexpr char kResultTable[] = "tableWidget_Result";
} // namespace controls

// What each standard control does; an empty handler leaves its control unconnected.
struct StandardActionHandlers
{
    std::function<void()> update;
    std::function<void()> search;
    std::function<void()> exportTable;
    std::function<void()> expand;
};

// Connects the standard controls below root by their object names: the buttons' clicks to
// the handlers and Return in the search field to a click of the search button. Controls
// the form lacks are skipped, and so is any control for which slotOwner declares the slot
// "on_<object name>_<signal>()" that Qt's connectSlotsByName has already connected.
void connectStandardActions(QWidget* root, QObject* slotOwner, const StandardActionHandlers& handlers);

// Search: the text in the table from the cell after the current one, continuing from the
// top; when nothing is found, the information box "Текст не найден." over messageParent.
void searchInTable(QTableWidget* table, const QString& text, QWidget* messageParent);

// Refresh: load() under the busy text; when it fails, errorText() in the error box over
// messageParent, after the busy text has gone. The busy text is hidden exactly once on
// every path.
bool refreshUnderBusy(base_session::Interface* session, const QString& busyText, const std::function<bool()>& load,
                      const std::function<QString()>& errorText, QWidget* messageParent);

} // namespace talvix
