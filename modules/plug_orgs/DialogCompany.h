#pragma once

#include <QDialog>

namespace Ui {
class DialogCompany;
}

namespace base_session {
class Interface;
}

namespace base_transport {
class Interface;
}

namespace plug_orgs {

// The editor of one organisation: a new one (id below 1) is added, a stored one updated.
// Accepted only once the server has saved it.
class DialogCompany : public QDialog
{
    Q_OBJECT

public:
    explicit DialogCompany(QWidget* parent);
    ~DialogCompany() override;

    // Shows the organisation; always true.
    bool init(base_session::Interface* session, base_transport::Interface* transport, qint64 id, const QString& name,
              const QString& mail, const QString& phone, const QString& note);

private slots:
    void on_pushButton_OK_clicked();
    void on_pushButton_Cancel_clicked();

private:
    Ui::DialogCompany* ui;
    base_session::Interface* session = nullptr;
    base_transport::Interface* transport = nullptr;
    qint64 id = 0;
};

} // namespace plug_orgs
