#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// Paths, folders and JSON files. The path helpers never fail: a path without the part
// asked for gives an empty text. The JSON readers and writers always overwrite the
// caller's error text: emptied first, set when they return false.
namespace vexa {

bool dirExists(const QString &path);
bool fileExists(const QString &path);
// Creates the folder with all missing parents; true when it exists afterwards.
bool makePath(const QString &path);

// The name with its extension replaced (or added); an empty extension changes nothing.
QString changeFileExt(const QString &fileName, const QString &extension);
// The last part of the path, without a drive prefix or closing separators.
QString fileNameFromPath(const QString &path);
// The extension of the file name, from its last ".", with or without that ".".
QString fileExtension(const QString &path, bool withDot);
// The folder part with its closing separator; "/" separators unless native is set.
QString filePathFromFileName(const QString &path, bool native);
QString applicationDir(bool trailingSeparator, bool native);
// The folder in native separators, ending with one: the one form of a folder that file
// names are appended to.
QString withTrailingSeparator(const QString &folder);

bool readJsonFile(const QString &path, QJsonDocument &document, QString &error);
bool readJsonFile(const QString &path, QJsonArray &array, QString &error);
bool readJsonFile(const QString &path, QJsonObject &object, QString &error);
// Indented UTF-8; the old file stays whole until the new one is complete.
bool writeJsonFile(const QString &path, const QJsonDocument &document, QString &error);
bool writeJsonFile(const QString &path, const QJsonArray &array, QString &error);
bool writeJsonFile(const QString &path, const QJsonObject &object, QString &error);

} // namespace vexa
