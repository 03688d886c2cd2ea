#pragma once

#include "reply/ReplyRow.h"

#include <QJsonArray>

namespace talvix {

// The rows of a table reply ("data") for reading with named, typed fields, and the one
// error text of the first malformed row or field (see ReplyRow). A "data" that is not an
// array is an error with no rows. The usual loop:
//
//     talvix::ReplyRows rows(transport->replyData());
//     for (int index = 0; index < rows.size() && rows.ok(); ++index) {
//         const talvix::ReplyRow row = rows.at(index);
//         const qint64 id = row.id(QLatin1String("id"));
//         const int resource = int(row.integer(QLatin1String("resCode"), 0, 255));
//         if (!row.ok())
//             break;
//         ...
//     }
//     if (!rows.ok())
//         return fail(rows.errorText());
class ReplyRows
{
public:
    explicit ReplyRows(const QJsonArray& rows);
    explicit ReplyRows(const QJsonValue& data);

    int size() const { return rows.size(); }
    bool isEmpty() const { return rows.isEmpty(); }
    ReplyRow at(int index) const;
    bool ok() const { return error->text.isEmpty(); }
    QString errorText() const { return error->text; }

private:
    QJsonArray rows;
    std::shared_ptr<ReplyRow::Error> error;
};

} // namespace talvix
