// No control shows a blank square: every picture the sources name is in the built-in
// resource, and every button and action of the windows a user meets shows a text or a
// picture.
#include "ClientFixture.h"
#include "TestMain.h"
#include "UrlRecorder.h"

#include "client/MainWindow.h"
#include "frame/DialogTaskQueue.h"
#include "iface/BaseSessionInterface.h"
#include "iface/BaseTransportInterface.h"
#include "iface/PluginFile.h"
#include "widgets/CellColours.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDirIterator>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>

class LookTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void namedPicturesExist();
    void controlsShowSomething();
    void skinsListedAndApplied();
    void proxyFieldsLookDisabled();
    void tableCellsReadableInBothSkins_data();
    void tableCellsReadableInBothSkins();
    void skinSwitchRestylesFilledTables_data();
    void skinSwitchRestylesFilledTables();
    void guideBuiltAndOpenedByHelp();
};

namespace {

const QStringList kSourceTrees = {QStringLiteral("client"), QStringLiteral("frame"), QStringLiteral("modules"),
                                  QStringLiteral("base"), QStringLiteral("tests/frame/sample_plugin")};

bool showsPicture(const QIcon& icon)
{
    return !icon.isNull() && !icon.pixmap(16).isNull();
}

// Buttons that Qt's own widgets make and paint themselves (a tab bar's close and scroll
// buttons, the table corner) carry neither text nor icon by design.
bool paintsItself(const QAbstractButton* button)
{
    if (qobject_cast<const QTabBar*>(button->parent())
        || button->metaObject()->className() == QByteArray("QTableCornerButton"))
        return true;
    const auto* tool = qobject_cast<const QToolButton*>(button);
    return tool && tool->arrowType() != Qt::NoArrow;
}

QString describe(const QObject* object)
{
    QString path = object->objectName();
    for (const QObject* parent = object->parent(); parent; parent = parent->parent())
        path.prepend(parent->objectName() + QLatin1Char('/'));
    return path + QLatin1String(" (") + QLatin1String(object->metaObject()->className()) + QLatin1Char(')');
}

// The controls under the root that show nothing: a tool button drawn as an icon alone
// needs a picture; any other button or a menu entry needs a text or a picture.
QStringList blankControls(const QWidget* root)
{
    QStringList blank;
    for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (paintsItself(button))
            continue;
        const auto* tool = qobject_cast<const QToolButton*>(button);
        const bool iconOnly = tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly;
        const bool shown =
            iconOnly ? showsPicture(button->icon()) : !button->text().isEmpty() || showsPicture(button->icon());
        if (!shown)
            blank.append(describe(button));
    }
    for (const QAction* action : root->findChildren<QAction*>()) {
        if (action->isSeparator() || action->menu())
            continue;
        if (action->text().isEmpty() && !showsPicture(action->icon()))
            blank.append(describe(action));
    }
    return blank;
}

int walkedButtons(const QWidget* root)
{
    return root->findChildren<QAbstractButton*>().size();
}

// ":/png/32/name.png" and the like, as the forms and sources name them.
QSet<QString> namedPictures()
{
    static const QRegularExpression path(QStringLiteral(R"(:?/?(png/(?:32|96|icons|other|style)/[a-z0-9-]+\.png))"));
    static const QRegularExpression moduleIcon(QStringLiteral(R"re(^\s*"([a-z0-9-]+)",\s*$)re"),
                                               QRegularExpression::MultilineOption);
    QSet<QString> names;
    for (const QString& tree : kSourceTrees) {
        QDirIterator files(QStringLiteral(TALVIX_SOURCE_DIR "/") + tree,
                           {QStringLiteral("*.ui"), QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto it = path.globalMatch(text); it.hasNext();)
                names.insert(QLatin1String(":/") + it.next().captured(1));
            if (file.fileName().endsWith(QLatin1String("/ModuleInfo.h"))) {
                // A module's icon is shown at both sizes: menus and the home page.
                for (auto it = moduleIcon.globalMatch(text); it.hasNext();) {
                    const QString icon = it.next().captured(1);
                    names.insert(QStringLiteral(":/png/32/%1.png").arg(icon));
                    names.insert(QStringLiteral(":/png/96/%1.png").arg(icon));
                }
            }
        }
    }
    return names;
}

