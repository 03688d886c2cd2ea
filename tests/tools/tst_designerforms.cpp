// The designer forms start quietly: no two objects of a form share a name (uic would
// rename one behind the code's back), and every slot a class names "on_<object>_<signal>"
// finds its object in the class's form, so QMetaObject::connectSlotsByName warns of none.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

const QStringList kSourceFolders{"base", "client", "frame", "modules"};

QStringList filesUnder(const QString& suffix)
{
    QStringList files;
    for (const QString& folder : kSourceFolders) {
        QDirIterator it(QStringLiteral(TALVIX_SOURCE_DIR "/") + folder, {QLatin1Char('*') + suffix}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
    }
    files.sort();
    return files;
}

// The object names of a form, in their order, repeats included.
QStringList objectNames(const QString& uiFile)
{
    QFile file(uiFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    QXmlStreamReader xml(&file);
    const QSet<QString> named{"widget", "layout", "spacer", "action", "actiongroup"};
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && named.contains(xml.name().toString()))
            names.append(xml.attributes().value(QLatin1String("name")).toString());
    }
    return names;
}

// The objects that the header's slots named "on_<object>_<signal>" expect; a signal's
// name holds no underscore, so the object is all before the last one (a slot "on_<word>"
// expects the object "<word>", which no form holds: connectSlotsByName warns of it too).
QStringList slotObjects(const QString& header)
{
    QFile file(header);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    static const QRegularExpression section(QStringLiteral("^\\s*(public|protected|private)\\s*(slots|Q_SLOTS)?\\s*:"));
    static const QRegularExpression slot(QStringLiteral("\\bvoid\\s+on_(\\w+)\\s*\\("));
    QStringList objects;
    bool inSlots = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch access = section.match(line);
        if (access.hasMatch())
            inSlots = !access.captured(2).isEmpty();
        const QRegularExpressionMatch declared = slot.match(line);
        if (!inSlots || !declared.hasMatch())
            continue;
        const QString name = declared.captured(1);
        objects.append(name.contains(QLatin1Char('_')) ? name.left(name.lastIndexOf(QLatin1Char('_'))) : name);
    }
    return objects;
}

} // namespace

class DesignerFormsTest : public QObject
{
    Q_OBJECT

private slots:
    void objectNamesAreUnique();
    void slotsFindTheirObjects();
};

void DesignerFormsTest::objectNamesAreUnique()
{
    const QStringList forms = filesUnder(QStringLiteral(".ui"));
    QVERIFY(forms.size() > 20);
    QStringList repeats;
    for (const QString& form : forms) {
        QSet<QString> seen;
        for (const QString& name : objectNames(form)) {
            if (!name.isEmpty() && seen.contains(name))
                repeats.append(QDir(TALVIX_SOURCE_DIR).relativeFilePath(form) + QLatin1Char(':') + name);
            seen.insert(name);
        }
    }
    QVERIFY2(repeats.isEmpty(), qPrintable(repeats.join(QStringLiteral(", "))));
}

void DesignerFormsTest::slotsFindTheirObjects()
{
    int checked = 0;
    QStringList unmatched;
    for (const QString& header : filesUnder(QStringLiteral(".h"))) {
        const QString form = header.left(header.size() - 2) + QStringLiteral(".ui");
        if (!QFileInfo::exists(form))
            continue; // a base class: its forms are its subclasses'
        const QStringList names = objectNames(form);
        for (const QString& object : slotObjects(header)) {
            ++checked;
            if (!names.contains(object))
                unmatched.append(QDir(TALVIX_SOURCE_DIR).relativeFilePath(header) + QStringLiteral(": on_") + object);
        }
    }
    QVERIFY(checked > 100);
    QVERIFY2(unmatched.isEmpty(), qPrintable(unmatched.join(QStringLiteral(", "))));
}

QTEST_APPLESS_MAIN(DesignerFormsTest)
#include "tst_designerforms.moc"
