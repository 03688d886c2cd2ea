#pragma once

#include "frame/BatchForm.h"
#include "frame/MeterCatalogue.h"

#include <memory>

namespace Ui {
class Form;
}

class QComboBox;

namespace plug_consumeredit {

// The subscriber editor: a batch of new subscribers (entered by hand, with the fill
// actions and generated passwords, or from a subscriber list file), or one existing
// subscriber in the same table. The subscribers list opens it with the organisation and
// address, and New or the AbonentId; One shows one subscriber with the addresses bound to
// it, read only.
class Form : public talvix::BatchForm
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

private slots:
    void on_pushButton_Save_clicked();
    void on_toolButton_OpenFile_clicked();
    void on_action_GeneratePas_triggered();
    void on_action_AllGeneratePas_triggered();

private:
    bool readParameters(talvix::OpeningParameters* reader) override;
    bool loadData() override;
    bool loadRecord(QJsonObject* record);
    bool loadBatch(const QJsonObject& record);
    bool loadOne(const QJsonObject& record);
    bool loadObjects() override;
    void appendRow(int row) override;
    void fillRecordRow(const QJsonObject& record);
    void generatePasswords(int first, int last);
    bool rowObject(int row, QJsonObject* abonent) override;
    // Account types 1 to 3 ("root", administrators and operators with extended access).
    bool isPrivileged() const;

    Ui::Form* ui;
    talvix::MeterCatalogue catalogue;
    // The organisations of the one-subscriber view; without parent and never shown.
    std::unique_ptr<QComboBox> companyList;
    qint64 companyId = 0;
    qint64 abonentId = 0;
    qint64 addressId = 0;
    bool isOne = false;
};

} // namespace plug_consumeredit
