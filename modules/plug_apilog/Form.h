#pragma once

#include "frame/logviewer/LogViewerForm.h"

namespace Ui {
class Form;
}

namespace plug_apilog {

// The logs of the server's API scripts: the day's files written by one script, those
// that never reached their closing line, or those that hold (or lack) a text. Only the
// files the server could open are listed.
class Form : public talvix::LogViewerForm
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

protected:
    QString listCommand() const override;
    void addListParameters() override;

private:
    Ui::Form* ui;
};

} // namespace plug_apilog
