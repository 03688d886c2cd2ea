#pragma once

#include <QFileDialog>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QVariantMap>

class QDialog;

// Every modal question the libraries put to the user goes through these functions:
// the message boxes of both families, the file dialogs and the modal dialogs such as
// the chart's print preview, and the ending of the application.
//
// Test seam: while a vexa::DialogResponder (widgets/DialogResponder.h) is installed on
// the application, nothing is shown. The responder receives each request, records it
// and answers it: a message box with the index of a button (-1: closed without one),
// a file dialog with a path (empty: cancelled), a modal dialog with a result code. The
// responder is found through a property of the application object and called through
// Qt's meta-object system, so it also answers the copies of these libraries that each
// plug-in carries. Opening files goes through QDesktopServices, which tests redirect
// with QDesktopServices::setUrlHandler("file", recorder, "slot").
namespace vexa {

struct MessageBoxButton
{
    // A standard button, or NoButton for a button with its own text.
    QMessageBox::StandardButton standard = QMessageBox::NoButton;
    QString text;
};

struct MessageBoxRequest
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget *parent = nullptr;
    QString caption;
    QString text;
    QList<MessageBoxButton> buttons; // in the order the box shows them
    int defaultButton = -1;          // index into buttons, -1: none named

    // The index of a button, -1 when the box has no such button.
    int indexOf(QMessageBox::StandardButton standard) const;
    int indexOf(const QString &text) const;

    QVariantMap toMap() const;
    static MessageBoxRequest fromMap(const QVariantMap &map);
};

enum class FileDialogKind { OpenFile, SaveFile, ExistingDirectory };

struct FileDialogRequest
{
    FileDialogKind kind = FileDialogKind::OpenFile;
    QWidget *parent = nullptr;
    QString caption;
    QString directory;
    QString filter;
    QString selectedFilter; // in: the filter offered first; out: the one chosen
    QFileDialog::Options options;

    QVariantMap toMap() const;
    static FileDialogRequest fromMap(const QVariantMap &map);
};

// Shows the box modally; returns the index of the pressed button, -1 when none was.
int execMessageBox(const MessageBoxRequest &request);
int execMessageBox(QMessageBox::Icon icon, QWidget *parent, const QString &caption, const QString &text,
                   const QList<MessageBoxButton> &buttons, int defaultButton = -1);

// The name a save goes to: the typed name with the suffix of the chosen file type
// ("Документ PDF (*.pdf)" gives ".pdf") added unless the name already ends with one of that
// type's suffixes (in any case). A name with a dot of its own but another ending gets it
// too ("companies.sqlmyquery" as a query: "companies.sqlmyquery.sql"), so the file is of
// the chosen type and the lists of that type find it. With no type chosen, the first one
// of the list counts, as the dialog offers it first. A type that takes any name ("(*)")
// adds nothing. Every save of a chosen type names its file by this rule.
QString withFilterSuffix(const QString &fileName, const QString &filters, const QString &chosenFilter);

// QFileDialog's static functions behind the seam; an empty result means cancelled. The
// save dialog adds the chosen file type's suffix by withFilterSuffix.
QString getOpenFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter,
                        QString *selectedFilter = nullptr, QFileDialog::Options options = {});
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter,
                        QString *selectedFilter = nullptr, QFileDialog::Options options = {});
QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &directory,
                             QFileDialog::Options options = QFileDialog::ShowDirsOnly);

// QDialog::exec behind the seam.
int execDialog(QDialog *dialog);
// Ends the application's event loop (QCoreApplication::quit) behind the seam: with a
// responder installed the request is recorded and the application goes on.
void quitApplication();

} // namespace vexa
