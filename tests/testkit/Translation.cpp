/*
 * Loads the compiled texts from the build folder first and installs them only then; false means
 * either step failed.
 */
#include "testkit/Translation.h"

#include <QCoreApplication>
#include <QTranslator>

namespace talvix {
namespace test {

bool installProgramTranslation(QTranslator* translator)
{
    if (!translator->load(QStringLiteral(TALVIX_KIT_BINARY_DIR "/bin/tr/talvix_ru.qm")))
        return false;
    return QCoreApplication::installTranslator(translator);
}

} // namespace test
} // namespace talvix
