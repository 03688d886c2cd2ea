/*
 * Holds the scheduler's visible texts as marked but untranslated char arrays, next to plain
 * QLatin1String constants for names that are not translated. QT_TRANSLATE_NOOP only lets the
 * translation tools find a literal and leaves its value unchanged, so a text becomes a translated
 * QString when a caller passes it through tr(). The caller then appends a value or fills the
 * numbered placeholders, which is why the endings and placeholders of the texts matter. The
 * constants are inline, so the source files that include the header share a single definition.
 */
#pragma once

#include "tasks/SettingsKeys.h"

#include <QCoreApplication>
#include <QDate>
#include <QLatin1String>
#include <QString>

// The scheduler's names, version and report texts, in one place. Texts are translated in
// the context "Cron".
namespace cron {

// Looks a text up in the context under which the macros below register it; with another context
// here the lookup would find no match. Without an installed translator or a matching entry the
// source text itself comes back, so the wording in this header is what is shown by default.
inline QString tr(const char *text)
{
    return QCoreApplication::translate("Cron", text);
}

namespace Program {
inline const char applicationName[] = QT_TRANSLATE_NOOP("Cron", "Talvix cron");
// The version is "2.0" followed by the release date as yy.MMdd.
inline const QLatin1String versionBase("2.0");
inline const QLatin1String releaseDate("2021-07-15");
inline const QLatin1String organisationName("QVR");
inline const QLatin1String organisationDomain("qvr.example");
inline const QLatin1String language("ru");
inline const QLatin1String translationFolder("/tr/");
inline const QLatin1String serialPortTranslation("qtserialport_");
inline const QLatin1String talvixTranslation("talvix_");
inline const QLatin1String vexaTranslation("vexa_");
// The leading colon makes this a path in Qt's resource system, so these translations are built
// into the program, while the three prefixes above carry no path. With the language code appended
// it reads ":/translations/cron_ru".
inline const QLatin1String builtInTranslation(":/translations/cron_");
inline const QLatin1String cronLogFile("cron.log");
inline const QLatin1String savedQueryFile("cron_query.sav");
constexpr int startDelayMs = 10;
// Thirty minutes in milliseconds: 30 * 60 * 1000 = 1,800,000, which fits an int.
constexpr int watchdogMs = 30 * 60 * 1000;
} // namespace Program

// Names of the files and folders the scheduler makes or looks for (the profile files are
// shared with the task manager: talvix::ProfileFiles).
namespace Files {
inline const QLatin1String textFilePrefix("export_");
// The year comes first and the fields are zero-padded, so names that differ only in this stamp
// sort in time order. There is no colon because Windows does not allow one in a file name; MM is
// the month and mm the minute.
inline const QLatin1String fileTimeFormat("yyyy-MM-dd_HHmmss");
inline const QLatin1String xlsxSuffix(".xlsx");
inline const QLatin1String partSuffix(".part");
// The first day a task's date may name.
inline const QDate firstDate(1900, 1, 1);
// Held while a run works in a profile, so a second run leaves it alone.
inline const QLatin1String lockFile("talvixcron.lock");
} // namespace Files

// Scripts and commands of the central server.
namespace Server {
inline const QLatin1String clientScript("bin/client.cgi");
inline const QLatin1String uploadScript("bin/talvix.cgi");
} // namespace Server

// Keys of talvix.cfg as the scheduler reads them, with its defaults.
namespace Settings {
// Taken from the shared key list and not spelled out again, so the scheduler keeps reading the
// same key when that list changes.
inline const QLatin1String runLog(talvix::SettingsKeys::cronLog);
constexpr int defaultTimeoutSeconds = 120;
} // namespace Settings

namespace Text {
// These arrays are constant data and are translated at each use, so a translator installed after
// program start still takes effect. The literal is also the lookup key: after a text is changed
// here, its entry in the translation files has to be updated, or the text appears untranslated.
inline const char programStart[] = QT_TRANSLATE_NOOP("Cron", "Запуск программы планировщика");
inline const char programEnd[] = QT_TRANSLATE_NOOP("Cron", "Завершение программы планировщика");
inline const char searchingTasks[] = QT_TRANSLATE_NOOP("Cron", "Поиск заданий...");
// Ends in a space because the value is meant to follow directly, as with the other texts here that
// end in a colon and a space. Translations have to keep that ending.
inline const char checkingFolder[] = QT_TRANSLATE_NOOP("Cron", "Проверка в каталоге: ");
inline const char noTaskFile[] = QT_TRANSLATE_NOOP("Cron", "Нет файла заданий ");
inline const char noSettingsFile[] = QT_TRANSLATE_NOOP("Cron", "Нет файла настроек ");
// Starts with a full stop because it continues a sentence: noSettingsFile, then the file name,
// then this text.
inline const char defaultSettings[] = QT_TRANSLATE_NOOP("Cron", ". Будут использованы настройки по умолчанию.");
inline const char taskFile[] = QT_TRANSLATE_NOOP("Cron", "Файл заданий: ");
inline const char readingSettings[] = QT_TRANSLATE_NOOP("Cron", "Чтение настроек.");
inline const char checkingParameters[] = QT_TRANSLATE_NOOP("Cron", "Проверка параметров задания.");
inline const char networkSettings[] = QT_TRANSLATE_NOOP("Cron", "Применение настроек сети.");
inline const char processStart[] = QT_TRANSLATE_NOOP("Cron", "Начало процесса.");
inline const char noTasks[] = QT_TRANSLATE_NOOP("Cron", "Нет заданий в списке.");
inline const char processEnd[] = QT_TRANSLATE_NOOP("Cron", "Окончание процесса.");
// Both export writers use this as the failure text when they find the run stopped before the next
// address.
inline const char watchdog[] = QT_TRANSLATE_NOOP("Cron", "Превышено время работы планировщика. Работа прервана.");

inline const char checkingTask[] = QT_TRANSLATE_NOOP("Cron", "Проверка задания ");
inline const char taskTitle[] = QT_TRANSLATE_NOOP("Cron", "Наименование: ");
inline const char taskDisabled[] = QT_TRANSLATE_NOOP("Cron", "Задание отключено. ");
inline const char typeImport[] = QT_TRANSLATE_NOOP("Cron", "Тип: импорт данных.");
inline const char formatZorvan[] = QT_TRANSLATE_NOOP("Cron", "Формат: импорт журнала с Зорвана в БД.");
inline const char unknownImportFormat[] = QT_TRANSLATE_NOOP("Cron", "Неизвестный формат импорта: ");
inline const char typeExport[] = QT_TRANSLATE_NOOP("Cron", "Тип: экспорт данных.");
inline const char unknownExportFormat[] = QT_TRANSLATE_NOOP("Cron", "Неизвестный формат экспорта: ");
inline const char formatFile[] = QT_TRANSLATE_NOOP("Cron", "Формат: экспорт в файл.");
inline const char ranToday[] = QT_TRANSLATE_NOOP("Cron", "Задание уже выполнялось сегодня.");
inline const char ranThisMonth[] =
    QT_TRANSLATE_NOOP("Cron", "Задание уже выполнялось в этом месяце. Дата выполнения: ");
inline const char notBefore[] = QT_TRANSLATE_NOOP("Cron", "Задание будет выполнено не раньше 12 часов %1 числа.");
inline const char noTaskDefined[] = QT_TRANSLATE_NOOP("Cron", "Не определенно ни одного задания");
inline const char taskDone[] = QT_TRANSLATE_NOOP("Cron", "Задание выполнено успешно.");
inline const char taskFailed[] = QT_TRANSLATE_NOOP("Cron", "Ошибка при выполнении задания: ");
inline const char unknownType[] = QT_TRANSLATE_NOOP("Cron", "Неизвестный тип: ");
inline const char lastDateNotSaved[] = QT_TRANSLATE_NOOP("Cron", "Не удалось сохранить дату выполнения задания.");
// This text says that the profile is skipped, while noLockFile below says that the tasks run
// without a lock; the two cases have to stay distinguishable in the log.
inline const char profileBusy[] =
    QT_TRANSLATE_NOOP("Cron", "Задания профиля уже выполняет другой запуск планировщика. Профиль пропущен.");
inline const char noLockFile[] =
    QT_TRANSLATE_NOOP("Cron", "Не удалось создать файл блокировки профиля, задания выполняются без него.");
inline const char logFailed[] = QT_TRANSLATE_NOOP("Cron", "Не удалось записать журнал планировщика: ");
inline const char badTaskDate[] = QT_TRANSLATE_NOOP("Cron", "Неверная дата задания: \"%1\".");
// %1 is the name of the parameter and %2 the value found. Giving both in one arg(a, b) call keeps
// a "%2" inside the first from being replaced.
inline const char badFileNamePart[] =
    QT_TRANSLATE_NOOP("Cron", "Недопустимое значение %1: \"%2\". Допустима только часть имени файла, без папок.");
// The placeholders take the parameter name, the text found and the character used in its place.
// This fits the case where parseDelimiter sets exact to false, for example ";;" read as ";".
inline const char delimiterCut[] =
    QT_TRANSLATE_NOOP("Cron", "Значение %1 \"%2\" длиннее одного символа, используется \"%3\".");
// The text names UTF-8 as the fallback, so it has to change together with the encoding used for an
// unknown code page.
inline const char unknownCodePage[] =
    QT_TRANSLATE_NOOP("Cron", "Неизвестная кодовая страница \"%1\", файлы будут записаны в UTF-8.");

// Export requests.
inline const char requestingUser[] = QT_TRANSLATE_NOOP("Cron", "Запрос информации о пользователе.");
inline const char noUserData[] = QT_TRANSLATE_NOOP("Cron", "Не удалось получить данные о пользователе.");
inline const char badData[] = QT_TRANSLATE_NOOP("Cron", "Неверный формат данных.");
inline const char badId[] = QT_TRANSLATE_NOOP("Cron", "Неверный формат id.");
inline const char badStatus[] = QT_TRANSLATE_NOOP("Cron", "Неверный формат status.");
inline const char badUserType[] = QT_TRANSLATE_NOOP("Cron", "Неверный формат userType.");
inline const char badCompanyId[] = QT_TRANSLATE_NOOP("Cron", "Неверный формат companyId.");
inline const char unsupportedFormat[] = QT_TRANSLATE_NOOP("Cron", "Неподдерживаемый формат файла: ");
inline const char inactiveUser[] = QT_TRANSLATE_NOOP("Cron", "Учетная запись пользователя не активна.");
inline const char requestingAddresses[] = QT_TRANSLATE_NOOP("Cron", "Запрос списка адресов компании.");
inline const char address[] = QT_TRANSLATE_NOOP("Cron", "Адрес: ");
inline const char addressCount[] = QT_TRANSLATE_NOOP("Cron", "Получено адресов: ");
inline const char skippingAddress[] = QT_TRANSLATE_NOOP("Cron", "Пропуск адреса.");
inline const char deviceCount[] = QT_TRANSLATE_NOOP("Cron", "Кол-во приборов: ");
inline const char requestingPrevious[] =
    QT_TRANSLATE_NOOP("Cron", "Запрос данных с адреса (начальные показания (предыдущий месяц)): ");
inline const char noPrevious[] = QT_TRANSLATE_NOOP("Cron", "Не выбраны начальные показания");
inline const char badPreviousData[] = QT_TRANSLATE_NOOP("Cron", "Неверный формат начальных данных.");
inline const char noDevId[] = QT_TRANSLATE_NOOP("Cron", "Отсутствует поле \"devId\"");
// The two announcements differ only in their ending: writeTextFiles passes this one to
// fetchAddressReadings, and writeXlsx the next one, which has a colon.
inline const char announceText[] = QT_TRANSLATE_NOOP("Cron", "Запрос данных с адреса (конечные (текущие) показания) ");
inline const char announceXlsx[] = QT_TRANSLATE_NOOP("Cron", "Запрос данных с адреса (конечные (текущие) показания): ");

// Export files.
inline const char noColumns[] = QT_TRANSLATE_NOOP("Cron", "Не определены поля для сохранения в файл.");
inline const char cannotCreateFile[] = QT_TRANSLATE_NOOP("Cron", "Не удалось создать файл: <%1>");
inline const char writingHeaders[] = QT_TRANSLATE_NOOP("Cron", "Запись заголовков");
inline const char saveFailed[] = QT_TRANSLATE_NOOP("Cron", "Ошибка при сохранении файла.");
inline const char badCurrentData[] = QT_TRANSLATE_NOOP("Cron", "Неверный формат конечных данных.");
inline const char doubleFailed[] = QT_TRANSLATE_NOOP("Cron", "Ошибка преобразования double");
// loadColumns and its helper append the rejected text to this prefix and the two after it, so the
// log shows which entry of the column description was refused.
inline const char badType[] = QT_TRANSLATE_NOOP("Cron", "Неправильный формат type: ");
inline const char badName[] = QT_TRANSLATE_NOOP("Cron", "Неправильный формат name: ");
inline const char badValue[] = QT_TRANSLATE_NOOP("Cron", "Неправильный формат value: ");
inline const char fileDropped[] = QT_TRANSLATE_NOOP("Cron", "Файл не сохранен из-за ошибок: ");

// Journal import.
inline const char numlistEmpty[] = QT_TRANSLATE_NOOP("Cron", "Нет номеров для поиска в списке концентраторов.");
inline const char numlistBad[] = QT_TRANSLATE_NOOP("Cron", "Неверный формат списка номеров концентраторов.");
inline const char searchingPort[] = QT_TRANSLATE_NOOP("Cron", "Автоматический поиск порта подключения.");
inline const char portNotFound[] = QT_TRANSLATE_NOOP("Cron", "Не удалось найти порт: ");
inline const char port[] = QT_TRANSLATE_NOOP("Cron", "Порт подключения: ");
inline const char polling[] = QT_TRANSLATE_NOOP("Cron", "--- Опрос концентратора %1 ---");
inline const char noAnswer[] = QT_TRANSLATE_NOOP("Cron", "Нет ответа от устройства");
inline const char noPorts[] = QT_TRANSLATE_NOOP("Cron", "Нет доступных портов");
inline const char cannotOpenPort[] = QT_TRANSLATE_NOOP("Cron", "Не удалось открыть порт ");
inline const char searchingConcentrators[] = QT_TRANSLATE_NOOP("Cron", "Запрос поиска концентраторов.");
inline const char foundConcentrator[] = QT_TRANSLATE_NOOP("Cron", "Найден концентратор: ");
inline const char requestingConfig[] = QT_TRANSLATE_NOOP("Cron", "Запрос конфигурации концентратора.");
inline const char configReceived[] = QT_TRANSLATE_NOOP("Cron", "Конфигурация получена.");
inline const char noConcentratorAnswer[] = QT_TRANSLATE_NOOP("Cron", "Нет ответа от концентратора.");
inline const char requestingMode[] = QT_TRANSLATE_NOOP("Cron", "Запрос режима работы концентратора.");
inline const char wrongMode[] =
    QT_TRANSLATE_NOOP("Cron", "Концентратор работает не в режиме приема данных. Выгрузка невозможна.");
inline const char receiveMode[] = QT_TRANSLATE_NOOP("Cron", "Режим работы концентратора: прием данных.");
inline const char requestingRecord[] = QT_TRANSLATE_NOOP("Cron", "Запрос журнала данных с концентратора. RecInfo=");
inline const char uploading[] = QT_TRANSLATE_NOOP("Cron", "Отправка данных на сервер.");
inline const char nothingToUpload[] = QT_TRANSLATE_NOOP("Cron", "Нет данных для отправки.");
inline const char uploadDone[] = QT_TRANSLATE_NOOP("Cron", "Передача данных завершена.");
inline const char errorPrefix[] = QT_TRANSLATE_NOOP("Cron", "Ошибка: ");
// This text and the two after it describe the outcome for all concentrators together, whereas
// noConcentratorAnswer speaks of a single one.
inline const char noConcentratorAnswered[] = QT_TRANSLATE_NOOP("Cron", "Ни один концентратор не ответил.");
inline const char nothingUploaded[] = QT_TRANSLATE_NOOP("Cron", "Ни один журнал не передан на сервер.");
inline const char noConcentratorFound[] = QT_TRANSLATE_NOOP("Cron", "Концентраторы не найдены.");
// Not marked for translation, unlike the rest of this namespace, so it reads the same in every
// language.
inline const char portPrefix[] = "comport: ";
} // namespace Text

} // namespace cron
