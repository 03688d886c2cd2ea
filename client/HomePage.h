#pragma once

#include <QObject>

struct CompanyInfo;
class QWidget;
struct UserInfo;

namespace Ui {
class MainWindow;
}
namespace module {
class Interface;
}

// The home tab: the panel of the logged-in user, whose account line asks for the profile,
// and a button for each listed module shown on the home page, laid out in rows. The
// window watches the account line and asks isAccountPress which of its events opens
// the profile.
class HomePage : public QObject
{
    Q_OBJECT

public:
    // A module's button, clicked, calls the window's chooseSlot (a SLOT()), which finds
    // the module by the button's module property.
    HomePage(Ui::MainWindow* ui, QWidget* window, const char* chooseSlot);

    // A caption split into lines at blanks, a line closed once it reaches width.
    static QString wrapText(const QString& text, int width);

    // The panel is hidden for no user (an id of 0).
    void showUser(const UserInfo& user, const CompanyInfo& company);
    void addModule(module::Interface* module, int index);
    void removeModules();
    // Lays the buttons out in rows across the page's width.
    void arrange();
    // True for a mouse-button press on the account line.
    bool isAccountPress(const QObject* watched, const QEvent* event) const;

private:
    Ui::MainWindow* ui;
    QWidget* window;
    const char* chooseSlot;
};
