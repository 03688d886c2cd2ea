#pragma once

#include "testkit/StandinServer.h"
#include "widgets/DialogResponder.h"

#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

class MainWindow;
class QAction;
class QLineEdit;

// One client start as the program makes it: the test program's own folder is the
// program folder, whose "modules" folder the fixture fills with links to the built core
// modules and test plug-ins; the profile lives in a temporary data home and points at
// the stand-in server's scope of the test. Message boxes are answered by a responder
// that records them.
class ClientFixture
{
public:
    explicit ClientFixture(const QString& scope);
    ~ClientFixture();

    // The names of the core modules to link ("base_session", "base_transport",
    // "base_upgrade:ok", "base_tableexport:fail"...) and the test plug-in files.
    static QStringList allCore();
    bool setModules(const QStringList& core, const QStringList& plugins);
    // A file of the modules folder with the given bytes.
    bool writeModuleFile(const QString& fileName, const QByteArray& bytes);
    bool linkModuleFile(const QString& fileName, const QString& target);

    // talvix.cfg of the default profile, with the server at the test's scope.
    bool writeSettings(const QVariantMap& extra = QVariantMap());
    QString profileDir() const;

    // All core modules, the given test plug-ins and the settings file.
    bool prepare(const QStringList& plugins, const QVariantMap& settings = QVariantMap());
    std::unique_ptr<MainWindow> start();
    // Starts and logs in a user of that id and account type (password "pw").
    std::unique_ptr<MainWindow> startLoggedIn(const QString& login, qint64 id, int userType);

    // Installs the login answers: login/password → row of "Get_UserData".
    bool installUser(const QString& login, const QString& password, const QJsonObject& row);
    static QJsonObject userRow(qint64 id, int userType, const QString& login);
    bool login(MainWindow* window, const QString& login, const QString& password);

    // The instance of a loaded test plug-in, read while the window holds it.
    QObject* plugin(const QString& fileBase) const;
    static QString moduleFile(const QString& fileBase);

    vexa::DialogResponder& responder() { return boxes; }
    // Texts of the message boxes shown since the last call.
    QStringList takeMessages();
    talvix::test::StandinServer& server() { return standin; }

    static QAction* findAction(QWidget* window, const QString& objectName);
    static QStringList moduleProperties(const QList<QObject*>& objects);

private:
    QTemporaryDir dataHome;
    talvix::test::StandinServer standin;
    vexa::DialogResponder boxes;
    int messagesSeen = 0;
};
