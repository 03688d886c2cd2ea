/*
 * Fills the task-type box and the task list, replacing whatever they held.
 */
#include "tasks/TaskWidgets.h"

#include "tasks/TaskFile.h"

#include <QComboBox>
#include <QIcon>
#include <QListWidget>
#include <QSettings>

namespace talvix {

void fillTaskTypeCombo(QComboBox *comboBox)
{
    comboBox->clear();
    comboBox->addItem(QIcon(), QObject::tr("Экспорт данных из БД в файл"), 0);
    comboBox->addItem(QIcon(), QObject::tr("Выгрузка журнала данных с Зорвана"), 1);
    comboBox->setCurrentIndex(0);
}

void fillTaskList(QListWidget *listWidget, QStringList *groups, const QString &taskFile)
{
    listWidget->clear();
    groups->clear();
    const auto settings = openTaskFile(taskFile);
    for (const QString &group : taskGroups(*settings)) {
        // Name and title are appended together, so row i of the widget belongs to entry i of
        // `groups`; sorting or removing in only one of them breaks that link.
        groups->append(group);
        listWidget->addItem(settings->value(taskKey(group, TaskKeys::title), QObject::tr("Без названия")).toString());
    }
}

} // namespace talvix
