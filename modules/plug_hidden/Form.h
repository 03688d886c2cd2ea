#pragma once

#include "frame/FormFrame.h"

namespace Ui {
class Form;
}

namespace plug_hidden {

// The hidden test page: a welcome, three pages, and on the first one a button that runs
// away from the mouse nine times and, pressed, powers the computer off after a warning.
class Form : public talvix::FormFrame
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    bool initInterface(const QJsonObject& parameters) override;

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_3_clicked();
    void on_toolButton_NotClick_clicked();
    void on_stackedWidget_currentChanged(int index);

private:
    void centreButton();
    // Moves the button to a random place inside its frame; it stays put without room.
    void jumpButton();
    void resetEscapes();

    Ui::Form* ui;
};

} // namespace plug_hidden
