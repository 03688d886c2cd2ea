#pragma once

#include "frame/listform/ListForm.h"

namespace Ui {
class Form;
}

class QCheckBox;
class QLineEdit;

namespace plug_finder {

// Finds meters, addresses, subscribers or users by up to four full or partial values and
// shows the server's answer, whose columns the server chooses.
class Form : public talvix::ListForm
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

protected:
    bool addListParameters() override;
    bool fillReply(const QJsonArray& rows) override;
    bool initFilters(const QJsonObject& parameters) override;
    void on_toolButton_ActExcel_clicked() override;

private:
    // Shows the search rows of the chosen kind with their captions, all of them emptied.
    void updateSearchFields();
    void fillResultRow(int row, const QJsonArray& values);

    Ui::Form* ui;
    QList<QCheckBox*> checks;
    QList<QLineEdit*> edits;
};

} // namespace plug_finder
