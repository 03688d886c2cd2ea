/*
 * Reads a combo box into a list by index, so a test can compare all its items at once.
 */
#include "testkit/ComboItems.h"

#include <QComboBox>

namespace talvix {
namespace test {

ComboItems comboItems(const QComboBox* combo)
{
    ComboItems items;
    for (int index = 0; index < combo->count(); ++index)
        items.append({combo->itemText(index), combo->itemData(index)});
    return items;
}

} // namespace test
} // namespace talvix
