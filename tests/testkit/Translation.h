#pragma once

class QTranslator;

namespace talvix {
namespace test {

// Loads the program's Russian translation (bin/tr/talvix_ru.qm, the frame's and the
// plug-ins' texts) into the translator and installs it, as the client does.
bool installProgramTranslation(QTranslator* translator);

} // namespace test
} // namespace talvix
