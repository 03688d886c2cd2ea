#pragma once

#include "frame/listform/ListForm.h"

namespace Ui {
class Form;
}

class QComboBox;

namespace plug_meterkinds {

// The catalogue of meter models shared by every organisation, filtered by manufacturer and
// resource; adds and edits models through DialogModel and deletes them.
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
    // The catalogue keeps its filters as indexes, not as item texts.
    void bindFilterIndex(QComboBox* filter);
    // Runs the editor; refreshes after a save.
    void runEditor(qint64 modelId, qint64 manufId, const QString& name, quint16 resCode, int interval,
                   const QJsonObject& data);

    Ui::Form* ui;
};

} // namespace plug_meterkinds