// Links the frame's sample module and every module plug-in the build made, and answers
// the server's list and report commands with the demo's sample data.
bool prepareAllModules(ClientFixture& fixture, const QVariantMap& settings)
{
    if (!fixture.prepare({}, settings)
        || !fixture.linkModuleFile(talvix::pluginFileName(QStringLiteral("plug_sample")),
                                   QStringLiteral(FRAME_SAMPLE_DIR "/")
                                       + talvix::pluginFileName(QStringLiteral("plug_sample"))))
        return false;
    const QDir built(QStringLiteral(TALVIX_MODULE_DIR));
    for (const QString& file : built.entryList({talvix::pluginFileName(QStringLiteral("plug_*"))}, QDir::Files)) {
        if (!fixture.linkModuleFile(file, built.filePath(file)))
            return false;
    }
    const QDir sample(QStringLiteral(TALVIX_SOURCE_DIR "/tests/server/sample"));
    for (const QString& file :
         sample.entryList({QStringLiteral("Get_*.json"), QStringLiteral("Report.json")}, QDir::Files)) {
        if (file == QLatin1String("Get_UserData.json"))
            continue;
        QFile rules(sample.filePath(file));
        if (!rules.open(QIODevice::ReadOnly))
            return false;
        const QJsonDocument document = QJsonDocument::fromJson(rules.readAll());
        if (!fixture.server().installFixture(file.chopped(int(qstrlen(".json"))),
                                             document.isArray() ? document.array() : QJsonArray{document.object()}))
            return false;
    }
    return true;
}

// Opens every module the window offers once; returns their names.
QStringList openEveryModule(QWidget* window)
{
    QMap<QString, QAction*> moduleActions;
    for (QAction* action : window->findChildren<QAction*>()) {
        const QString module = action->property("module").toString();
        if (!module.isEmpty() && !moduleActions.contains(module))
            moduleActions.insert(module, action);
    }
    for (QAction* action : qAsConst(moduleActions))
        action->trigger();
    return moduleActions.keys();
}

