/*
 * Checks path text handling, folder creation, JSON reading and writing, and the rename that
 * overwrites its target. The path tests compare strings and need no such files on disk; the others
 * work in one temporary folder that lives as long as the test object. What one test leaves there
 * is seen by the next, so the tests keep to different names or write again what they depend on.
 * JSON failures are judged by the returned flag, by the exact message and by what happens to the
 * caller's variable.
 */
#include "util/FileUtils.h"
#include "util/SystemPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vexa;

// Qt Test calls each _data slot before the slot it is named after, then runs that slot once per
// row. All rows share this one object, so files made for one row are still there for the next.
class FileUtilsTest : public QObject
{
    Q_OBJECT

private slots:
    void changeExtension_data();
    void changeExtension();
    void fileName_data();
    void fileName();
    void extension_data();
    void extension();
    void folderPart_data();
    void folderPart();
    void applicationFolder();
    void trailingSeparator_data();
    void trailingSeparator();
    void existsAndMakePath();
    void jsonRoundTrip();
    void jsonReadFailures_data();
    void jsonReadFailures();
    void jsonWriteFailures();
    void jsonWriteReplacesWhole();
    void renameOverwrite_data();
    void renameOverwrite();

private:
    // Created with the test object and deleted with everything in it when the object goes. Only
    // existsAndMakePath checks that it could be made.
    QTemporaryDir m_dir;
    QString pathOf(const QString &name) const { return m_dir.filePath(name); }
    void writeRaw(const QString &name, const QByteArray &bytes) const;
};

// Creates or empties the file and writes the bytes. The folder must already exist. A failing
// QVERIFY leaves only this helper, so the calling test is marked as failed but still runs on. The
// file is closed, and so flushed, when the object goes out of scope.
void FileUtilsTest::writeRaw(const QString &name, const QByteArray &bytes) const
{
    QFile file(pathOf(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void FileUtilsTest::changeExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");

    // The new extension may come with or without its dot; exactly one dot ends up in the result.
    QTest::newRow("replace") << "report.xlsx"
                             << "csv"
                             << "report.csv";
    QTest::newRow("add with dot") << "report"
                                  << ".csv"
                                  << "report.csv";
    // A dot that begins the name is part of the name, not the start of an extension, so .profile
    // gets a second dot instead of becoming .txt. The same holds after a folder, as in the last
    // row.
    QTest::newRow("hidden name keeps its dot") << ".profile"
                                               << "txt"
                                               << ".profile.txt";
    // The search for a dot must stop at the last separator. Otherwise a.b/report would be cut
    // inside the folder name and become a.jrt.
    QTest::newRow("dot in folder only") << "a.b/report"
                                        << ".jrt"
                                        << "a.b/report.jrt";
    // An empty extension leaves the name as it is; it does not strip the old one.
    QTest::newRow("empty extension") << "report.xlsx"
                                     << ""
                                     << "report.xlsx";
    QTest::newRow("last dot only") << "dir/arc.tar.gz"
                                   << "zip"
                                   << "dir/arc.tar.zip";
    QTest::newRow("hidden name in folder") << "dir/.cfg"
                                           << "bak"
                                           << "dir/.cfg.bak";
}

void FileUtilsTest::changeExtension()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    QCOMPARE(changeFileExt(name, extension), expected);
}

void FileUtilsTest::fileName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    // Closing separators are dropped before the last part is taken, however many there are, so a
    // folder path gives the folder's own name. A root or a drive alone has no name and gives an
    // empty string.
    QTest::newRow("drive path") << "C:/dir/file.txt"
                                << "file.txt";
    QTest::newRow("closing separator") << "C:/dir/"
                                       << "dir";
    QTest::newRow("drive alone") << "C:"
                                 << "";
    QTest::newRow("bare name") << "file"
                               << "file";
    QTest::newRow("several closing separators") << "/var/log//"
                                                << "log";
    QTest::newRow("root") << "/"
                          << "";
    // A colon is a drive mark only at the start of the path. Further in it is an ordinary
    // character, so the name here is c:d.txt and not d.txt.
    QTest::newRow("colon inside a name") << "/tmp/a:b/c:d.txt"
                                         << "c:d.txt";
    QTest::newRow("empty") << ""
                           << "";
}

