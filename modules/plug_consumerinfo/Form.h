#pragma once

#include "frame/FormFrame.h"

namespace Ui {
class Form;
}

namespace plug_consumerinfo {

// One subscriber as the subscriber list opens it: the name of the organisation, the
// subscriber id it was handed and the subscriber's record from the server.
class Form : public talvix::FormFrame
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

protected:
    bool initInterface(const QJsonObject& parameters) override;

private:
    bool showCompany(qint64 companyId);
    void showRecord(const QJsonObject& record);

    Ui::Form* ui;
};

} // namespace plug_consumerinfo
