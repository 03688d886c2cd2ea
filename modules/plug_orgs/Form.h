#pragma once

#include "frame/listform/ListForm.h"

namespace Ui {
class Form;
}

class QCheckBox;
class QLineEdit;

namespace plug_orgs {

// The organisations kept on the server, filtered by name, e-mail and phone; adds and edits
// them through DialogCompany and deletes them.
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
    void addRecord() override;
    void editRecord(qint64 id) override;
    talvix::ListDelete deleteRequest() const override;
    QString exportHeader() const override;

private:
    // A ticked filter goes as typed; ticked and empty, it refuses the load with its message.
    bool addTextFilter(const char* key, const QCheckBox* check, const QLineEdit* edit, const QString& emptyError);
    // Runs the editor (id 0: a new organisation); refreshes after a save.
    void runEditor(qint64 id, const QStringList& texts);

    Ui::Form* ui;
};

} // namespace plug_orgs
