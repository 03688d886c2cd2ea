/*
 * Holds the rows and creates the one error object that the rows from at() share, so a failed field
 * read also turns ok() false here.
 */
#include "reply/ReplyRows.h"

#include <QCoreApplication>

namespace talvix {

ReplyRows::ReplyRows(const QJsonArray& replyRows)
    : rows(replyRows)
    , error(std::make_shared<ReplyRow::Error>())
{
}

ReplyRows::ReplyRows(const QJsonValue& data)
    : rows(data.toArray())
    , error(std::make_shared<ReplyRow::Error>())
{
    if (!data.isArray())
        error->text = QCoreApplication::translate("talvix::ReplyRows", "Неверный формат данных.");
}

ReplyRow ReplyRows::at(int index) const
{
    return ReplyRow(rows.at(index), index, error);
}

} // namespace talvix
