#pragma once

#include "frame/BatchForm.h"
#include "frame/MeterCatalogue.h"

namespace Ui {
class Form;
}

class QComboBox;

namespace talvix {
struct AccountListLine;
}

namespace plug_billacctedit {

// The personal account editor: a batch of new accounts (entered by hand, with the fill
// actions or from an account list file), or one existing account in the same table. The
// personal accounts list opens it with the organisation and address, and New or the
// LicAccountId.
class Form : public talvix::BatchForm
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

private slots:
    void on_pushButton_Save_clicked();
    void on_toolButton_OpenFile_clicked();

private:
    bool readParameters(talvix::OpeningParameters* reader) override;
    bool loadData() override;
    bool loadRecord(QJsonObject* record);
    bool loadObjects() override;
    void appendRow(int row) override;
    void fillRecordRow(const QJsonObject& record);
    void fillFileRow(int row, const talvix::AccountListLine& line);
    bool rowObject(int row, QJsonObject* account) override;

    Ui::Form* ui;
    talvix::MeterCatalogue catalogue;
    qint64 companyId = 0;
    qint64 licAccountId = 0;
    qint64 addressId = 0;
};

} // namespace plug_billacctedit
