#pragma once

#include "frame/listform/ListForm.h"

class QCheckBox;
class QLineEdit;

namespace Ui {
class Form;
}

namespace plug_consumers {

// The subscribers of one organisation, narrowed to an address and by name, phone and
// e-mail; opens a subscriber's information and editor and deletes subscribers.
class Form : public talvix::ListForm
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

protected:
    QList<talvix::ListColumn> columns() const override;
    QString listCommand() const override;
    bool addListParameters() override;
    bool fillRow(int row, const QJsonObject& record) override;
    bool initFilters(const QJsonObject& parameters) override;
    void showRecord(qint64 id) override;
    void addRecord() override;
    void editRecord(qint64 id) override;
    talvix::ListDelete deleteRequest() const override;

private:
    // A text filter: a check box that turns its line edit on, both saved per user.
    void addTextFilter(const char* key, const QCheckBox* check, const QLineEdit* edit);

    Ui::Form* ui;
};

} // namespace plug_consumers