void FileUtilsTest::fileName()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(fileNameFromPath(path), expected);
}

void FileUtilsTest::extension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("withDot");
    QTest::addColumn<QString>("withoutDot");

    // Only the part after the last dot counts, and its case is kept. A caller that compares
    // extensions has to fold the case itself.
    QTest::newRow("last dot") << "archive.tar.gz"
                              << ".gz"
                              << "gz";
    QTest::newRow("none") << "name"
                          << ""
                          << "";
    // With the dot requested, a trailing dot can be told from no extension at all; without it both
    // give an empty string.
    QTest::newRow("trailing dot") << "name."
                                  << "."
                                  << "";
    QTest::newRow("dot in folder only") << "/a.b/name"
                                        << ""
                                        << "";
    QTest::newRow("full path") << "C:/dir/report.XLSX"
                               << ".XLSX"
                               << "XLSX";
}

void FileUtilsTest::extension()
{
    QFETCH(QString, path);
    QFETCH(QString, withDot);
    QFETCH(QString, withoutDot);
    QCOMPARE(fileExtension(path, true), withDot);
    QCOMPARE(fileExtension(path, false), withoutDot);
}

void FileUtilsTest::folderPart_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    // The folder part keeps its closing separator, so a file name can be appended directly. A bare
    // name gives an empty string, not a dot, and a path that ends in a separator comes back whole.
    QTest::newRow("drive path") << "C:/dir/file.txt"
                                << "C:/dir/";
    QTest::newRow("bare name") << "file.txt"
                               << "";
    QTest::newRow("folder") << "/var/log/"
                            << "/var/log/";
    QTest::newRow("root file") << "/file"
                               << "/";
}

void FileUtilsTest::folderPart()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(filePathFromFileName(path, false), expected);
    // The second argument asks for the separators of the platform. Converting the expected text
    // the same way keeps the row valid on Windows, where the result has backslashes.
    QCOMPARE(filePathFromFileName(path, true), QDir::toNativeSeparators(expected));
}

void FileUtilsTest::applicationFolder()
{
    // Needs a running QCoreApplication, which the main macro at the end provides. The first flag
    // adds the closing separator, the second converts to native separators.
    const QString plain = QCoreApplication::applicationDirPath();
    QCOMPARE(applicationDir(false, false), plain);
    QCOMPARE(applicationDir(true, false), plain + QLatin1Char('/'));
    QCOMPARE(applicationDir(true, true), QDir::toNativeSeparators(plain + QLatin1Char('/')));
    QVERIFY(!applicationDir(true, false).endsWith(QLatin1String("//")));
}

void FileUtilsTest::trailingSeparator_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");

    QTest::newRow("without") << "/opt/talvix"
                             << "/opt/talvix/";
    // A separator that is already there is not doubled, so the function may be applied again to
    // its own result.
    QTest::newRow("with") << "/opt/talvix/"
                          << "/opt/talvix/";
    QTest::newRow("relative") << "data"
                              << "data/";
    QTest::newRow("root") << "/"
                          << "/";
}

void FileUtilsTest::trailingSeparator()
{
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    QCOMPARE(withTrailingSeparator(folder), QDir::toNativeSeparators(expected));
}

void FileUtilsTest::existsAndMakePath()
{
    QVERIFY(m_dir.isValid());
    // None of the three levels exists yet, so makePath has to create the parents too.
    const QString deep = pathOf(QStringLiteral("a/b/c"));
    QVERIFY(!dirExists(deep));
    QVERIFY(makePath(deep));
    QVERIFY(dirExists(deep));
    QVERIFY(makePath(deep)); // already there
    // A folder does not count as a file, and further down a file does not count as a folder: the
    // two checks are not interchangeable.
    QVERIFY(!fileExists(deep));

    // Relies on the folder a made above, since writeRaw does not create folders.
    writeRaw(QStringLiteral("a/plain.txt"), "x");
    QVERIFY(fileExists(pathOf(QStringLiteral("a/plain.txt"))));
    QVERIFY(!dirExists(pathOf(QStringLiteral("a/plain.txt"))));
    // A folder cannot be made below a plain file, so this fails on any platform and under any
    // user, unlike a test based on access rights.
    QVERIFY(!makePath(pathOf(QStringLiteral("a/plain.txt/sub"))));
    QVERIFY(!fileExists(pathOf(QStringLiteral("missing"))));
}

