#pragma once

#include "frame/FormFrame.h"

class QDateTime;
class QJsonArray;
class QSpinBox;

namespace Ui {
class Form;
}

namespace plug_speedtest {

// Measures how long the server takes to accept a block of the chosen size and answer
// "SpeedAnalyse", and prints a time-stamped protocol with the server's lines.
class Form : public talvix::FormFrame
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

protected:
    bool initInterface(const QJsonObject& parameters) override;

private slots:
    void on_spinBox_Data_valueChanged(int value);
    void on_spinBox_TimeOut_valueChanged(int value);
    void on_pushButton_clicked();

private:
    void restoreValue(QSpinBox* spinBox, int defaultValue);
    void saveValue(const QObject* spinBox, int value);
    void appendStamped(const QDateTime& time, const QString& text);
    void appendReply(const QJsonArray& rows);
    void appendLine(const QString& text);

    Ui::Form* ui;
};

} // namespace plug_speedtest
