#pragma once

#include <QStringList>

class QComboBox;
class QListWidget;

namespace talvix {

// Fills a task-type box: export (data 0) and journal import (data 1), the first current.
void fillTaskTypeCombo(QComboBox *comboBox);

// Lists the tasks of a task file: their group names into `groups` and their titles into
// the list widget, in the order the INI reader lists the groups.
void fillTaskList(QListWidget *listWidget, QStringList *groups, const QString &taskFile);

} // namespace talvix
