#pragma once

#include "frame/FormFrame.h"

class QJsonArray;
class QListWidgetItem;

namespace Ui {
class Form;
}

namespace vexa {
class Highlighter;
}

namespace plug_sqlconsole {

// A console on the server's database: the administrator's SQL goes to the server as
// typed, the result set comes back into the table. Beside the editor the database's
// tables and fields; queries are kept as .sql files in the profile's data folder.
class Form : public talvix::FormFrame
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    bool updateTable() override;
    void showUpdateHint() override;

protected:
    bool initInterface(const QJsonObject& parameters) override;
    // Runs the query; a statement without a result set is told once the busy text is gone.
    void on_toolButton_ActUpdate_clicked() override;
    void on_toolButton_ActExcel_clicked() override;

private slots:
    void on_listWidget_Tables_itemDoubleClicked(QListWidgetItem* item);
    void on_listWidget_Fields_itemDoubleClicked(QListWidgetItem* item);
    void on_listWidget_Tables_itemClicked(QListWidgetItem* item);
    void on_toolButton_Save_clicked();
    void on_toolButton_Open_clicked();
    void on_comboBox_SavedSQL_currentIndexChanged(int index);

private:
    bool loadDbStructure();
    void fillSavedQueries(const QString& path);
    void loadQueryFile(const QString& path);
    // True when the editor may be replaced: it holds no edited text, or the user agrees.
    bool mayReplaceQuery();
    void insertQuoted(const QListWidgetItem* item);
    void fillResult(const QJsonArray& rows);
    // The statement gave no result set: the server's text, or that it is done.
    QString doneText() const;

    Ui::Form* ui;
    vexa::Highlighter* highlighter = nullptr;
    // The saved-query entry the editor was last loaded from (or emptied by).
    int shownQueryIndex = 0;
    // What the last query's run has to tell after the busy text; empty for a result set.
    QString runMessage;
};

} // namespace plug_sqlconsole
