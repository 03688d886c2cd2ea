#pragma once

#include "frame/listform/DialogListForm.h"

namespace Ui {
class Form;
}

class QComboBox;

namespace plug_meterkinds {

// The catalogue of meter models shared by every organisation, filtered by manufacturer and
// resource; adds and edits models through DialogModel and deletes them.
class Form : public talvix::DialogListForm
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

protected:
    bool addListParameters() override;
    bool fillRow(int row, const QJsonObject& record) override;
    bool initFilters(const QJsonObject& parameters) override;
    // A model without a manufacturer cannot be edited.
    bool mayEditRow(int row) override;
    std::unique_ptr<QDialog> newEditor(qint64 id, int row) override;
    talvix::ListDelete deleteRequest() const override;

private:
    // The catalogue keeps its filters as indexes, not as item texts.
    void bindFilterIndex(QComboBox* filter);

    Ui::Form* ui;
};

} // namespace plug_meterkinds
