#pragma once

#include <QList>
#include <QString>

namespace talvix {

// One export column as the task editor keeps it; `fields` and `fieldsXLSX` are both
// written from one list of these.
struct TaskColumn
{
    QString code;
    QString caption;
    QString name;
    int width = 0;
    QString value;

    bool operator==(const TaskColumn &other) const;
};

// The most columns a task may describe.
constexpr int maxTaskColumns = 32;

// Builds the columns of an export task from `fieldsXLSX`, falling back on `fields` when
// the description is empty or unusable. Returns false when an entry's type is present
// but empty or not a text; the columns made before it are kept.
bool loadTaskColumns(const QString &fields, const QString &fieldsXlsx, QList<TaskColumn> *columns);

// The columns made from a comma list of codes; codes without a table row are skipped.
QList<TaskColumn> taskColumnsFromCodes(const QString &fields);

// The stored forms: the codes joined by ",", and the compact JSON description.
QString taskColumnsToFields(const QList<TaskColumn> &columns);
QString taskColumnsToFieldsXlsx(const QList<TaskColumn> &columns);

} // namespace talvix
