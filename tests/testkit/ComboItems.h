#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QComboBox;

namespace talvix {
namespace test {

using ComboItems = QList<QPair<QString, QVariant>>;

// The texts and user-role values of a combo box's items, in order.
ComboItems comboItems(const QComboBox* combo);

// The items a filler should make of dictionary codes.
template <typename NameOf> ComboItems codeItems(const QList<int>& codes, NameOf nameOf)
{
    ComboItems items;
    for (int code : codes)
        items.append({nameOf(code), code});
    return items;
}

} // namespace test
} // namespace talvix
