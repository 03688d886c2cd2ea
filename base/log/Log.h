#pragma once

#include "log/LogType.h"

#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTextStream>

namespace vexa {

// One log file: every reported text becomes file lines with a time and a tag, flushed to
// disk before the report returns. The file lives in a dated folder below a base folder
// (yyyy/MM/dd) under an automatic name, or under a name given when it is opened.
class Log : public QObject
{
    Q_OBJECT

public:
    Log(QObject *parent, const QDateTime &startTime, const QString &baseFolder, bool openNow);
    ~Log() override;

    bool openLogFile(const QString &fileName, bool debug);
    bool writeLine(LogType logType, const QString &text);
    bool writeStartBanner();
    bool writeEndBanner();

    QString folder() const { return m_folder; }
    QString fileName() const { return m_fileName; }
    QString lastError() const { return m_lastError; }

    // The start of the closing line that every finished log file ends with.
    static QString closingLinePrefix();

signals:
    void openFile(const QString &path);
    void closeFile(const QString &path);

public slots:
    void onLog(vexa::LogType logType, const QString &text);

private:
    QDateTime now() const;
    QString automaticFileName() const;
    bool writeEndBannerLine();
    bool fail(const QString &error);

    QDateTime m_startTime;
    QString m_fileName;
    QString m_folder;
    QFile m_file;
    QTextStream m_stream;
    QString m_lastError;
    bool m_debug = true;
};

} // namespace vexa
