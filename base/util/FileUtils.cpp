/*
 * Splits, joins and converts paths as plain text, asks the disk about files and folders, and reads
 * and writes JSON. The path functions bring their input to native separators before searching it,
 * and several build on fileNameFromPath or withTrailingSeparator. JSON input goes through the
 * QJsonDocument reader, with the array and object readers adding a check of the top-level kind;
 * JSON output converges on the QJsonDocument writer. Nothing is kept between calls, and failures
 * come back as false with a translated message naming the file.
 */
#include "util/FileUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSaveFile>

namespace vexa {

namespace {

const QChar nativeSeparator = QDir::separator();

// The text is a literal marked by QT_TRANSLATE_NOOP for the "QObject" context; tr() looks it up
// here, at run time, so an unmarked text would stay untranslated. The message gets the bare file
// name, not the folder.
QString fileError(const char *text, const QString &path)
{
    return QObject::tr(text).arg(fileNameFromPath(path));
}

// A document of the wanted kind read from the file; false leaves the caller's value alone.
template <typename T>
bool readJsonValue(const QString &path, T &value, QString &error, bool (QJsonDocument::*isKind)() const,
                   T (QJsonDocument::*take)() const, const char *wrongKindText)
{
    // A local document takes the parse result, because readJsonFile overwrites its argument even
    // when parsing fails. Its type also selects the QJsonDocument overload, so this does not
    // recurse into the array or object reader.
    QJsonDocument document;
    if (!readJsonFile(path, document, error))
        return false;
    // Without this test a file of the other kind would pass as an empty value:
    // QJsonDocument::array() and object() return empty ones when the document holds something
    // else.
    if (!(document.*isKind)()) {
        error = fileError(wrongKindText, path);
        return false;
    }
    value = (document.*take)();
    return true;
}

} // namespace

bool dirExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isDir();
}

bool fileExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

bool makePath(const QString &path)
{
    return QDir().mkpath(path);
}

QString changeFileExt(const QString &fileName, const QString &extension)
{
    if (extension.isEmpty())
        return fileName;
    // Both separators are looked for because the name is not converted first. A dot counts only
    // after the first character of the name: "dir.d/file" with "txt" has nameStart 6 and dot 3, so
    // it becomes "dir.d/file.txt", and ".profile" becomes ".profile.txt".
    const int nameStart = qMax(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(nativeSeparator)) + 1;
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > nameStart ? fileName.left(dot) : fileName;
    if (extension.startsWith(QLatin1Char('.')))
        return base + extension;
    return base + QLatin1Char('.') + extension;
}

QString fileNameFromPath(const QString &path)
{
    QString name = QDir::toNativeSeparators(path);
    // A drive or device prefix stands before the first separator; a ":" further on is
    // part of a name on systems that allow it there.
    const int colon = name.indexOf(QLatin1Char(':'));
    const int separator = name.indexOf(nativeSeparator);
    if (colon >= 0 && (separator < 0 || colon < separator))
        name.remove(0, colon + 1);
    // Closing separators go before the last part is cut out, so "/a/b/" gives "b" rather than an
    // empty text; "/" alone gives an empty one.
    while (name.endsWith(nativeSeparator))
        name.chop(1);
    return name.mid(name.lastIndexOf(nativeSeparator) + 1);
}

QString fileExtension(const QString &path, bool withDot)
{
    const QString name = fileNameFromPath(path);
    // Only the last dot counts: "a.tar.gz" gives "gz". A leading dot counts too, so ".profile" has
    // the extension "profile" here, although changeFileExt treats that name as having none.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    return name.mid(withDot ? dot : dot + 1);
}

QString filePathFromFileName(const QString &path, bool native)
{
    const QString nativePath = QDir::toNativeSeparators(path);
    const int separator = nativePath.lastIndexOf(nativeSeparator);
    if (separator < 0)
        return QString();
    const QString folder = nativePath.left(separator + 1);
    return native ? folder : QDir::fromNativeSeparators(folder);
}

QString applicationDir(bool trailingSeparator, bool native)
{
    const QString folder = QCoreApplication::applicationDirPath();
    // Both branches yield native separators, so the next line has to convert only when native is
    // not set.
    const QString dir = trailingSeparator ? withTrailingSeparator(folder) : QDir::toNativeSeparators(folder);
    return native ? dir : QDir::fromNativeSeparators(dir);
}

QString withTrailingSeparator(const QString &folder)
{
    const QString native = QDir::toNativeSeparators(folder);
    return native.endsWith(nativeSeparator) ? native : native + nativeSeparator;
}

bool readJsonFile(const QString &path, QJsonDocument &document, QString &error)
{
    error.clear();
    if (!QFile::exists(path)) {
        error = fileError(QT_TRANSLATE_NOOP("QObject", "Файл \"%1\" не существует."), path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = fileError(QT_TRANSLATE_NOOP("QObject", "Не удалось открыть файл \"%1\" на чтение."), path);
        return false;
    }
    QJsonParseError parseError;
    // The caller's document is replaced before the error is checked; after a parse error it is a
    // null document, not its former content.
    document = QJsonDocument::fromJson(file.readAll(), &parseError);
    file.close();
    if (parseError.error != QJsonParseError::NoError) {
        error = fileError(QT_TRANSLATE_NOOP("QObject", "Ошибка при разборе файла \"%1\"."), path) + QLatin1Char('\n')
                + parseError.errorString();
        return false;
    }
    return true;
}

bool readJsonFile(const QString &path, QJsonArray &array, QString &error)
{
    return readJsonValue(path, array, error, &QJsonDocument::isArray, &QJsonDocument::array,
                         QT_TRANSLATE_NOOP("QObject", "Файл \"%1\" не является массивом JSON."));
}

bool readJsonFile(const QString &path, QJsonObject &object, QString &error)
{
    return readJsonValue(path, object, error, &QJsonDocument::isObject, &QJsonDocument::object,
                         QT_TRANSLATE_NOOP("QObject", "Файл \"%1\" не является объектом JSON."));
}

bool writeJsonFile(const QString &path, const QJsonDocument &document, QString &error)
{
    error.clear();
    // Written beside the target and renamed over it at the end, so a crash or a full
    // disk leaves the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = fileError(QT_TRANSLATE_NOOP("QObject", "Не удалось открыть файл \"%1\" на запись."), path);
        return false;
    }
    const QByteArray bytes = document.toJson();
    // Returning before commit() makes the QSaveFile destructor discard the temporary file, so a
    // short write does not touch the target.
    if (file.write(bytes) != bytes.size()) {
        error = fileError(QT_TRANSLATE_NOOP("QObject", "Не удалось записать все данные в файл \"%1\"."), path);
        return false;
    }
    if (!file.commit()) {
        error = fileError(QT_TRANSLATE_NOOP("QObject", "Не удалось сохранить данные в файл \"%1\"."), path);
        return false;
    }
    return true;
}

bool writeJsonFile(const QString &path, const QJsonArray &array, QString &error)
{
    return writeJsonFile(path, QJsonDocument(array), error);
}

bool writeJsonFile(const QString &path, const QJsonObject &object, QString &error)
{
    return writeJsonFile(path, QJsonDocument(object), error);
}

} // namespace vexa
