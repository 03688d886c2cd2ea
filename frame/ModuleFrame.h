#pragma once

#include "frame/ModuleInfo.h"

#include "iface/ModuleInterface.h"

#include <QMap>
#include <QObject>
#include <QPointer>

namespace talvix {

class FormFrame;

// What every module plug-in's class Module is made of: the answers of the module
// interface from the plug-in's constants, the access rule, and the creation of the
// module's Form. A plug-in's Module derives from it, adds its plug-in metadata and
// creates its own Form; modules with work of their own override the operations they
// answer differently.
class ModuleFrame : public QObject, public module::Interface
{
    Q_OBJECT
    Q_INTERFACES(module::Interface)

public:
    ModuleFrame(const QString& moduleName, const ModuleInfo& info);

    QString name() const override;
    QString author() const override;
    QString description() const override;
    QString version() const override;
    int type() const override;
    QString icon() const override;
    QString title() const override;
    bool showInMenu() const override;
    QString group() const override;
    bool showOnToolBar() const override;
    bool showOnHomePage() const override;
    bool isModal() const override;
    bool singleInstance() const override;
    bool hasSettings() const override;
    int order() const override;
    void stop() override;
    bool isAllowed(const ushort& accountType, const bool& loggedIn) override;
    QWidget* createWidget(QWidget* parent, const QJsonObject& parameters) override;
    bool init(QWidget* host, const QMap<QString, QPluginLoader*>& coreModules) override;
    bool setUser(const UserInfo& user, const CompanyInfo& company) override;
    void setModuleNames(const QStringList& names) override;
    bool showSettings() override;

signals:
    void cancel() override;

protected:
    // A new Form of the module over the parent, not yet initialised.
    virtual FormFrame* newForm(QWidget* parent) = 0;

    // The client's main window: the parent of the module's own dialogs.
    QPointer<QWidget> host;
    QMap<QString, QPluginLoader*> coreModules;
    UserInfo user;
    CompanyInfo company;

private:
    const QString moduleName;
    const ModuleInfo info;
    // Translated once, with the translators the client has installed when it loads us.
    const QString authorText;
    const QString titleText;
    const QString descriptionText;
    const QString groupText;
};

} // namespace talvix
