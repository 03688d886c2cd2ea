#pragma once

#include "iface/BaseTableexportInterface.h"
#include "iface/BaseUpgradeInterface.h"

#include "CancelLog.h"

#include <QObject>

// Stand-ins for the updater and table export core modules, which the client binds when
// their files are there: they answer init with CORE_INIT_RESULT and record the calls in
// dynamic properties.
#if CORE_UPGRADE
class TestCoreModule : public QObject, public base_upgrade::Interface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "ru.talvix.base_upgrade.ModuleInterface")
    Q_INTERFACES(base_upgrade::Interface)

public:
    bool init(QWidget* parent, base_session::Interface* session, const QString& appVersion) override
    {
        setProperty("initVersion", appVersion);
        setProperty("initWithSession", session != nullptr && parent != nullptr);
        return CORE_INIT_RESULT;
    }
    void checkForUpdates(bool interactive) override { setProperty("checkInteractive", interactive); }
#else
class TestCoreModule : public QObject, public base_tableexport::Interface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "ru.talvix.base_tableexport.ModuleInterface")
    Q_INTERFACES(base_tableexport::Interface)

public:
    bool init(QWidget* parent, base_session::Interface* session) override
    {
        setProperty("initWithSession", session != nullptr && parent != nullptr);
        return CORE_INIT_RESULT;
    }
    bool exportTable(QTableWidget*, const QString&, const QString&, QString*) override { return false; }
    QString lastError() const override { return QString(); }
#endif

public:
    TestCoreModule()
    {
        connect(this, &TestCoreModule::cancel, this, [this]() { logCancel(name()); });
    }
    QString name() const override
    {
        return QStringLiteral(CORE_NAME);
    }
    QString author() const override
    {
        return QStringLiteral("test");
    }
    QString description() const override
    {
        return QStringLiteral("test core module");
    }
    QString version() const override
    {
        return QStringLiteral("1.0");
    }

signals:
    void cancel() override;
};
