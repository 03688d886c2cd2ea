#pragma once

#include <QDialog>
#include <QJsonObject>

class QComboBox;
class QListWidgetItem;
class QPrinter;

namespace Ui {
class DialogTemplates;
}

namespace plug_reportview {

// The report template editor: name, resource, period kind, object filter, the three HTML
// parts and the settings of the 73 catalogue variables; previews the raw template and
// opens and saves ".jrt" files in its folder. Needs no server.
class DialogTemplates : public QDialog
{
    Q_OBJECT

public:
    DialogTemplates(QWidget* parent, const QString& folder);
    ~DialogTemplates() override;

    // Draws the top part, ten row parts and the bottom part, placeholders unfilled.
    void on_Preview(QPrinter* printer);

public slots:
    // Every way of closing (the close button, the window's button, Escape) asks first
    // when the template differs from the one last built, opened or saved.
    void reject() override;

signals:
    void stopAll();

private slots:
    void on_listWidget_Var_itemClicked(QListWidgetItem* item);
    void on_comboBox_VarTitle_currentIndexChanged(int index);
    void on_toolButton_VarSave_clicked();
    void on_toolButton_New_clicked();
    void on_comboBox_Resource_currentIndexChanged(int index);
    void on_toolButton_PreView_clicked();
    void on_pushButton_Close_clicked();
    void on_toolButton_Open_clicked();
    void on_toolButton_Save_clicked();

private:
    void fillCodeLists();
    void buildDefaultTemplate(bool reset);
    void showVariable(QListWidgetItem* item);
    void loadTemplate(const QJsonObject& reportTemplate);
    QJsonObject templateObject() const;
    QJsonArray listedVariables() const;
    bool isEdited() const;
    static void selectCode(QComboBox* box, const QJsonValue& code);
    static int currentCode(const QComboBox* box);

    Ui::DialogTemplates* ui;
    QString folder;
    bool updating = true;
    int resourceIndex = 0;
    QJsonObject keptTemplate;
};

} // namespace plug_reportview
