#pragma once

#include <QString>

class QHeaderView;
class QTableWidgetItem;

// What the writers read of a table besides its cells: they export it as the user sees it.
namespace base_tableexport {

// A header counts as shown while its view is not hidden.
bool isShown(const QHeaderView* header);
// A header item's display text; the given text for a section without item.
QString headerText(const QTableWidgetItem* item, const QString& absent = QString());

} // namespace base_tableexport