// The "data" of the first answer the demo's sample data gives to the command.
bool sampleData(const QString& command, QJsonArray* data)
{
    QFile rules(QStringLiteral(TALVIX_SOURCE_DIR "/tests/server/sample/") + command + QStringLiteral(".json"));
    if (!rules.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject rule = QJsonDocument::fromJson(rules.readAll()).array().first().toObject();
    *data = rule.value(QLatin1String("envelope")).toObject().value(QLatin1String("data")).toArray();
    return !data->isEmpty();
}

// A report template of the user's own, as the template editor saves it.
bool writeReportTemplate(ClientFixture& fixture)
{
    const QString folder = fixture.profileDir() + QStringLiteral("data/");
    QFile file(folder + QStringLiteral("cold.jrt"));
    QFile source(QStringLiteral(TALVIX_SOURCE_DIR "/fuzz/reportview/corpus/cold.jrt"));
    return QDir().mkpath(folder) && source.open(QIODevice::ReadOnly) && file.open(QIODevice::WriteOnly)
           && file.write(source.readAll()) > 0;
}

QWidget* moduleTab(QTabWidget* tabs, const QString& module)
{
    for (int i = 1; i < tabs->count(); ++i) {
        if (tabs->widget(i)->property("module").toString() == module)
            return tabs->widget(i);
    }
    return nullptr;
}

// Refreshes the table of every module tab that has an update button.
void refreshEveryModule(QTabWidget* tabs)
{
    for (int i = 1; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        auto* update = tabs->widget(i)->findChild<QToolButton*>(QStringLiteral("toolButton_ActUpdate"));
        if (update && update->isEnabled())
            update->click();
    }
}

// The largest contrast of any pixel of the picture to its most frequent colour, its
// background: how well what is drawn there stands out.
double drawnContrast(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    double contrast = 1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        contrast = qMax(contrast, vexa::CellColours::contrast(it.key(), background));
    return contrast;
}

// The width the open list of the box gives its items.
int openListWidth(QComboBox* box)
{
    box->showPopup();
    QCoreApplication::processEvents();
    const int width = box->view()->viewport()->width();
    box->hidePopup();
    return width;
}

// Whether the line edit's placeholder has the room to show whole.
bool placeholderFits(const QLineEdit* edit)
{
    // QLineEdit keeps this much room on either side of its text.
    const int kTextMargin = 2;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QMargins margins = edit->textMargins();
    const int room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width() - margins.left()
                     - margins.right() - 2 * kTextMargin;
    return edit->fontMetrics().horizontalAdvance(edit->placeholderText()) <= room;
}

// The colours a cell is painted with: its own where it has them, else the view's.
QRgb cellBackground(const QTableWidget* table, const QTableWidgetItem* item)
{
    const QBrush own = item->background();
    if (own.style() != Qt::NoBrush)
        return own.color().rgba();
    const bool alternate = table->alternatingRowColors() && item->row() % 2 != 0;
    return table->palette().color(alternate ? QPalette::AlternateBase : QPalette::Base).rgba();
}

QRgb cellText(const QTableWidget* table, const QTableWidgetItem* item)
{
    const QBrush own = item->foreground();
    return own.style() != Qt::NoBrush ? own.color().rgba() : table->palette().color(QPalette::Text).rgba();
}

// The cells under the root whose text is hard to read on their background; counts the
// cells with a text.
QStringList unreadableCells(const QWidget* root, int* checked)
{
    QStringList unreadable;
    for (const QTableWidget* table : root->findChildren<QTableWidget*>()) {
        table->ensurePolished();
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                const QTableWidgetItem* item = table->item(row, column);
                if (!item || item->text().trimmed().isEmpty() || table->isColumnHidden(column))
                    continue;
                ++*checked;
                const QRgb background = cellBackground(table, item);
                const QRgb text = cellText(table, item);
                if (vexa::CellColours::contrast(background, text) < vexa::CellColours::kMinimumContrast)
                    unreadable.append(QStringLiteral("%1 [%2, %3] %4 on %5")
                                          .arg(describe(table))
                                          .arg(row)
                                          .arg(column)
                                          .arg(QColor::fromRgba(text).name(), QColor::fromRgba(background).name()));
            }
        }
    }
    return unreadable;
}

// The demo's sample data fills some hundreds of cells; far fewer would mean the modules'
// tables stayed empty and the walk saw nothing.
const int kLeastCheckedCells = 200;
// A button drawn as a picture has at least two colours this far apart.
const double kLeastDrawnContrast = 3.0;

QString skinSheet(const QString& skin)
{
    QFile file(QStringLiteral(TALVIX_SOURCE_DIR "/client/skins/") + skin + QStringLiteral("/style/style.qss"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QStringLiteral("<unreadable>");
}

// The tabs whose close button shows no picture: all its pixels about one colour.
QStringList blankCloseButtons(QTabBar* bar)
{
    QStringList blank;
    for (int i = 0; i < bar->count(); ++i) {
        const QWidget* close = bar->tabButton(i, QTabBar::RightSide);
        if (!close)
            continue;
        // The current tab is scrolled into the bar.
        bar->setCurrentIndex(i);
        const QImage look = bar->grab().toImage();
        const QRect area = close->geometry().intersected(look.rect());
        QRgb darkest = qRgb(255, 255, 255);
        QRgb lightest = qRgb(0, 0, 0);
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb pixel = look.pixel(x, y);
                if (qGray(pixel) < qGray(darkest))
                    darkest = pixel;
                if (qGray(pixel) > qGray(lightest))
                    lightest = pixel;
            }
        }
        if (area.isEmpty() || vexa::CellColours::contrast(darkest, lightest) < kLeastDrawnContrast)
            blank.append(bar->tabText(i));
    }
    return blank;
}

} // namespace

void LookTest::initTestCase()
{
    TALVIX_REQUIRE_STANDIN();
}

