#pragma once

#include <QString>

class QWidget;

namespace base_session {
class Interface;
}

namespace talvix {

// Saves a text the user sees (a query, a log) to the chosen file, followed by one line
// break, under the busy text "Сохранение файла...". The file is replaced only when the
// whole text was written. A file that cannot be opened or written gets its error box
// over messageParent, after the busy text; false then. True with the busy text gone.
bool saveTextFile(base_session::Interface* session, const QString& path, const QString& text, QWidget* messageParent);

} // namespace talvix
