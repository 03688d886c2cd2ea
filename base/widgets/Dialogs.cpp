/*
 * Asks the user through message boxes, file dialogs and modal dialogs, or asks an installed
 * DialogResponder instead. Each asking function looks the responder up first; when there is one,
 * no window is shown and the request is passed on by method name. Message box and file requests
 * travel as variant maps, so toMap and fromMap of a request type must agree on keys and value
 * types. Answers come back in the same form as from the real dialog: a button index, a path or a
 * result code. Save names additionally get the suffix of the chosen filter.
 */
#include "widgets/Dialogs.h"

#include "widgets/DialogResponder.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QPushButton>

namespace vexa {

namespace {

// Keys of the request maps handed to the responder.
const QString KeyIcon = QStringLiteral("icon");
const QString KeyParent = QStringLiteral("parent");
const QString KeyCaption = QStringLiteral("caption");
const QString KeyText = QStringLiteral("text");
const QString KeyStandardButtons = QStringLiteral("standardButtons");
const QString KeyButtonTexts = QStringLiteral("buttonTexts");
const QString KeyDefaultButton = QStringLiteral("defaultButton");
const QString KeyKind = QStringLiteral("kind");
const QString KeyDirectory = QStringLiteral("directory");
const QString KeyFilter = QStringLiteral("filter");
const QString KeySelectedFilter = QStringLiteral("selectedFilter");
const QString KeyOptions = QStringLiteral("options");
// This key and the one for the selected filter are also spelled out in
// DialogResponder::answerFileDialog, so a change here must be made there too.
const QString KeyPath = QStringLiteral("path");

// The suffixes a file type's patterns name: "Архив (*.tar.gz *.tgz)" gives "tar.gz" and
// "tgz". None when a pattern takes any name ("(*)", "(*.*)") or names no plain suffix.
QStringList filterSuffixes(const QString &filter)
{
    const int open = filter.lastIndexOf(QLatin1Char('('));
    const int close = filter.lastIndexOf(QLatin1Char(')'));
    // The last pair of brackets counts, so brackets earlier in the description do no harm. A
    // filter without brackets is read as bare patterns.
    const QString patterns = open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
    // Takes "*." followed by characters other than wildcards and square brackets: "*.tar.gz"
    // captures "tar.gz", while "*.*" and "*" do not match.
    static const QRegularExpression suffixPattern(QStringLiteral("^\\*\\.([^*?\\[\\]]+)$"));
    QStringList suffixes;
    for (const QString &pattern : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = suffixPattern.match(pattern);
        // One such pattern empties the whole result, even after suffixes were found: "(*.txt *)"
        // gives none, because the filter accepts any name.
        if (!match.hasMatch())
            return {};
        suffixes << match.captured(1);
    }
    return suffixes;
}

QWidget *widgetFrom(const QVariant &value)
{
    // Gives null for a missing value as well as for an object that is no widget.
    return qobject_cast<QWidget *>(value.value<QObject *>());
}

QVariant widgetValue(QWidget *widget)
{
    // Stored as a QObject pointer because widgetFrom reads that type back.
    return QVariant::fromValue<QObject *>(widget);
}

// Call only while a responder is installed. The direct connection runs the method before
// invokeMethod returns, so the answer is filled by the time it is read. If the call fails, the map
// stays empty and the path is empty, as after a cancelled dialog.
QString askFileDialog(const FileDialogRequest &request, QString *selectedFilter)
{
    QObject *responder = DialogResponder::installed();
    QVariantMap answer;
    QMetaObject::invokeMethod(responder, "answerFileDialog", Qt::DirectConnection, Q_RETURN_ARG(QVariantMap, answer),
                              Q_ARG(QVariantMap, request.toMap()));
    if (selectedFilter)
        *selectedFilter = answer.value(KeySelectedFilter).toString();
    return answer.value(KeyPath).toString();
}

FileDialogRequest fileRequest(FileDialogKind kind, QWidget *parent, const QString &caption, const QString &directory,
                              const QString &filter, const QString *selectedFilter, QFileDialog::Options options)
{
    FileDialogRequest request;
    request.kind = kind;
    request.parent = parent;
    request.caption = caption;
    request.directory = directory;
    request.filter = filter;
    request.selectedFilter = selectedFilter ? *selectedFilter : QString();
    request.options = options;
    return request;
}

using FileNameDialog = QString (*)(QWidget *, const QString &, const QString &, const QString &, QString *,
                                   QFileDialog::Options);

// Asks the responder when one is installed, otherwise shows Qt's dialog.
QString askForFile(FileDialogKind kind, FileNameDialog show, QWidget *parent, const QString &caption,
                   const QString &directory, const QString &filter, QString *selectedFilter,
                   QFileDialog::Options options)
{
    if (DialogResponder::installed()) {
        // The filter pointer is used twice: its present value goes into the request as the
        // preselected filter, and the answer is written back through it.
        return askFileDialog(fileRequest(kind, parent, caption, directory, filter, selectedFilter, options),
                             selectedFilter);
    }
    return show(parent, caption, directory, filter, selectedFilter, options);
}

} // namespace

// The result is the position of the first match in the request, the same index that execMessageBox
// returns, or -1.
int MessageBoxRequest::indexOf(QMessageBox::StandardButton standard) const
{
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons.at(i).standard == standard)
            return i;
    }
    return -1;
}