// Every picture path in the sources and every module's icon at both sizes loads from the
// built-in resource. Pictures a skin brings in place of the built-in ones ("png/other/skin.png",
// the about box's title) are the skins' to bring.
void LookTest::namedPicturesExist()
{
    const QSet<QString> optional = {QStringLiteral(":/png/other/skin.png"), QStringLiteral(":/png/other/title.png")};
    const QSet<QString> names = namedPictures();
    QVERIFY(names.contains(QStringLiteral(":/png/32/settings.png")));
    QVERIFY(names.contains(QStringLiteral(":/png/96/meter.png")));
    QStringList missing;
    for (const QString& name : names) {
        if (!optional.contains(name) && QImage(name).isNull())
            missing.append(name);
    }
    missing.sort();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
}

// The main window logged out and logged in with every module open (the frame's sample and
// each module plug-in the build made, on the demo's sample data), its settings dialog, the
// about box, the busy window and the frame's device command queue.
void LookTest::controlsShowSomething()
{
    ClientFixture fixture(QStringLiteral("pictures"));
    QVERIFY(prepareAllModules(fixture, {}));

    auto window = fixture.start();
    QVERIFY2(blankControls(window.get()).isEmpty(), qPrintable(blankControls(window.get()).join(QLatin1Char('\n'))));
    QVERIFY(window->menuBar()->findChildren<QMenu*>().size() >= 4);

    fixture.responder().setMessageBoxAnswer([](const vexa::MessageBoxRequest&) { return 0; });
    window.reset();
    window = fixture.startLoggedIn(QStringLiteral("admin"), 5, 2);
    QVERIFY(window->isLoggedIn());
    const QStringList opened = openEveryModule(window.get());
    QVERIFY(opened.contains(QStringLiteral("plug_sample")));
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    QCOMPARE(tabs->count(), opened.size() + 1);
    for (int i = 1; i < tabs->count(); ++i)
        QVERIFY2(walkedButtons(tabs->widget(i)) > 0, qPrintable(tabs->widget(i)->property("module").toString()));
    ClientFixture::findAction(window.get(), QStringLiteral("menuAction_About"))->trigger();
    QVERIFY(window->findChild<QDialog*>(QStringLiteral("DialogAbout")));
    QVERIFY2(blankControls(window.get()).isEmpty(), qPrintable(blankControls(window.get()).join(QLatin1Char('\n'))));

    QStringList settingsBlank;
    int settingsButtons = 0;
    fixture.responder().setDialogAnswer([&](QDialog* dialog) {
        settingsBlank = blankControls(dialog);
        settingsButtons = walkedButtons(dialog);
        return int(QDialog::Rejected);
    });
    ClientFixture::findAction(window.get(), QStringLiteral("menuAction_Settings"))->trigger();
    QVERIFY(settingsButtons > 5);
    QVERIFY2(settingsBlank.isEmpty(), qPrintable(settingsBlank.join(QLatin1Char('\n'))));

    auto* session = qobject_cast<base_session::Interface*>(fixture.plugin(QStringLiteral("base_session")));
    auto* transport = qobject_cast<base_transport::Interface*>(fixture.plugin(QStringLiteral("base_transport")));
    QVERIFY(session && transport);
    // It deletes itself when closed; the window owns it otherwise.
    auto* queue = new DialogTaskQueue(window.get(), session, transport, 1, 5);
    QVERIFY(walkedButtons(queue) >= 5);
    QVERIFY2(blankControls(queue).isEmpty(), qPrintable(blankControls(queue).join(QLatin1Char('\n'))));
}

