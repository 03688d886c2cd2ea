/*
 * Drives the notification with one opacity animation and one timer. show places the window, fades
 * it in and starts the timer; the timeout, or a click on the link, starts the fade-out, and the
 * end of that hides the window. Both fades run through the popupOpacity property, whose value
 * tells hide which of them has ended.
 */
#include "PopUp.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace plug_alerts {

namespace {

const int kFadeInMs = 100;
const int kFadeOutMs = 400;
const int kPanelInset = 5;
const int kCornerRadius = 10;
const int kPanelAlpha = 190;
const char kLabelStyle[] = "QLabel { color : white; margin-top: 10px;margin-bottom: 10px;margin-left: 16px;"
                           "margin-right: 16px; font-size: 16px; }";

} // namespace

PopUp::PopUp()
    : label(new QLabel(this))
    , layout(new QGridLayout(this))
    , animation(this, "popupOpacity")
{
    setObjectName(QStringLiteral("PopUp"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Leaves the area outside the rounded panel see-through; paintEvent draws the background
    // itself.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);

    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label->setStyleSheet(QLatin1String(kLabelStyle));
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    layout->addWidget(label, 0, 0);

    // Fires after either fade: at opacity 1 hide leaves the window up, at 0 it closes it.
    connect(&animation, &QAbstractAnimation::finished, this, &PopUp::hide);
    connect(label, &QLabel::linkActivated, this, &PopUp::on_LinkActivated);
    connect(&timer, &QTimer::timeout, this, &PopUp::hideAnimation);
}

void PopUp::setPopupOpacity(float opacity)
{
    popupOpacity = opacity;
    setWindowOpacity(opacity);
}

void PopUp::hideNow()
{
    timer.stop();
    animation.stop();
    setPopupOpacity(0.0F);
    QWidget::hide();
}

void PopUp::setPopupText(const QString& text)
{
    label->setText(text);
    adjustSize();
}

void PopUp::show(int seconds)
{
    setWindowOpacity(0.0);
    animation.setDuration(kFadeInMs);
    animation.setStartValue(0.0F);
    animation.setEndValue(1.0F);

    const QRect area = screen()->availableGeometry();
    // Uses the current size, so setPopupText must have run before: a 400x120 panel in a 1920x1040
    // area at 0,0 goes to 1484,884.
    move(area.x() + area.width() - width() - kScreenMargin, area.y() + area.height() - height() - kScreenMargin);

    QWidget::show();
    animation.start();
    timer.start(seconds * 1000);
}

void PopUp::hideAnimation()
{
    // The timer repeats, so it is stopped here or the fade would start again at every timeout.
    timer.stop();
    animation.setDuration(kFadeOutMs);
    animation.setStartValue(1.0F);
    animation.setEndValue(0.0F);
    animation.start();
}

void PopUp::on_LinkActivated(const QString&)
{
    emit labelClick();
    hideAnimation();
}

void PopUp::hide()
{
    if (getPopupOpacity() == 0.0F)
        QWidget::hide();
}

void PopUp::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, kPanelAlpha));
    painter.drawRoundedRect(QRect(kPanelInset, kPanelInset, width() - 2 * kPanelInset, height() - 2 * kPanelInset),
                            kCornerRadius, kCornerRadius);
}

} // namespace plug_alerts
