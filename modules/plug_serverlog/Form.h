#pragma once

#include "frame/logviewer/LogViewerForm.h"

namespace Ui {
class Form;
}

namespace plug_serverlog {

// The logs of the server's data exchange with devices: the day's files of one data
// concentrator, chosen by its number, or of one wireless M-Bus device.
class Form : public talvix::LogViewerForm
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

protected:
    void initFilters() override;
    bool checkFilters() override;
    void saveFilters() override;
    QString listCommand() const override;
    void addListParameters() override;

private:
    // The filter widgets whose values the list request keeps, in the order it saves them.
    QList<QWidget*> keptFilters() const;

    Ui::Form* ui;
};

} // namespace plug_serverlog
