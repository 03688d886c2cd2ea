#pragma once

#include "frame/listform/ListForm.h"

namespace Ui {
class Form;
}

namespace plug_makers {

// The catalogue of meter manufacturers shared by every organisation: lists them and adds,
// edits and deletes them through DialogManuf.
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
    // Runs the editor for the manufacturer (id 0: a new one); refreshes after a save.
    void runEditor(qint64 id, const QString& name, const QString& note);

    Ui::Form* ui;
};

} // namespace plug_makers
