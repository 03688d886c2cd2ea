#pragma once

#include "frame/FormFrame.h"

class QPrinter;

namespace Ui {
class Form;
}

namespace plug_sessionmap {

// The map of one address's communication sessions over a month: a row per day, a cell per
// hour, each coloured by how many sessions came and whether some were interrupted; shown,
// previewed and printed on landscape A4, and saved as PDF, ODF or HTML.
class Form : public talvix::FormFrame
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    // Asks the server for each day of the month and shows the map.
    bool updateTable() override;
    // Prints the map with the paper style sheet on the preview's printer.
    void on_Print(QPrinter* printer);

protected:
    bool initInterface(const QJsonObject& parameters) override;

private slots:
    void on_dateEdit_userDateChanged(const QDate& date);
    void on_toolButton_ActPrint_clicked();
    void on_toolButton_ActSave_clicked();

private:
    void setOutputEnabled(bool enabled);
    // One day's row of the map appended to the body; false with the last error set.
    bool appendDay(const QDate& day, qint64 addressId);

    Ui::Form* ui;
    QString m_body;
};

} // namespace plug_sessionmap
