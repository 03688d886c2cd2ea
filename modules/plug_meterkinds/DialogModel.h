#pragma once

#include <QDialog>
#include <QJsonObject>

namespace Ui {
class DialogModel;
}

namespace base_session {
class Interface;
}

namespace base_transport {
class Interface;
}

namespace plug_meterkinds {

// The editor of one meter model: a new one (id below 1) is added, a stored one updated. A
// manufacturer the server does not know yet is added first. Accepted only once the server
// has saved the model.
class DialogModel : public QDialog
{
    Q_OBJECT

public:
    explicit DialogModel(QWidget* parent);
    ~DialogModel() override;

    // Fills the choices and shows the model; false with lastError() set when a list cannot
    // be filled.
    bool init(base_session::Interface* session, base_transport::Interface* transport, qint64 modelId, qint64 manufId,
              const QString& name, quint16 resCode, int interval, const QJsonObject& data);
    QString lastError() const { return m_lastError; }

private slots:
    void on_pushButton_Cancel_clicked();
    void on_comboBox_Manuf_currentIndexChanged(int index);
    void on_checkBox_Pov_toggled(bool checked);
    void on_pushButton_OK_clicked();
    void on_checkBox_LoRa_toggled(bool checked);

private:
    bool fillChoices();
    void showModel(qint64 manufId, const QString& name, quint16 resCode, int interval, const QJsonObject& data);
    // Adds the manufacturer on the server and makes it the chosen one; false with
    // lastError() set.
    bool addManufacturer(const QString& manufName, qint64* id);
    // Sends the model; false with the transport's error.
    bool saveModel(const QString& name, qint64 manufId);

    Ui::DialogModel* ui;
    base_session::Interface* session = nullptr;
    base_transport::Interface* transport = nullptr;
    bool initialising = true;
    QString m_lastError;
    qint64 modelId = 0;
};

} // namespace plug_meterkinds
