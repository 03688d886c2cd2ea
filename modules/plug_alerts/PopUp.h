#pragma once

#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

class QGridLayout;
class QLabel;

namespace plug_alerts {

// The notification: a dark, rounded, semi-transparent panel at the bottom right of the
// work area that fades in, shows a text with a link and fades out after a given time.
class PopUp : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(float popupOpacity READ getPopupOpacity WRITE setPopupOpacity)

public:
    // Distance of the panel from the work area's right and bottom edges.
    static constexpr int kScreenMargin = 36;

    PopUp();

    float getPopupOpacity() const { return popupOpacity; }
    void setPopupOpacity(float opacity);
    // At once, without fading: at logout, or when the user follows the link.
    void hideNow();

signals:
    void labelClick();

public slots:
    void setPopupText(const QString& text);
    // Hides QWidget::show on purpose: the notification always fades in.
    void show(int seconds = 60);
    void hideAnimation();
    void on_LinkActivated(const QString& link);
    // Hides the window once it has faded out completely.
    void hide();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* label;
    QGridLayout* layout;
    QPropertyAnimation animation;
    QTimer timer;
    float popupOpacity = 0.0F;
};

} // namespace plug_alerts
