/*
 * Writes report texts to a log file, each line led by the time and tag that logLinePrefix builds.
 * Opening settles folder and name, attaches the stream and writes the start banner; later texts go
 * through writeLine, which flushes them and closes the file on a write error. The closing line
 * carries the run time and comes from writeEndBanner, or from the destructor while the file is
 * still open.
 */
#include "log/Log.h"

#include "log/LogFunctions.h"
#include "util/FileUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextCodec>

namespace vexa {

namespace {

const int BannerWidth = 100;
const QChar BannerFill = QLatin1Char('-');
const QString NameTimeFormat = QStringLiteral("HHmmsszzz");
const QString LogExtension = QStringLiteral(".log");
const int FirstNumber = 99;
const int LastTestedNumber = 11;

bool isFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

} // namespace

// With openNow, openFile is emitted inside the constructor, before anyone can have connected to
// it; folder() and fileName() give the path afterwards.
Log::Log(QObject *parent, const QDateTime &startTime, const QString &baseFolder, bool openNow)
    : QObject(parent)
    , m_startTime(startTime.isValid() ? startTime : QDateTime::currentDateTime())
{
    m_folder = logDayFolder(baseFolder.isEmpty() ? QDir::currentPath() : baseFolder, m_startTime.date());
    if (openNow)
        openLogFile(QString(), true);
}

Log::~Log()
{
    if (!m_file.isOpen())
        return;
    // No event processing here: a log dies while its owner is half torn down.
    writeEndBannerLine();
    m_file.close();
    emit closeFile(m_folder + m_fileName);
}

// Returns false so that callers can pass it straight on. A later success does not clear the text,
// so lastError() counts only after a failed call.
bool Log::fail(const QString &error)
{
    m_lastError = error;
    return false;
}

QDateTime Log::now() const
{
    return m_startTime.offsetFromUtc() == 0 ? QDateTime::currentDateTimeUtc() : QDateTime::currentDateTime();
}

// Numbers count down from 99 so that the newest of several logs of one millisecond sorts
// first; a log already there is never overwritten, so when 99 to 11 are taken the count
// goes on below them.
QString Log::automaticFileName() const
{
    const QString stem = m_startTime.toString(NameTimeFormat);
    // A start at 14:05:09.123 tries 14050912399.log, then 14050912398.log, down to
    // 14050912300.log, and after that 14050912300-1.log.
    for (int number = FirstNumber; number >= 0; --number) {
        const QString name = stem + QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')) + LogExtension;
        if (!isFile(m_folder + name))
            return name;
    }
    for (int extra = 1;; ++extra) {
        const QString name = stem + QStringLiteral("00-%1").arg(extra) + LogExtension;
        if (!isFile(m_folder + name))
            return name;
    }
}

bool Log::openLogFile(const QString &fileName, bool debug)
{
    m_debug = debug;
    if (m_file.isOpen())
        return fail(tr("Лог-файл уже открыт на запись."));
    if (!fileName.isEmpty()) {
        // A given name replaces the dated folder for good: a later automatic name is placed there
        // too.
        m_folder = filePathFromFileName(fileName, true);
        m_fileName = fileNameFromPath(fileName);
    } else {
        m_fileName = automaticFileName();
    }
    if (m_folder.isEmpty() || !makePath(m_folder))
        return fail(tr("Не удалось создать каталог для лог-файла."));
    m_file.setFileName(m_folder + m_fileName);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        return fail(tr("Не удалось создать лог-файл."));
    emit openFile(m_folder + m_fileName);
    m_stream.setDevice(&m_file);
    // Without this a Qt 5 stream writes in the system's locale codec, which may lack the Cyrillic
    // letters of the banners.
    m_stream.setCodec(QTextCodec::codecForName("UTF-8"));
    m_stream.resetStatus();
    return writeStartBanner();
}

void Log::onLog(LogType logType, const QString &text)
{
    // Debug lines are dropped only here; a direct writeLine call writes them whatever m_debug
    // says.
    if (logType == LogDebug && !m_debug)
        return;
    writeLine(logType, text);
}

bool Log::writeLine(LogType logType, const QString &text)
{
    if (!m_file.isOpen())
        return fail(tr("Лог-файл не открыт для записи."));
    // One prefix serves the whole text, so the lines of a multi-line report share the same time.
    const QString prefix = logLinePrefix(logType, now());
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        m_stream << prefix << line << '\n';
    m_stream.flush();
    m_file.flush();
    if (m_stream.status() != QTextStream::Ok || m_file.error() != QFileDevice::NoError) {
        // Once closed, later writes fail at the open check, and openLogFile can start a new file.
        m_file.close();
        m_lastError = tr("Ошибка при записи в лог-файл.");
        emit closeFile(m_folder + m_fileName);
        return false;
    }
    return true;
}

bool Log::writeStartBanner()
{
    if (!m_file.isOpen())
        return fail(tr("Лог-файл не открыт для записи."));
    return writeLine(LogInfo, QStringLiteral("----- Начало работы -----").leftJustified(BannerWidth, BannerFill));
}

bool Log::writeEndBanner()
{
    if (!m_file.isOpen())
        return fail(tr("Лог-файл не открыт для записи."));
    // Lets reports still queued for onLog reach the file before the closing line.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return writeEndBannerLine();
}

QString Log::closingLinePrefix()
{
    return QStringLiteral("----- Окончание. Время работы:");
}

bool Log::writeEndBannerLine()
{
    const qint64 duration = now().toMSecsSinceEpoch() - m_startTime.toMSecsSinceEpoch();
    const QString text = closingLinePrefix() + QStringLiteral(" %1 мсек. -----").arg(duration);
    return writeLine(LogInfo, text.leftJustified(BannerWidth, BannerFill));
}

} // namespace vexa