// The skins the build puts into the program folder: the settings dialog lists them with
// their previews, and choosing the dark one restyles the window and replaces the control
// pictures with its own.
void LookTest::skinsListedAndApplied()
{
    const QString sources = QStringLiteral(TALVIX_SOURCE_DIR "/client/skins/");
    const auto sourceImage = [&](const QString& skin, const QString& picture) {
        return QImage(sources + skin + QLatin1Char('/') + picture).convertToFormat(QImage::Format_ARGB32);
    };
    const auto shown = [](const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); };
    ClientFixture fixture(QStringLiteral("look-skins"));
    QVERIFY(fixture.prepare({}));
    auto window = fixture.start();
    // The default skin is applied from the start.
    QVERIFY(qApp->styleSheet().endsWith(skinSheet(QStringLiteral("blue"))));

    QStringList listed;
    QString current;
    QImage previewBlue;
    QImage previewDark;
    fixture.responder().setDialogAnswer([&](QDialog* dialog) {
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("listWidget_Skins"));
        auto* preview = dialog->findChild<QLabel*>(QStringLiteral("label_Skin"));
        for (int i = 0; i < list->count(); ++i)
            listed.append(list->item(i)->text());
        current = list->currentItem() ? list->currentItem()->text() : QString();
        previewBlue = preview->pixmap(Qt::ReturnByValue).toImage();
        QListWidgetItem* dark = list->findItems(QStringLiteral("dark"), Qt::MatchExactly).value(0);
        if (!dark)
            return int(QDialog::Rejected);
        list->setCurrentItem(dark);
        emit list->itemClicked(dark);
        previewDark = preview->pixmap(Qt::ReturnByValue).toImage();
        return int(QDialog::Accepted);
    });
    ClientFixture::findAction(window.get(), QStringLiteral("menuAction_Settings"))->trigger();
    listed.sort();
    QCOMPARE(listed, (QStringList{QStringLiteral("blue"), QStringLiteral("dark")}));
    QCOMPARE(current, QStringLiteral("blue"));
    QCOMPARE(shown(previewBlue), sourceImage(QStringLiteral("blue"), QStringLiteral("png/other/skin.png")));
    QCOMPARE(shown(previewDark), sourceImage(QStringLiteral("dark"), QStringLiteral("png/other/skin.png")));
    QCOMPARE(fixture.takeMessages(), QStringList{QStringLiteral("Настройки сохранены.")});

    QVERIFY(qApp->styleSheet().endsWith(skinSheet(QStringLiteral("dark"))));
    QCOMPARE(shown(QImage(QStringLiteral(":/png/style/arrow-down.png"))),
             sourceImage(QStringLiteral("dark"), QStringLiteral("png/style/arrow-down.png")));
    window->resize(window->minimumSize());
    const QImage look = window->grab().toImage();
    QVERIFY(qGray(look.pixel(look.width() / 2, look.height() / 2)) < 80);
}

// While the proxy is off its fields are not only disabled but drawn so: their face differs
// from the same field switched on.
void LookTest::proxyFieldsLookDisabled()
{
    ClientFixture fixture(QStringLiteral("look-proxy"));
    QVERIFY(fixture.prepare({}, {{QStringLiteral("view/skin"), QString()}}));
    auto window = fixture.start();
    const QStringList fields = {QStringLiteral("lineEdit_ProxyIP"), QStringLiteral("spinBox_ProxyPort"),
                                QStringLiteral("lineEdit_ProxyLogin"), QStringLiteral("lineEdit_ProxyPas")};
    QStringList unchanged;
    bool disabledWhenOff = true;
    fixture.responder().setDialogAnswer([&](QDialog* dialog) {
        dialog->resize(dialog->minimumSize());
        auto* useProxy = dialog->findChild<QCheckBox*>(QStringLiteral("checkBox_UseProxy"));
        auto* useLogin = dialog->findChild<QCheckBox*>(QStringLiteral("checkBox_ProxyAuth"));
        useProxy->setChecked(false);
        QList<QImage> off;
        for (const QString& name : fields) {
            auto* field = dialog->findChild<QWidget*>(name);
            disabledWhenOff = disabledWhenOff && !field->isEnabled();
            off.append(field->grab().toImage());
        }
        useProxy->setChecked(true);
        useLogin->setChecked(true);
        for (int i = 0; i < fields.size(); ++i) {
            const QImage on = dialog->findChild<QWidget*>(fields.at(i))->grab().toImage();
            const QPoint face(on.width() / 2, on.height() / 2);
            if (on.pixel(face) == off.at(i).pixel(face))
                unchanged.append(fields.at(i));
        }
        return int(QDialog::Rejected);
    });
    ClientFixture::findAction(window.get(), QStringLiteral("menuAction_Settings"))->trigger();
    QVERIFY(disabledWhenOff);
    QCOMPARE(unchanged, QStringList());
}

