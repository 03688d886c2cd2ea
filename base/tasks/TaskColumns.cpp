/*
 * Turns the two stored descriptions of an export's columns into one list and back. Loading prefers
 * the JSON in `fieldsXLSX` and takes the comma list in `fields` when that JSON yields no entries;
 * the field table supplies captions for both and the remaining properties for the comma list.
 * Saving writes the codes to one form and width, name, code and a non-empty value to the other, so
 * captions are not stored.
 */
#include "tasks/TaskColumns.h"

#include "tasks/ExportFieldTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace talvix {

namespace {

const QLatin1String fieldsMember("fields");
const QLatin1String typeMember("type");
const QLatin1String nameMember("name");
const QLatin1String lengthMember("length");
const QLatin1String valueMember("value");
constexpr int defaultColumnWidth = 12;

// Reads one description entry; false when its type is present but unusable.
bool columnFromObject(const QJsonObject &object, TaskColumn *column)
{
    // Members may be missing or come in any order; an absent one leaves what the caller preset in
    // the column.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString member = it.key();
        if (member == typeMember) {
            if (!it.value().isString() || it.value().toString().isEmpty())
                return false;
            column->code = it.value().toString();
            // An unknown code is kept with an empty caption, whereas taskColumnsFromCodes drops
            // it.
            if (const ExportField *field = findExportField(column->code))
                column->caption = field->caption;
        } else if (member == nameMember) {
            column->name = it.value().toString();
        } else if (member == lengthMember) {
            column->width = it.value().isDouble() ? it.value().toInt() : defaultColumnWidth;
        } else if (member == valueMember) {
            column->value = it.value().toString();
        }
    }
    return true;
}

} // namespace

bool TaskColumn::operator==(const TaskColumn &other) const
{
    return code == other.code && caption == other.caption && name == other.name && width == other.width
           && value == other.value;
}

QList<TaskColumn> taskColumnsFromCodes(const QString &fields)
{
    QList<TaskColumn> columns;
    const QStringList codes = fields.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &code : codes) {
        const ExportField *field = findExportField(code);
        if (!field)
            continue;
        // The caption also serves as the initial name; the values follow the member order of
        // TaskColumn.
        columns.append({field->code, field->caption, field->caption, field->width, field->value});
    }
    return columns;
}

bool loadTaskColumns(const QString &fields, const QString &fieldsXlsx, QList<TaskColumn> *columns)
{
    columns->clear();
    // Text that is not JSON, or that has no `fields` array, ends up as an empty array here,
    // without an error.
    const QJsonArray entries =
        fieldsXlsx.isEmpty() ? QJsonArray()
                             : QJsonDocument::fromJson(fieldsXlsx.toUtf8()).object().value(fieldsMember).toArray();
    if (entries.isEmpty()) {
        *columns = taskColumnsFromCodes(fields);
        return true;
    }
    // With 40 entries the first 32 are read and the rest ignored.
    const int count = qMin(entries.size(), maxTaskColumns);
    for (int i = 0; i < count; ++i) {
        TaskColumn column;
        // Set beforehand because an entry without a length never reaches the width branch.
        column.width = defaultColumnWidth;
        if (!columnFromObject(entries.at(i).toObject(), &column))
            return false;
        columns->append(column);
    }
    return true;
}

QString taskColumnsToFields(const QList<TaskColumn> &columns)
{
    QStringList codes;
    for (const TaskColumn &column : columns)
        codes.append(column.code);
    return codes.join(QLatin1Char(','));
}

QString taskColumnsToFieldsXlsx(const QList<TaskColumn> &columns)
{
    QJsonArray entries;
    for (const TaskColumn &column : columns) {
        QJsonObject object{{lengthMember, column.width}, {nameMember, column.name}, {typeMember, column.code}};
        // An absent value loads as an empty one, so leaving it out loses nothing.
        if (!column.value.isEmpty())
            object.insert(valueMember, column.value);
        entries.append(object);
    }
    const QJsonObject document{{fieldsMember, entries}};
    return QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact));
}

} // namespace talvix
