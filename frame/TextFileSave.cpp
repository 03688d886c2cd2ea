/*
 * Writes a text to a file through QSaveFile, which collects it in a temporary file and replaces
 * the target only on commit.
 */
#include "frame/TextFileSave.h"

#include "frame/BusyGuard.h"

#include "gui/GuiHelpers.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QTextStream>

namespace talvix {

namespace {

const char kContext[] = "Form";

QString text(const char* source)
{
    return QCoreApplication::translate(kContext, source);
}

} // namespace

bool saveTextFile(base_session::Interface* session, const QString& path, const QString& content, QWidget* messageParent)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        vexa::showError(text("Не удалось открыть файл\n%1").arg(path), messageParent);
        return false;
    }
    // Starts only once the file is open, so the box for a failed open has no busy text behind it.
    BusyGuard busy(session, text("Сохранение файла..."));
    QTextStream out(&file);
    out << content << '\n';
    out.flush();
    // The flush has already pushed the buffered text into the file, so the status covers all of
    // it; after a stream error commit is not reached and the old file stays.
    const bool written = out.status() == QTextStream::Ok && file.commit();
    busy.hide();
    if (!written)
        vexa::showError(text("Не удалось сохранить файл\n%1").arg(path), messageParent);
    return written;
}

} // namespace talvix
