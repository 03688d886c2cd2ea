/*
 * Loads and installs the Russian translation for tests, and lists a combo box as comparable text
 * and data pairs.
 */
#include "FrameTestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTranslator>

bool installFrameTranslation(QTranslator* translator)
{
    if (!translator->load(QStringLiteral(TALVIX_BINARY_DIR "/bin/tr/talvix_ru.qm")))
        return false;
    // Qt keeps only the pointer, so the caller's translator must stay alive.
    return QCoreApplication::installTranslator(translator);
}

ComboItems comboItems(const QComboBox* combo)
{
    ComboItems items;
    for (int index = 0; index < combo->count(); ++index)
        items.append({combo->itemText(index), combo->itemData(index)});
    return items;
}
