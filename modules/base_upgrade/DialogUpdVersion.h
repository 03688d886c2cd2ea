#pragma once

#include <QDialog>

namespace Ui {
class DialogUpdVersion;
}

class QUrl;

// Offers a newer version with its description; "Install" asks the updater to download
// and start it. Not modal; deletes itself when closed.
class DialogUpdVersion : public QDialog
{
    Q_OBJECT

public:
    explicit DialogUpdVersion(QWidget* parent);
    ~DialogUpdVersion() override;

    void setVersionInfo(const QString& version, const QString& description);

signals:
    void installNow();

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    static void openLink(const QUrl& url);

    Ui::DialogUpdVersion* ui;
};