int MessageBoxRequest::indexOf(const QString &buttonText) const
{
    for (int i = 0; i < buttons.size(); ++i) {
        // Buttons with a standard role are passed over even when their text matches; look those up
        // by their role.
        if (buttons.at(i).standard == QMessageBox::NoButton && buttons.at(i).text == buttonText)
            return i;
    }
    return -1;
}

// The buttons are split into two parallel lists, roles and texts, and entry i of both describes
// button i. Keep the order, since defaultButton and the answer are indexes into it.
QVariantMap MessageBoxRequest::toMap() const
{
    QVariantList standards;
    QStringList texts;
    for (const MessageBoxButton &button : buttons) {
        standards.append(int(button.standard));
        texts.append(button.text);
    }
    QVariantMap map;
    map.insert(KeyIcon, int(icon));
    map.insert(KeyParent, widgetValue(parent));
    map.insert(KeyCaption, caption);
    map.insert(KeyText, text);
    map.insert(KeyStandardButtons, standards);
    map.insert(KeyButtonTexts, texts);
    map.insert(KeyDefaultButton, defaultButton);
    return map;
}

MessageBoxRequest MessageBoxRequest::fromMap(const QVariantMap &map)
{
    MessageBoxRequest request;
    request.icon = QMessageBox::Icon(map.value(KeyIcon).toInt());
    request.parent = widgetFrom(map.value(KeyParent));
    request.caption = map.value(KeyCaption).toString();
    request.text = map.value(KeyText).toString();
    const QVariantList standards = map.value(KeyStandardButtons).toList();
    const QStringList texts = map.value(KeyButtonTexts).toStringList();
    // Rebuilds the pairs and stops at the shorter list, so a surplus entry in either one is
    // dropped.
    for (int i = 0; i < standards.size() && i < texts.size(); ++i)
        request.buttons.append({QMessageBox::StandardButton(standards.at(i).toInt()), texts.at(i)});
    // A missing key must read as -1, no default; a plain toInt would give 0 and name the first
    // button.
    request.defaultButton = map.value(KeyDefaultButton, -1).toInt();
    return request;
}

QVariantMap FileDialogRequest::toMap() const
{
    QVariantMap map;
    map.insert(KeyKind, int(kind));
    map.insert(KeyParent, widgetValue(parent));
    map.insert(KeyCaption, caption);
    map.insert(KeyDirectory, directory);
    map.insert(KeyFilter, filter);
    map.insert(KeySelectedFilter, selectedFilter);
    map.insert(KeyOptions, int(options));
    return map;
}

FileDialogRequest FileDialogRequest::fromMap(const QVariantMap &map)
{
    FileDialogRequest request;
    request.kind = FileDialogKind(map.value(KeyKind).toInt());
    request.parent = widgetFrom(map.value(KeyParent));
    request.caption = map.value(KeyCaption).toString();
    request.directory = map.value(KeyDirectory).toString();
    request.filter = map.value(KeyFilter).toString();
    request.selectedFilter = map.value(KeySelectedFilter).toString();
    request.options = QFileDialog::Options(map.value(KeyOptions).toInt());
    return request;
}

