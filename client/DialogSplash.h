#pragma once

#include <QDialog>

namespace Ui {
class DialogSplash;
}

// The busy window shown around server requests: the operation's text, a running busy
// indicator and a cancel button. It is created once and only shown and hidden.
class DialogSplash : public QDialog
{
    Q_OBJECT

public:
    explicit DialogSplash(QWidget* parent);
    ~DialogSplash() override;

    void showStatus(const QString& text);
    void setStatusText(const QString& text);
    void hideStatus();
    QString statusText() const;

signals:
    void cancel();

private:
    Ui::DialogSplash* ui;
};
