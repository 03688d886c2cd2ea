#pragma once

#include "frame/EditorForm.h"

namespace Ui {
class Form;
}

namespace plug_premiseedit {

// The object editor: adds one named object or a numbered series of objects to an address,
// or changes one object's type and name. Other modules open it with the address and either
// New or the object.
class Form : public talvix::EditorForm
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

private slots:
    void on_pushButton_Cancel_clicked();
    void on_pushButton_Save_clicked();
    void on_lineEdit_NewObj_textChanged(const QString& text);
    void on_lineEdit_UpdObj_textChanged(const QString& text);
    void on_spinBox_NewCount_valueChanged(int count);

private:
    bool readParameters(talvix::OpeningParameters* reader) override;
    bool loadData() override;
    bool prepareNew();
    bool prepareUpdate();
    void updateSaveButton();
    void setSeriesRowsShown(bool series);
    void addSaveParameters();

    Ui::Form* ui;
    qint64 companyId = 0;
    qint64 addressId = 0;
    qint64 objectId = 0;
};

} // namespace plug_premiseedit