// Returns the index of the pressed button in request.buttons, not its standard code. A responder's
// answer is passed on unchecked, and -1 remains if the call to it fails.
int execMessageBox(const MessageBoxRequest &request)
{
    if (QObject *responder = DialogResponder::installed()) {
        int answer = -1;
        QMetaObject::invokeMethod(responder, "answerMessageBox", Qt::DirectConnection, Q_RETURN_ARG(int, answer),
                                  Q_ARG(QVariantMap, request.toMap()));
        return answer;
    }
    // Built as QMessageBox's static functions build their boxes; buttons with their own
    // text take the action role, as the classic static functions give them.
    QMessageBox box(request.icon, request.caption, request.text, QMessageBox::NoButton, request.parent);
    // Texts often carry the server's words: never let them be read as markup.
    box.setTextFormat(Qt::PlainText);
    // Kept in the order of the request, because the box lays its buttons out by the platform's
    // rules and its own order cannot give the index.
    QList<QAbstractButton *> buttons;
    for (const MessageBoxButton &button : request.buttons) {
        if (button.standard != QMessageBox::NoButton)
            buttons.append(box.addButton(button.standard));
        else
            buttons.append(box.addButton(button.text, QMessageBox::ActionRole));
    }
    // An index outside the list names no default and leaves the choice to the box.
    if (request.defaultButton >= 0 && request.defaultButton < buttons.size())
        box.setDefaultButton(qobject_cast<QPushButton *>(buttons.at(request.defaultButton)));
    box.exec();
    // clickedButton is null when the box was closed without a button to stand for that, and the
    // search then gives -1.
    return buttons.indexOf(box.clickedButton());
}

int execMessageBox(QMessageBox::Icon icon, QWidget *parent, const QString &caption, const QString &text,
                   const QList<MessageBoxButton> &buttons, int defaultButton)
{
    MessageBoxRequest request;
    request.icon = icon;
    request.parent = parent;
    request.caption = caption;
    request.text = text;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    return execMessageBox(request);
}

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter,
                        QString *selectedFilter, QFileDialog::Options options)
{
    return askForFile(FileDialogKind::OpenFile, &QFileDialog::getOpenFileName, parent, caption, directory, filter,
                      selectedFilter, options);
}

// Appends the first suffix of the filter in force unless the name already ends in one of its
// suffixes. With "Text (*.txt);;All (*)" and no chosen filter, "report" becomes "report.txt" and
// "report.v2" becomes "report.v2.txt"; with "All (*)" chosen, both stay as they are.
QString withFilterSuffix(const QString &fileName, const QString &filters, const QString &chosenFilter)
{
    // An empty name means the dialog was cancelled and must stay empty; a suffix would turn it
    // into a file name.
    if (fileName.isEmpty())
        return fileName;
    // Without a chosen filter the first entry of the ";;" list counts.
    const QString filter = chosenFilter.isEmpty() ? filters.section(QStringLiteral(";;"), 0, 0) : chosenFilter;
    const QStringList suffixes = filterSuffixes(filter);
    if (suffixes.isEmpty())
        return fileName;
    // Only the name counts: a dot in a folder is no suffix.
    const QString name = QFileInfo(fileName).fileName();
    // Any suffix of the filter will do, in any case: under "(*.tar.gz *.tgz)" the name "a.TGZ" is
    // kept.
    for (const QString &suffix : suffixes) {
        if (name.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
            return fileName;
    }
    // A name typed with a dot at its end gets the suffix after that dot.
    return fileName + (fileName.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) + suffixes.first();
}

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter,
                        QString *selectedFilter, QFileDialog::Options options)
{
    // A local copy, because the suffix depends on the chosen filter even when the caller passes no
    // pointer for it.
    QString chosen = selectedFilter ? *selectedFilter : QString();
    const QString fileName = askForFile(FileDialogKind::SaveFile, &QFileDialog::getSaveFileName, parent, caption,
                                        directory, filter, &chosen, options);
    if (selectedFilter)
        *selectedFilter = chosen;
    return withFilterSuffix(fileName, filter, chosen);
}

QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &directory,
                             QFileDialog::Options options)
{
    // Qt's folder dialog takes no filters and so does not fit the function type askForFile
    // expects; the choice between responder and dialog is repeated here.
    if (DialogResponder::installed()) {
        return askFileDialog(
            fileRequest(FileDialogKind::ExistingDirectory, parent, caption, directory, QString(), nullptr, options),
            nullptr);
    }
    return QFileDialog::getExistingDirectory(parent, caption, directory, options);
}

// The responder receives the dialog itself and may read or fill its widgets, but the dialog is not
// executed here. Rejected stands if the call fails.
int execDialog(QDialog *dialog)
{
    if (QObject *responder = DialogResponder::installed()) {
        int answer = QDialog::Rejected;
        QMetaObject::invokeMethod(responder, "answerDialog", Qt::DirectConnection, Q_RETURN_ARG(int, answer),
                                  Q_ARG(QObject *, dialog));
        return answer;
    }
    return dialog->exec();
}

// Callers must expect this to return: with a responder the application simply runs on, and without
// one quit() only asks the event loop to end.
void quitApplication()
{
    if (QObject *responder = DialogResponder::installed()) {
        QMetaObject::invokeMethod(responder, "answerQuit", Qt::DirectConnection);
        return;
    }
    QCoreApplication::quit();
}

} // namespace vexa
