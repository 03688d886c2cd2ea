/*
 * Implements the module interface with constant answers taken from TEST_MODULE_* macros, which the
 * build has to define for each plug-in made from it. The name, title and version macros must
 * expand to string literals, since they are wrapped in QStringLiteral and partly joined to other
 * literals. The methods do no real work, and the one thing an instance keeps is the call count
 * that showSettings() stores as a property.
 */
#pragma once

#include "iface/ModuleInterface.h"

#include <QObject>

// A module plug-in whose answers come from compile definitions, so one source gives the
// registry tests several distinct plug-in files.
class TestModule : public QObject, public module::Interface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "ru.talvix.test_module.ModuleInterface")
    Q_INTERFACES(module::Interface)

public:
    QString name() const override { return QStringLiteral(TEST_MODULE_NAME); }
    QString author() const override { return QStringLiteral(TEST_MODULE_NAME " author"); }
    QString description() const override { return QStringLiteral(TEST_MODULE_NAME " description"); }
    QString version() const override { return QStringLiteral(TEST_MODULE_VERSION); }
    int type() const override { return 1; }
    QString icon() const override { return QStringLiteral(TEST_MODULE_NAME "_icon"); }
    QString title() const override { return QStringLiteral(TEST_MODULE_TITLE); }
    bool showInMenu() const override { return true; }
    QString group() const override { return QStringLiteral("Test"); }
    bool showOnToolBar() const override { return false; }
    bool showOnHomePage() const override { return true; }
    bool isModal() const override { return false; }
    bool singleInstance() const override { return TEST_MODULE_SINGLE; }
    bool hasSettings() const override { return TEST_MODULE_SETTINGS; }
    int order() const override { return TEST_MODULE_ORDER; }
    void stop() override { }
    // The account type is used as a truth value: type 0 is refused even when logged in, and type 3
    // is allowed only with loggedIn true.
    bool isAllowed(const ushort& accountType, const bool& loggedIn) override { return loggedIn && accountType; }
    QWidget* createWidget(QWidget*, const QJsonObject&) override { return nullptr; }
    bool init(QWidget*, const QMap<QString, QPluginLoader*>&) override { return true; }
    bool setUser(const UserInfo&, const CompanyInfo&) override { return true; }
    void setModuleNames(const QStringList&) override { }

    // Counts its calls in the property "showSettingsCalls" for the test to read.
    bool showSettings() override
    {
        // An unset property reads as an invalid QVariant, whose toInt() is 0, so the first call
        // stores 1.
        setProperty("showSettingsCalls", property("showSettingsCalls").toInt() + 1);
        return TEST_MODULE_SETTINGS;
    }

signals:
    void cancel() override;
};
