#pragma once

#include "TestWidget.h"

#include "iface/ModuleInterface.h"

#include <QJsonDocument>
#include "CancelLog.h"

#include <QObject>

// A module plug-in whose answers come from compile definitions, so one source gives the
// host tests many distinct plug-in files. It records what the host asks of it in dynamic
// properties of its instance, which the tests read through a loader of the same file;
// the properties "createNull" and "refuseClose" steer its widget.
class TestPlugin : public QObject, public module::Interface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "ru.talvix.test_plugin.ModuleInterface")
    Q_INTERFACES(module::Interface)

public:
    TestPlugin()
    {
        connect(this, &TestPlugin::cancel, this, [this]() { logCancel(name()); });
    }

    QString name() const override { return QStringLiteral(PLUGIN_NAME); }
    QString author() const override { return QStringLiteral(PLUGIN_NAME " author"); }
    QString description() const override { return QStringLiteral(PLUGIN_NAME " description"); }
    QString version() const override { return QStringLiteral("1.0." PLUGIN_FILE); }
    int type() const override { return PLUGIN_TYPE; }
    QString icon() const override { return QStringLiteral("module"); }
    QString title() const override { return QStringLiteral(PLUGIN_TITLE); }
    bool showInMenu() const override { return PLUGIN_MENU; }
    QString group() const override { return QStringLiteral(PLUGIN_GROUP); }
    bool showOnToolBar() const override { return PLUGIN_TOOLBAR; }
    bool showOnHomePage() const override { return PLUGIN_HOME; }
    bool isModal() const override { return PLUGIN_MODAL; }
    bool singleInstance() const override { return PLUGIN_SINGLE; }
    bool hasSettings() const override { return false; }
    int order() const override { return PLUGIN_ORDER; }
    void stop() override { count("stopCalls"); }

    // PLUGIN_ACCESS: "any" lists it also logged out, "user" for every logged-in user,
    // otherwise a comma-separated list of account types.
    bool isAllowed(const ushort& accountType, const bool& loggedIn) override
    {
        const QString access = QStringLiteral(PLUGIN_ACCESS);
        if (access == QLatin1String("any"))
            return true;
        if (!loggedIn)
            return false;
        return access == QLatin1String("user") || access.split(QLatin1Char(',')).contains(QString::number(accountType));
    }

    QWidget* createWidget(QWidget* parent, const QJsonObject& parameters) override
    {
        count("createCalls");
        setProperty("lastParameters", QString::fromUtf8(QJsonDocument(parameters).toJson(QJsonDocument::Compact)));
        if (property("createNull").toBool())
            return nullptr;
        auto* widget = new TestWidget(PLUGIN_TYPE == 2 ? nullptr : parent, this);
        if (PLUGIN_TYPE == 2)
            widget->setWindowFlag(Qt::Window);
        widget->setObjectName(QStringLiteral(PLUGIN_NAME "_widget"));
        widget->setWindowTitle(title());
        return widget;
    }

    bool init(QWidget* host, const QMap<QString, QPluginLoader*>& coreModules) override
    {
        count("initCalls");
        setProperty("hostName", host ? host->objectName() : QString());
        setProperty("coreModules", QStringList(coreModules.keys()));
        return true;
    }

    bool setUser(const UserInfo& user, const CompanyInfo& company) override
    {
        count("setUserCalls");
        setProperty("userType", int(user.userType));
        setProperty("userId", user.id);
        setProperty("companyId", company.companyId);
        setProperty("companyName", company.companyName);
        setProperty("passwordHash", user.passwordHash);
        return true;
    }

    void setModuleNames(const QStringList& names) override { setProperty("moduleNames", names); }
    bool showSettings() override { return false; }

signals:
    void cancel() override;

private:
    void count(const char* key) { setProperty(key, property(key).toInt() + 1); }
};