void FileUtilsTest::jsonRoundTrip()
{
    // Covers text outside ASCII, a fraction, a nested array and an explicit null, which must come
    // back as null and not vanish.
    const QJsonObject object{
        {"name", QStringLiteral("Счётчик")}, {"value", 12.5}, {"list", QJsonArray{1, "два", QJsonValue::Null}}};
    const QJsonArray array{object, true};
    // Starts with old text to show that success clears the error, so a caller may reuse one
    // variable for several calls.
    QString error = QStringLiteral("stale");

    QVERIFY(writeJsonFile(pathOf(QStringLiteral("object.json")), object, error));
    QVERIFY(error.isEmpty());
    QJsonObject readObject;
    QVERIFY(readJsonFile(pathOf(QStringLiteral("object.json")), readObject, error));
    QCOMPARE(readObject, object);

    QVERIFY(writeJsonFile(pathOf(QStringLiteral("array.json")), array, error));
    QJsonArray readArray;
    QVERIFY(readJsonFile(pathOf(QStringLiteral("array.json")), readArray, error));
    QCOMPARE(readArray, array);

    // The document form takes either kind of top-level value, while the array and object forms
    // insist on theirs.
    QJsonDocument document;
    QVERIFY(readJsonFile(pathOf(QStringLiteral("array.json")), document, error));
    QCOMPARE(document, QJsonDocument(array));

    // Indented form.
    QFile file(pathOf(QStringLiteral("object.json")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A line break, four spaces and a quote are how Qt's indented format begins the first key.
    QVERIFY(file.readAll().contains("\n    \""));
}

void FileUtilsTest::jsonReadFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("expected");

    // The messages carry the bare file name without its folder, so the rows can spell them out
    // though the temporary path differs on each run.
    QTest::newRow("missing") << "missing.json" << QByteArray() << "document"
                             << "Файл \"missing.json\" не существует.";
    // The JSON itself is correct here, but its top level is of the other kind. This has its own
    // message, apart from the parse errors below.
    QTest::newRow("object as array") << "obj.json" << QByteArray("{\"a\":1}") << "array"
                                     << "Файл \"obj.json\" не является массивом JSON.";
    QTest::newRow("array as object") << "arr.json" << QByteArray("[1]") << "object"
                                     << "Файл \"arr.json\" не является объектом JSON.";
    // An expected text that ends in a line break is only the beginning of the message; the test
    // then wants something after it.
    QTest::newRow("invalid") << "bad.json" << QByteArray("{\"a\":") << "document"
                             << "Ошибка при разборе файла \"bad.json\".\n";
    QTest::newRow("empty file") << "empty.json" << QByteArray("") << "object"
                                << "Ошибка при разборе файла \"empty.json\".\n";
    // A folder of that name exists, so the check for existence passes and the failure comes from
    // opening it.
    QTest::newRow("folder") << "folder.json" << QByteArray() << "document"
                            << "Не удалось открыть файл \"folder.json\" на чтение.";
}

void FileUtilsTest::jsonReadFailures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(QString, reader);
    QFETCH(QString, expected);
    if (name == QLatin1String("folder.json"))
        QVERIFY(QDir(m_dir.path()).mkpath(name));
    else if (name != QLatin1String("missing.json"))
        writeRaw(name, contents);

    const QString path = pathOf(name);
    QString error;
    // Starts as true, so the final check fails if the result of the read is never taken over.
    bool ok = true;
    // Recognisable contents to show that a failed read leaves the caller's array or object as it
    // was, even when the file parsed but held the other kind.
    const QJsonArray keptArray{QStringLiteral("kept")};
    const QJsonObject keptObject{{"kept", true}};
    if (reader == QLatin1String("array")) {
        QJsonArray array = keptArray;
        ok = readJsonFile(path, array, error);
        QCOMPARE(array, keptArray);
    } else if (reader == QLatin1String("object")) {
        QJsonObject object = keptObject;
        ok = readJsonFile(path, object, error);
        QCOMPARE(object, keptObject);
    } else {
        QJsonDocument document(keptArray);
        ok = readJsonFile(path, document, error);
        // The document form differs: after a parse error it holds a null document instead of its
        // old contents. The other failures make no promise here.
        if (name == QLatin1String("bad.json"))
            QVERIFY(document.isNull());
    }
    QVERIFY(!ok);
    QVERIFY2(error.startsWith(expected), qPrintable(error));
    if (expected.endsWith(QLatin1Char('\n')))
        QVERIFY(error.size() > expected.size()); // the parser's own text follows
    else
        QCOMPARE(error, expected);
}