void LookTest::tableCellsReadableInBothSkins_data()
{
    QTest::addColumn<QString>("skin");
    QTest::newRow("blue") << QStringLiteral("blue");
    QTest::newRow("dark") << QStringLiteral("dark");
}

// Every table of the main window with each module open and refreshed on the demo's
// sample data, and of the settings dialog, shows its texts readably on their cells in
// both skins: the colours code gives cells come from the skin. The tab close buttons are
// drawn, not left blank.
void LookTest::tableCellsReadableInBothSkins()
{
    QFETCH(QString, skin);
    ClientFixture fixture(QStringLiteral("look-contrast-") + skin);
    QVERIFY(prepareAllModules(fixture, {{QStringLiteral("view/skin"), skin}}));
    fixture.responder().setMessageBoxAnswer([](const vexa::MessageBoxRequest&) { return 0; });
    fixture.responder().setDialogAnswer([](QDialog*) { return int(QDialog::Rejected); });
    auto window = fixture.startLoggedIn(QStringLiteral("admin"), 5, 2);
    QVERIFY(window->isLoggedIn());
    QVERIFY(qApp->styleSheet().endsWith(skinSheet(skin)));
    window->show();
    const QStringList opened = openEveryModule(window.get());
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    QCOMPARE(tabs->count(), opened.size() + 1);
    refreshEveryModule(tabs);

    int checked = 0;
    QStringList unreadable = unreadableCells(window.get(), &checked);
    fixture.responder().setDialogAnswer([&](QDialog* dialog) {
        unreadable += unreadableCells(dialog, &checked);
        return int(QDialog::Rejected);
    });
    ClientFixture::findAction(window.get(), QStringLiteral("menuAction_Settings"))->trigger();
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QLatin1Char('\n'))));
    QVERIFY2(checked > kLeastCheckedCells, qPrintable(QString::number(checked)));

    const QStringList blank = blankCloseButtons(tabs->tabBar());
    QVERIFY2(blank.isEmpty(), qPrintable(blank.join(QLatin1Char('\n'))));
}

void LookTest::skinSwitchRestylesFilledTables_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("blue to dark") << QStringLiteral("blue") << QStringLiteral("dark");
    QTest::newRow("dark to blue") << QStringLiteral("dark") << QStringLiteral("blue");
}

