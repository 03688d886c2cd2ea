#pragma once

#include <QDialog>

namespace Ui {
class DialogSplashAdr;
}

namespace plug_addresses {

// The walk-by export's busy window: what is being requested, a running busy indicator
// and a cancel button. Its texts are shown as written.
class DialogSplashAdr : public QDialog
{
    Q_OBJECT

public:
    explicit DialogSplashAdr(QWidget* parent);
    ~DialogSplashAdr() override;

    void showStatus(const QString& text);
    void hideStatus();

signals:
    void cancel();

private:
    Ui::DialogSplashAdr* ui;
};

} // namespace plug_addresses
