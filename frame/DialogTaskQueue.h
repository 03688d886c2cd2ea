#pragma once

#include <QDialog>
#include <QMenu>
#include <QPointer>

class QJsonObject;

namespace base_session {
class Interface;
}
namespace base_transport {
class Interface;
}
namespace talvix {
class BusyGuard;
}
namespace Ui {
class DialogTaskQueue;
}

// The queue of device commands that the server keeps for one device: shows it, queues a
// further command, deletes one or clears them all. Deletes itself when closed.
class DialogTaskQueue : public QDialog
{
    Q_OBJECT

public:
    DialogTaskQueue(QWidget* parent, base_session::Interface* session, base_transport::Interface* transport,
                    qint64 deviceId, qint64 companyId);
    ~DialogTaskQueue() override;

    // Loads the table; false with lastErrorText() telling why.
    bool updateTaskTable();
    QString lastErrorText() const { return lastError; }
    // The add menu, for the tests of its entries.
    QMenu* commandMenu() { return &menu; }

private slots:
    void on_toolButton_ActUpdate_clicked();
    void on_toolButton_ActSearch_clicked();
    void on_lineEdit_ActSearch_returnPressed();
    void on_tableWidget_Result_currentCellChanged(int currentRow, int currentColumn, int previousRow,
                                                  int previousColumn);
    void on_toolButton_NavAdd_clicked();
    void on_toolButton_NavDel_clicked();
    void on_toolButton_NavClear_clicked();

private:
    // The add menu's entries, connected by hand (no slot: the form has no such widget).
    void on_MenuAction_Triggered(bool triggered);

    bool loadTaskTable();
    void showHeader(const QJsonObject& device);
    void setColumnTitles();
    void fillRow(int row, const QJsonObject& task);
    void setNavigationEnabled(bool enabled);
    // Sends a writing request begun on the transport, then loads the table again; shows
    // the outcome once the busy text has gone.
    void finishQueueChange(bool sent, const QString& doneText, talvix::BusyGuard* busy);

    Ui::DialogTaskQueue* ui;
    QMenu menu;
    const qint64 deviceId;
    const qint64 companyId;
    base_transport::Interface* transport;
    base_session::Interface* session;
    QString lastError;
    int resourceCode = 0;
    QPointer<QWidget> parentWindow;
};