void FileUtilsTest::jsonWriteFailures()
{
    QString error;
    // The writer does not create missing folders; a caller has to use makePath first. The message
    // names only the file, as when reading.
    QVERIFY(!writeJsonFile(pathOf(QStringLiteral("no/such/folder/x.json")), QJsonObject(), error));
    QCOMPARE(error, QStringLiteral("Не удалось открыть файл \"x.json\" на запись."));

    // A later success clears the error text.
    QVERIFY(writeJsonFile(pathOf(QStringLiteral("x.json")), QJsonObject(), error));
    QVERIFY(error.isEmpty());
}

void FileUtilsTest::jsonWriteReplacesWhole()
{
    // A subfolder of its own, because the listing at the end must show just what this test wrote,
    // and other tests leave files in the shared folder.
    const QString path = pathOf(QStringLiteral("replace/settings.json"));
    QVERIFY(makePath(filePathFromFileName(path, true)));
    QString error;
    // The first version is far longer than the second. If the old tail stayed in the file, [7]
    // would be followed by leftover numbers and the read would fail.
    QJsonArray big;
    for (int i = 0; i < 1000; ++i)
        big.append(i);
    QVERIFY(writeJsonFile(path, big, error));
    QVERIFY(writeJsonFile(path, QJsonArray{7}, error));
    QJsonArray back;
    QVERIFY(readJsonFile(path, back, error));
    QCOMPARE(back, QJsonArray{7});
    // No temporary file is left beside the target.
    QCOMPARE(QDir(filePathFromFileName(path, true)).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("settings.json")});
}

void FileUtilsTest::renameOverwrite_data()
{
    QTest::addColumn<bool>("sourceExists");
    QTest::addColumn<bool>("renamed");
    QTest::addColumn<QByteArray>("targetAfter");
    QTest::newRow("replaces the old file") << true << true << QByteArray("new");
    // The rename fails: the old file is still there, whole.
    QTest::newRow("failed rename keeps the old file") << false << false << QByteArray("old");
}

void FileUtilsTest::renameOverwrite()
{
    QFETCH(bool, sourceExists);
    QFETCH(bool, renamed);
    QFETCH(QByteArray, targetAfter);
    const QString source = pathOf(QStringLiteral("report.pdf.tmp"));
    const QString target = pathOf(QStringLiteral("report.pdf"));
    // Written again for each row, since the first row has replaced its contents with "new".
    writeRaw(QStringLiteral("report.pdf"), "old");
    // In the second row the source is absent because the first row's rename moved it away; the
    // rows depend on this order.
    if (sourceExists)
        writeRaw(QStringLiteral("report.pdf.tmp"), "new");
    QCOMPARE(vexa::platform::renameOverwrite(source, target), renamed);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), targetAfter);
    // Holds for both rows: after a success the source has been moved, not copied, and after a
    // failure nothing has been created in its place.
    QVERIFY(!QFile::exists(source));
}

// Provides the QCoreApplication that applicationDirPath() needs, without a display.
QTEST_GUILESS_MAIN(FileUtilsTest)
#include "FileUtilsTest.moc"
