#pragma once

#include <QDialog>

namespace Ui {
class DialogManuf;
}

namespace base_session {
class Interface;
}

namespace base_transport {
class Interface;
}

namespace plug_makers {

// The editor of one manufacturer: a new one (id below 1) is added, a stored one updated.
// Accepted only once the server has saved it.
class DialogManuf : public QDialog
{
    Q_OBJECT

public:
    explicit DialogManuf(QWidget* parent);
    ~DialogManuf() override;

    // Shows the manufacturer; always true.
    bool init(base_session::Interface* session, base_transport::Interface* transport, qint64 id, const QString& name,
              const QString& note);

private slots:
    void on_pushButton_OK_clicked();
    void on_pushButton_Cancel_clicked();

private:
    Ui::DialogManuf* ui;
    base_session::Interface* session = nullptr;
    base_transport::Interface* transport = nullptr;
    qint64 id = 0;
};

} // namespace plug_makers
