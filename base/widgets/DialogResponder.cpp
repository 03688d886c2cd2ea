/*
 * Stands in for the user when the program asks something. A responder registers itself as a
 * dynamic property of the application object, and the functions in widgets/Dialogs.cpp look it up
 * there and call its answer methods by name. Each answer method first records or counts the
 * request, then calls the function set for it, or falls back on a fixed answer.
 */
#include "widgets/DialogResponder.h"

#include <QCoreApplication>
#include <QDialog>

namespace vexa {

namespace {
// The application property holding the installed responder.
const char ResponderProperty[] = "vexaDialogResponder";
} // namespace

// The application object must exist already, otherwise nothing is installed. A later responder
// replaces an earlier one in the property.
DialogResponder::DialogResponder(QObject *parent)
    : QObject(parent)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->setProperty(ResponderProperty, QVariant::fromValue<QObject *>(this));
}

DialogResponder::~DialogResponder()
{
    QCoreApplication *application = QCoreApplication::instance();
    // Only the installed responder clears the property, so destroying a replaced one leaves its
    // successor in place. The replaced one is not put back.
    if (application && installed() == this)
        application->setProperty(ResponderProperty, QVariant());
}

QObject *DialogResponder::installed()
{
    const QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return nullptr;
    return application->property(ResponderProperty).value<QObject *>();
}

void DialogResponder::setMessageBoxAnswer(MessageBoxAnswer answer)
{
    m_messageBoxAnswer = std::move(answer);
}

void DialogResponder::setFileDialogAnswer(FileDialogAnswer answer)
{
    m_fileDialogAnswer = std::move(answer);
}

void DialogResponder::setDialogAnswer(DialogAnswer answer)
{
    m_dialogAnswer = std::move(answer);
}

const QList<MessageBoxRequest> &DialogResponder::messageBoxes() const
{
    return m_messageBoxes;
}

const QList<FileDialogRequest> &DialogResponder::fileDialogs() const
{
    return m_fileDialogs;
}

int DialogResponder::dialogCount() const
{
    return m_dialogCount;
}

void DialogResponder::clear()
{
    // Only the records and counters are reset; the answer functions and the quit observer stay
    // set.
    m_messageBoxes.clear();
    m_fileDialogs.clear();
    m_dialogCount = 0;
    m_quitCount = 0;
}

int DialogResponder::quitCount() const
{
    return m_quitCount;
}

void DialogResponder::setQuitObserver(std::function<void()> observer)
{
    m_quitObserver = std::move(observer);
}

void DialogResponder::answerQuit()
{
    ++m_quitCount;
    if (m_quitObserver)
        m_quitObserver();
}

int DialogResponder::answerMessageBox(const QVariantMap &request)
{
    const MessageBoxRequest box = MessageBoxRequest::fromMap(request);
    m_messageBoxes.append(box);
    if (m_messageBoxAnswer)
        return m_messageBoxAnswer(box);
    if (box.buttons.isEmpty())
        return -1;
    // The answer is an index into the buttons: with three buttons and defaultButton 2 it is 2,
    // with defaultButton -1 it is 0.
    return box.defaultButton >= 0 ? box.defaultButton : 0;
}

QVariantMap DialogResponder::answerFileDialog(const QVariantMap &request)
{
    FileDialogRequest dialog = FileDialogRequest::fromMap(request);
    // Recorded before the answer function runs, so a filter the function changes shows in the
    // returned map but not in the record.
    m_fileDialogs.append(dialog);
    const QString path = m_fileDialogAnswer ? m_fileDialogAnswer(dialog) : QString();
    QVariantMap answer;
    answer.insert(QStringLiteral("path"), path);
    answer.insert(QStringLiteral("selectedFilter"), dialog.selectedFilter);
    return answer;
}

int DialogResponder::answerDialog(QObject *dialog)
{
    ++m_dialogCount;
    return m_dialogAnswer ? m_dialogAnswer(qobject_cast<QDialog *>(dialog)) : QDialog::Rejected;
}

} // namespace vexa
