#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

class DialogSplash;
class QStatusBar;
class QWidget;

// The busy window shown around requests. While it is up the blocked parts of the main
// window take no input and the status bar counts the operation's seconds: every second
// tick() asks the owner to show the time (showElapsed). Requests do not nest: a second
// show only changes the text, the first hide ends it.
class BusyWindow : public QObject
{
    Q_OBJECT

public:
    // The dialog is the window's child, so that it stays over it.
    BusyWindow(QWidget* window, QStatusBar* statusBar, const QList<QWidget*>& blocked);
    ~BusyWindow() override;

    void show(const QString& text);
    void hide();
    // The status bar shows the whole seconds since the window was shown.
    void showElapsed();

signals:
    // The user asked to stop what is under way.
    void cancel();
    // A second has passed while the window is up.
    void tick();

private:
    void setBlocked(bool block);

    DialogSplash* dialog;
    QStatusBar* statusBar;
    QList<QWidget*> blocked;
    QTimer timer;
    qint64 start = 0;
};
