#pragma once

#include "frame/FormFrame.h"

#include <QVariant>

class QJsonArray;
class QListWidgetItem;

namespace Ui {
class LogViewerForm;
}

namespace talvix {

// The form of the server's log viewers: a day's log files listed by a module's filter,
// one file loaded and shown with its lines coloured by kind on a light or dark
// background, searched and saved. A module gives its filter rows (its designer form, set
// up in filterPanel()), the list command with its parameters and the filter state it
// keeps; the list, the file request, the rendering, the search, the sorting and the save
// are the same for every viewer.
class LogViewerForm : public FormFrame
{
    Q_OBJECT

public:
    LogViewerForm(QWidget* parent, module::Interface* module);
    ~LogViewerForm() override;

    // Lists the chosen day's files; false with lastError set.
    bool loadFileList();

protected:
    bool initInterface(const QJsonObject& parameters) override;

    // The empty panel between the date and the list button that holds the module's filters.
    QWidget* filterPanel() const;
    // Lists only the files the server could open ("open" true) and counts the others.
    void listOpenedFilesOnly() { openedOnly = true; }

    // The module's filters: set them up and restore what they keep, at the start.
    virtual void initFilters();
    // Before a list request: false, with lastError set, sends nothing and keeps the view.
    virtual bool checkFilters();
    // What a list request that passed the check keeps of the filters.
    virtual void saveFilters();
    virtual QString listCommand() const = 0;
    // The list command's parameters after "Date".
    virtual void addListParameters() = 0;

    // The per-user value of a filter widget (line edit, spin box, check box, combo box),
    // under the state key and its object name.
    void saveWidget(QWidget* widget);
    void restoreWidget(QWidget* widget);
    // Keeps the state of the dark background box.
    void saveDarkChoice();

private slots:
    void on_pushButton_clicked();
    void on_listWidget_Files_itemClicked(QListWidgetItem* item);
    void on_toolButton_Save_clicked();
    void on_checkBox_Sort_toggled(bool checked);
    void on_toolButton_Search_clicked();
    void on_checkBox_Dark_toggled(bool checked);

private:
    bool sendRequest();
    void listFiles(const QJsonArray& elements);
    void sortFiles();
    void showLog();
    QString dateText() const;
    QVariant savedValue(const QString& suffix, const QVariant& defaultValue) const;
    void saveValue(const QString& suffix, const QVariant& value);

    Ui::LogViewerForm* ui;
    // The loaded file, each line followed by a line feed.
    QString logText;
    // The folder of the last saved file, with a trailing separator.
    QString saveDir;
    bool openedOnly = false;
};

} // namespace talvix