// Every module open with its table filled on the demo's sample data, the modules opened
// from others too (one meter's readings, the alarms, the subscriber editor), then the skin
// switched in the settings: without a refresh every table shows its texts readably in the
// new skin's colours, and so do the report, the alarms' check boxes, the home page's
// account link and the login fields' placeholders.
void LookTest::skinSwitchRestylesFilledTables()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    ClientFixture fixture(QStringLiteral("look-switch-") + from);
    QVERIFY(prepareAllModules(fixture, {{QStringLiteral("view/skin"), from}}));
    QVERIFY(writeReportTemplate(fixture));
    fixture.responder().setMessageBoxAnswer([](const vexa::MessageBoxRequest&) { return 0; });
    fixture.responder().setDialogAnswer([](QDialog*) { return int(QDialog::Rejected); });
    auto window = fixture.startLoggedIn(QStringLiteral("admin"), 5, 2);
    QVERIFY(window->isLoggedIn());
    window->resize(1400, 900);
    window->show();
    openEveryModule(window.get());
    auto* session = qobject_cast<base_session::Interface*>(fixture.plugin(QStringLiteral("base_session")));
    QVERIFY(session);
    QJsonArray alarms;
    QVERIFY(sampleData(QStringLiteral("Get_ErrorFlags"), &alarms));
    // The alarms as the module's poller reports them; opening the module shows them.
    QVERIFY(QMetaObject::invokeMethod(fixture.plugin(QStringLiteral("plug_alerts")), "errorsDetected",
                                      Q_ARG(QJsonArray, alarms)));
    session->callModule(QStringLiteral("plug_alerts"), {});
    session->callModule(QStringLiteral("plug_meterreadings"), {{QStringLiteral("DeviceId"), 5001},
                                                               {QStringLiteral("CompanyId"), 101},
                                                               {QStringLiteral("Period"), QStringLiteral("year")}});
    session->callModule(QStringLiteral("plug_consumeredit"),
                        {{QStringLiteral("CompanyId"), 101}, {QStringLiteral("New"), true}});
    session->callModule(
        QStringLiteral("plug_consumeredit"),
        {{QStringLiteral("CompanyId"), 101}, {QStringLiteral("AbonentId"), 3001}, {QStringLiteral("One"), true}});
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    QWidget* report = moduleTab(tabs, QStringLiteral("plug_reportview"));
    QVERIFY(report);
    auto* company = report->findChild<QComboBox*>(QStringLiteral("comboBox_FilterCompany"));
    company->setCurrentIndex(company->findData(101));
    auto* kind = report->findChild<QComboBox*>(QStringLiteral("comboBox_FilterReport"));
    // Chosen anew, as a user picks it from the list.
    kind->setCurrentIndex(-1);
    kind->setCurrentIndex(0);
    refreshEveryModule(tabs);
    // A report as the templates write it: black text.
    auto* reportText = report->findChild<QTextEdit*>(QStringLiteral("textEdit"));
    reportText->setHtml(QStringLiteral("<html><head><style>* { color: #000000; }</style></head><body>"
                                       "<p>Показания г. Тула, ул. Ленина, д. 5</p></body></html>"));
    QTableWidget* alarmTable =
        moduleTab(tabs, QStringLiteral("plug_alerts"))->findChild<QTableWidget*>(QStringLiteral("tableWidget_Result"));
    QVERIFY(alarmTable && alarmTable->rowCount() > 1);
    alarmTable->item(1, 0)->setCheckState(Qt::Checked);

    // The report kinds' list, in the skin before the switch and after it.
    QWidget* builder = moduleTab(tabs, QStringLiteral("plug_reportbuilder"));
    QVERIFY(builder);
    auto* kinds = builder->findChild<QComboBox*>(QStringLiteral("comboBox_FilterReport"));
    tabs->setCurrentWidget(builder);
    QMap<QString, int> kindsWidth{{from, openListWidth(kinds)}};

    fixture.responder().setDialogAnswer([&](QDialog* dialog) {
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("listWidget_Skins"));
        list->setCurrentItem(list->findItems(to, Qt::MatchExactly).value(0));
        return int(QDialog::Accepted);
    });
    ClientFixture::findAction(window.get(), QStringLiteral("menuAction_Settings"))->trigger();
    QCOMPARE(fixture.takeMessages().value(0), QStringLiteral("Настройки сохранены."));
    QVERIFY(qApp->styleSheet().endsWith(skinSheet(to)));

    int checked = 0;
    const QStringList unreadable = unreadableCells(window.get(), &checked);
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QLatin1Char('\n'))));
    QVERIFY2(checked > kLeastCheckedCells, qPrintable(QString::number(checked)));
    for (const QString& module :
         {QStringLiteral("plug_alerts"), QStringLiteral("plug_meterreadings"), QStringLiteral("plug_utilityexport"),
          QStringLiteral("plug_meterstatus"), QStringLiteral("plug_readings"), QStringLiteral("plug_rawreadings")}) {
        QWidget* tab = moduleTab(tabs, module);
        QVERIFY2(tab, qPrintable(module));
        auto* table = tab->findChild<QTableWidget*>(QStringLiteral("tableWidget_Result"));
        QVERIFY2(table && table->rowCount() > 0, qPrintable(module));
    }
    tabs->setCurrentWidget(report);
    QCoreApplication::processEvents();
    QVERIFY2(drawnContrast(reportText->viewport()->grab().toImage()) >= vexa::CellColours::kMinimumContrast, "report");
    tabs->setCurrentWidget(moduleTab(tabs, QStringLiteral("plug_alerts")));
    QCoreApplication::processEvents();
    for (int row : {0, 1}) {
        const QRect cell = alarmTable->visualItemRect(alarmTable->item(row, 0));
        QVERIFY2(drawnContrast(alarmTable->viewport()->grab(cell).toImage()) >= kLeastDrawnContrast,
                 qPrintable(QString::number(row)));
    }

    tabs->setCurrentWidget(builder);
    kindsWidth.insert(to, openListWidth(kinds));
    // Its longest kinds are shown whole in the blue skin: the dark one gives them no less room.
    QVERIFY2(kindsWidth.value(QStringLiteral("dark")) >= kindsWidth.value(QStringLiteral("blue")),
             qPrintable(QStringLiteral("%1 < %2")
                            .arg(kindsWidth.value(QStringLiteral("dark")))
                            .arg(kindsWidth.value(QStringLiteral("blue")))));

    tabs->setCurrentWidget(moduleTab(tabs, QStringLiteral("plug_serverlog")));
    QCoreApplication::processEvents();
    auto* manId = tabs->currentWidget()->findChild<QLineEdit*>(QStringLiteral("lineEdit_ManId"));
    QVERIFY(manId && manId->isVisible());
    QVERIFY2(placeholderFits(manId), qPrintable(QString::number(manId->width())));
    // The subscriber editors, a batch of new ones and one subscriber, show their check
    // boxes' texts whole.
    QStringList cut;
    for (int i = 1; i < tabs->count(); ++i) {
        if (tabs->widget(i)->property("module").toString() != QLatin1String("plug_consumeredit"))
            continue;
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        for (const QCheckBox* box : tabs->widget(i)->findChildren<QCheckBox*>()) {
            if (box->isVisible() && box->width() < box->sizeHint().width())
                cut.append(box->text());
        }
        QVERIFY(tabs->widget(i)->findChildren<QCheckBox*>().size() >= 2);
    }
    QCOMPARE(cut, QStringList());

    tabs->setCurrentIndex(0);
    QCoreApplication::processEvents();
    auto* account = window->findChild<QLabel*>(QStringLiteral("label_HomeAccaunt"));
    // On the panel it lies on: a label paints no background of its own.
    const QImage link = account->parentWidget()->grab(account->geometry()).toImage();
    QVERIFY2(drawnContrast(link) >= vexa::CellColours::kMinimumContrast, "account link");
    ClientFixture::findAction(window.get(), QStringLiteral("menuAction_LogOut"))->trigger();
    QCoreApplication::processEvents();
    for (const QString& name : {QStringLiteral("lineEdit_EnterLogin"), QStringLiteral("lineEdit_EnterPassword")}) {
        auto* field = window->findChild<QLineEdit*>(name);
        field->clear();
        // Inside the frame, which a focused field draws in another colour.
        const QImage inside = field->grab(field->rect().adjusted(4, 4, -4, -4)).toImage();
        QVERIFY2(drawnContrast(inside) >= kLeastDrawnContrast, qPrintable(name));
    }
}

// The build writes the Russian guide with its sections into the program folder, and Help
// hands exactly that file to the desktop.
void LookTest::guideBuiltAndOpenedByHelp()
{
    const QString guide = QCoreApplication::applicationDirPath() + QStringLiteral("/user_guide.pdf");
    QProcess text;
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-enc"), QStringLiteral("UTF-8"), guide, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    QCOMPARE(text.exitCode(), 0);
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString& heading :
         {QStringLiteral("Вход в программу"), QStringLiteral("Главное окно"), QStringLiteral("Настройки"),
          QStringLiteral("Модули"), QStringLiteral("Планировщик заданий"), QStringLiteral("Файл заданий")})
        QVERIFY2(content.contains(heading), qPrintable(heading));

    ClientFixture fixture(QStringLiteral("look-guide"));
    QVERIFY(fixture.prepare({}));
    auto window = fixture.start();
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    ClientFixture::findAction(window.get(), QStringLiteral("menuAction_Help"))->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(fixture.takeMessages(), QStringList());
    QCOMPARE(recorder.urls, QList<QUrl>{QUrl::fromLocalFile(guide)});
}

TALVIX_CLIENT_TEST_MAIN(LookTest)
#include "LookTest.moc"
