#pragma once

#include "widgets/Dialogs.h"

#include <QObject>
#include <functional>

class QDialog;

namespace vexa {

// Answers the libraries' modal questions in place of the user (see widgets/Dialogs.h).
// Constructing one installs it on the application, destroying it removes it again; only
// one is installed at a time. Without an answer function it answers a message box with
// its default button (the first button when none is named), a file dialog with an empty
// path and a modal dialog with QDialog::Rejected. Every request is recorded.
//
//     vexa::DialogResponder responder;
//     responder.setMessageBoxAnswer([](const vexa::MessageBoxRequest &box) {
//         return box.indexOf(QObject::tr("Отмена"));
//     });
//     ... code that asks ...
//     QCOMPARE(responder.messageBoxes().size(), 1);
class DialogResponder : public QObject
{
    Q_OBJECT

public:
    using MessageBoxAnswer = std::function<int(const MessageBoxRequest &)>;
    using FileDialogAnswer = std::function<QString(FileDialogRequest &)>;
    using DialogAnswer = std::function<int(QDialog *)>;

    explicit DialogResponder(QObject *parent = nullptr);
    ~DialogResponder() override;

    void setMessageBoxAnswer(MessageBoxAnswer answer);
    void setFileDialogAnswer(FileDialogAnswer answer);
    void setDialogAnswer(DialogAnswer answer);

    const QList<MessageBoxRequest> &messageBoxes() const;
    const QList<FileDialogRequest> &fileDialogs() const;
    int dialogCount() const;
    // How often the application was asked to end.
    int quitCount() const;
    // Called on each request to end the application, after it was counted.
    void setQuitObserver(std::function<void()> observer);
    void clear();

    // Called by the libraries through the meta-object system.
    Q_INVOKABLE int answerMessageBox(const QVariantMap &request);
    Q_INVOKABLE QVariantMap answerFileDialog(const QVariantMap &request);
    Q_INVOKABLE int answerDialog(QObject *dialog);
    Q_INVOKABLE void answerQuit();

    // The installed responder, or null.
    static QObject *installed();

private:
    MessageBoxAnswer m_messageBoxAnswer;
    FileDialogAnswer m_fileDialogAnswer;
    DialogAnswer m_dialogAnswer;
    QList<MessageBoxRequest> m_messageBoxes;
    QList<FileDialogRequest> m_fileDialogs;
    int m_dialogCount = 0;
    int m_quitCount = 0;
    std::function<void()> m_quitObserver;
};

} // namespace vexa
