#pragma once

#include <QCloseEvent>
#include <QPointer>
#include <QWidget>

// The main widget of a test plug-in; it refuses to close while its module's property
// "refuseClose" is set, as a page with unsaved input would.
class TestWidget : public QWidget
{
    Q_OBJECT

public:
    TestWidget(QWidget* parent, QObject* owner)
        : QWidget(parent)
        , module(owner)
    {
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (module && module->property("refuseClose").toBool())
            event->ignore();
        else
            event->accept();
    }

private:
    QPointer<QObject> module;
};
