/*
 * Translates numeric codes of devices, resources, commands and users into display texts, and a few
 * texts back into codes. Sparse code sets are CodeText tables searched by lookupCodeText; gapless
 * ones are plain arrays indexed through textAt or translatedAt. A miss comes back as a null
 * string, which each public function either passes on or replaces with a fixed word or the code in
 * hexadecimal. Marked source texts are translated at the moment of the call, so they follow the
 * translator installed then. The tables are constant and the functions keep no state.
 */
#include "metering/Dictionaries.h"

#include "reply/AccountTypes.h"

#include "metering/CodeTable.h"
#include "util/Conversions.h"

#include <QObject>

namespace talvix {

using detail::CodeText;
using detail::lookupCodeText;

namespace {

// The numbers have gaps, for example from 14 to 21 and from 26 to 32, so the table is searched by
// code and not indexed. The first match wins, so a second entry with the same code would never be
// shown. The predicates further down, such as isWaterDevice, repeat some of these numbers and do
// not read the table.
const CodeText kDeviceTypes[] = {
    {0, QT_TRANSLATE_NOOP("QObject", "Другие")},
    {1, QT_TRANSLATE_NOOP("QObject", "Нефть")},
    {2, QT_TRANSLATE_NOOP("QObject", "Электричество (счетчик)")},
    {3, QT_TRANSLATE_NOOP("QObject", "Газ (счетчик)")},
    {4, QT_TRANSLATE_NOOP("QObject", "Тепло (счетчик)")},
    {5, QT_TRANSLATE_NOOP("QObject", "Steam")},
    {6, QT_TRANSLATE_NOOP("QObject", "Горячая вода (счетчик 30°..90°)")},
    {7, QT_TRANSLATE_NOOP("QObject", "Вода (счетчик)")},
    {8, QT_TRANSLATE_NOOP("QObject", "Heat Cost Allocator")},
    {9, QT_TRANSLATE_NOOP("QObject", "Сжатый воздух")},
    {10, QT_TRANSLATE_NOOP("QObject", "Датчик охлаждения (объем при темп. обратки на выходе)")},
    {11, QT_TRANSLATE_NOOP("QObject", "Датчик охлаждения (объем при темп. подачи на входе)")},
    {12, QT_TRANSLATE_NOOP("QObject", "Тепло (объем при темп. подачи на входе)")},
    {13, QT_TRANSLATE_NOOP("QObject", "Тепло (охлаждающий датчик)")},
    {14, QT_TRANSLATE_NOOP("QObject", "Шина (системный компонент)")},
    {21, QT_TRANSLATE_NOOP("QObject", "Горячая вода (счетчик >=90°)")},
    {22, QT_TRANSLATE_NOOP("QObject", "Холодная вода (счетчик)")},
    {23, QT_TRANSLATE_NOOP("QObject", "Вода - двойной регистр (холодная и горячая)")},
    {24, QT_TRANSLATE_NOOP("QObject", "Датчик давления")},
    {25, QT_TRANSLATE_NOOP("QObject", "Счетчик импульсов")},
    {26, QT_TRANSLATE_NOOP("QObject", "Составное устройство")},
    {32, QT_TRANSLATE_NOOP("QObject", "Электричество (привод)")},
    {33, QT_TRANSLATE_NOOP("QObject", "Газ (привод)")},
    {34, QT_TRANSLATE_NOOP("QObject", "Вода (привод)")},
    {37, QT_TRANSLATE_NOOP("QObject", "Индикатор")},
    {38, QT_TRANSLATE_NOOP("QObject", "Электронный замок")},
    {49, QT_TRANSLATE_NOOP("QObject", "Концентратор")},
    {54, QT_TRANSLATE_NOOP("QObject", "Радиомодем")},
    {55, QT_TRANSLATE_NOOP("QObject", "Преобразователь интерфейсов")},
};

// Short resource codes of device types, in the order the reverse lookup tries them.
struct ShortCode
{
    // Plain ASCII, compared and returned without translation, since it serves as a code and not as
    // a caption.
    const char *text;
    quint8 type;
};

// No text and no type occurs twice, so the two directions mirror each other: 22 gives "CWM" and
// "CWM" gives 22. Texts are compared whole, so "WM" does not match inside "CWM" or "WWM".
const ShortCode kShortCodes[] = {
    {"EM", 2}, {"CWM", 22}, {"HM", 4}, {"WWM", 6}, {"WM", 7}, {"GM", 3},
};

// Resource codes are a numbering of their own and must not be mixed with device types: cold water
// is 2 here but 22 in kDeviceTypes. Code 1 has no entry. resourceCodeFromText returns numbers from
// this table.
const CodeText kResources[] = {
    {0, QT_TRANSLATE_NOOP("QObject", "Нет")},
    {2, QT_TRANSLATE_NOOP("QObject", "Водоснабжение (холодная вода)")},
    {3, QT_TRANSLATE_NOOP("QObject", "Водоснабжение (горячая вода)")},
    {4, QT_TRANSLATE_NOOP("QObject", "Электроснабжение")},
    {5, QT_TRANSLATE_NOOP("QObject", "Газоснабжение")},
    {6, QT_TRANSLATE_NOOP("QObject", "Теплоснабжение")},
    {7, QT_TRANSLATE_NOOP("QObject", "Составное устройство")},
};

// These numbers are also the keys of channelTitles, which has one more entry for 0. A new format
// needs an entry in both places to get its own name and its own channel captions.
const CodeText kDataFormats[] = {
    {1, QT_TRANSLATE_NOOP("QObject", "WMBus - отдельное устройство")},
    {2, QT_TRANSLATE_NOOP("QObject", "WMBus - Счетчик импульсов")},
    {3, QT_TRANSLATE_NOOP("QObject", "Вега - Счетчик импульсов")},
    {4, QT_TRANSLATE_NOOP("QObject", "Тарвел - LoRa")},
    {5, QT_TRANSLATE_NOOP("QObject", "Сальвен 4 - LoRa")},
    {6, QT_TRANSLATE_NOOP("QObject", "Бетар - Счетчик воды LoRa")},
    {7, QT_TRANSLATE_NOOP("QObject", "Кордим - LoRa")},
    {8, QT_TRANSLATE_NOOP("QObject", "Бетар - Счетчик газа LoRa")},
    {9, QT_TRANSLATE_NOOP("QObject", "ДМОК - LoRa")},
    {100, QT_TRANSLATE_NOOP("QObject", "Карат - Тепловычислитель")},
};

// Role 1 marks the master and role 2 the device attached to one; 0 stands for a device on its own.
const CodeText kDeviceRoles[] = {
    {0, QT_TRANSLATE_NOOP("QObject", "Самостоятельное устройство")},
    {1, QT_TRANSLATE_NOOP("QObject", "Мастер: концентратор или СИ")},
    {2, QT_TRANSLATE_NOOP("QObject", "Устройство, подключенное к концентратору или СИ")},
};

// Zero is the working state here, unlike kUserStates, where 1 is the active one.
const CodeText kDeviceStates[] = {
    {0, QT_TRANSLATE_NOOP("QObject", "Действующее устройство")},
    {1, QT_TRANSLATE_NOOP("QObject", "Недействующее устройство")},
};

// Zero is a regular entry that reads "Нет", so an unset object type is shown as none and not as
// unknown.
const CodeText kObjectTypes[] = {
    {0, QT_TRANSLATE_NOOP("QObject", "Нет")},
    {1, QT_TRANSLATE_NOOP("QObject", "Частный дом")},
    {2, QT_TRANSLATE_NOOP("QObject", "Многоквартирный дом")},
    {3, QT_TRANSLATE_NOOP("QObject", "Жилое помещение")},
    {4, QT_TRANSLATE_NOOP("QObject", "Места общего пользования")},
    {5, QT_TRANSLATE_NOOP("QObject", "Нежилое помещение")},
    {6, QT_TRANSLATE_NOOP("QObject", "Хозяйственная постройка")},
    {7, QT_TRANSLATE_NOOP("QObject", "Смотровой колодец")},
    {8, QT_TRANSLATE_NOOP("QObject", "Общедомовые")},
};

const CodeText kConcentratorTypes[] = {
    {0, QT_TRANSLATE_NOOP("QObject", "Zorvan_G")},
    {1, QT_TRANSLATE_NOOP("QObject", "Zorvan_E")},
    {2, QT_TRANSLATE_NOOP("QObject", "Zorvan_D.G")},
    {3, QT_TRANSLATE_NOOP("QObject", "Zorvan_D.E")},
};

// These texts look like identifiers but are marked and looked up like the other tables, so a
// translation can replace them. Code that needs a stable key should use the number.
const CodeText kConcentratorEvents[] = {
    {0, QT_TRANSLATE_NOOP("QObject", "POWER_ON")},     {1, QT_TRANSLATE_NOOP("QObject", "POWER_ON1")},
    {2, QT_TRANSLATE_NOOP("QObject", "POWER_OFF")},    {3, QT_TRANSLATE_NOOP("QObject", "RESTART_RF")},
    {4, QT_TRANSLATE_NOOP("QObject", "CASE_OPEN")},    {5, QT_TRANSLATE_NOOP("QObject", "CASE_CLOSED")},
    {6, QT_TRANSLATE_NOOP("QObject", "EX_CASE_OPEN")}, {7, QT_TRANSLATE_NOOP("QObject", "EX_CASE_CLOSED")},
    {8, QT_TRANSLATE_NOOP("QObject", "RESTART_IrDA")},
};

// Value titles by id, from 1 on without gaps.
const char *const kValueTitles[] = {
    QT_TRANSLATE_NOOP("QObject", "Энергия"),                               // 1
    QT_TRANSLATE_NOOP("QObject", "Электроэнергия"),                        // 2
    QT_TRANSLATE_NOOP("QObject", "Реактивная энергия"),                    // 3
    QT_TRANSLATE_NOOP("QObject", "Тепловая энергия"),                      // 4
    QT_TRANSLATE_NOOP("QObject", "Объем"),                                 // 5
    QT_TRANSLATE_NOOP("QObject", "Масса"),                                 // 6
    QT_TRANSLATE_NOOP("QObject", "Время работы"),                          // 7
    QT_TRANSLATE_NOOP("QObject", "Время заряда"),                          // 8
    QT_TRANSLATE_NOOP("QObject", "Мощность"),                              // 9
    QT_TRANSLATE_NOOP("QObject", "Объемный расход"),                       // 10
    QT_TRANSLATE_NOOP("QObject", "Массовый расход"),                       // 11
    QT_TRANSLATE_NOOP("QObject", "Разность температур"),                   // 12
    QT_TRANSLATE_NOOP("QObject", "Внешняя температура"),                   // 13
    QT_TRANSLATE_NOOP("QObject", "Давление"),                              // 14
    QT_TRANSLATE_NOOP("QObject", "Длительность"),                          // 15
    QT_TRANSLATE_NOOP("QObject", "Средняя длительность"),                  // 16
    QT_TRANSLATE_NOOP("QObject", "Температура"),                           // 17
    QT_TRANSLATE_NOOP("QObject", "Модификация устройства"),                // 18
    QT_TRANSLATE_NOOP("QObject", "Версия программной части"),              // 19
    QT_TRANSLATE_NOOP("QObject", "Версия аппаратной части"),               // 20
    QT_TRANSLATE_NOOP("QObject", "Состояние"),                             // 21
    QT_TRANSLATE_NOOP("QObject", "Статус"),                                // 22
    QT_TRANSLATE_NOOP("QObject", "Версия"),                                // 23
    QT_TRANSLATE_NOOP("QObject", "Дата, переданная устройством"),          // 24
    QT_TRANSLATE_NOOP("QObject", "Время, переданное устройством"),         // 25
    QT_TRANSLATE_NOOP("QObject", "Уровень заряда аккумуляторной батареи"), // 26
    QT_TRANSLATE_NOOP("QObject", "Уровень сигнала"),                       // 27
    QT_TRANSLATE_NOOP("QObject", "Объем теплоносителя"),                   // 28
    QT_TRANSLATE_NOOP("QObject", "Тепловая мощность"),                     // 29
    QT_TRANSLATE_NOOP("QObject", "Температура на подающем трубопроводе"),  // 30
    QT_TRANSLATE_NOOP("QObject", "Температура на обратном трубопроводе"),  // 31
    QT_TRANSLATE_NOOP("QObject", "Расход теплоносителя"),                  // 32
    QT_TRANSLATE_NOOP("QObject", "Масса водоразбора"),                     // 33
    QT_TRANSLATE_NOOP("QObject", "Температура холодной воды"),             // 34
    QT_TRANSLATE_NOOP("QObject", "Температура горячей воды"),              // 35
    QT_TRANSLATE_NOOP("QObject", "Температура воздуха"),                   // 36
    QT_TRANSLATE_NOOP("QObject", "Период нормальной работы"),              // 37
    QT_TRANSLATE_NOOP("QObject", "Период отсутствия счета"),               // 38
    QT_TRANSLATE_NOOP("QObject", "Объем воды по дополнительному входу"),   // 39
    QT_TRANSLATE_NOOP("QObject", "Реактивная энергия отпущенная"),         // 40
    QT_TRANSLATE_NOOP("QObject", "Электроэнергия отпущенная"),             // 41
    QT_TRANSLATE_NOOP("QObject", "Тепловая энергия отпущенная"),           // 42
    QT_TRANSLATE_NOOP("QObject", "Энергия отпущенная"),                    // 43
    QT_TRANSLATE_NOOP("QObject", "Объем воды"),                            // 44
    QT_TRANSLATE_NOOP("QObject", "Объем газа"),                            // 45
    QT_TRANSLATE_NOOP("QObject", "Масса воды"),                            // 46
    QT_TRANSLATE_NOOP("QObject", "Период запуска"),                        // 47
    QT_TRANSLATE_NOOP("QObject", "Неизвестное значение VIB"),              // 48
    QT_TRANSLATE_NOOP("QObject", "Firmware ver"),                          // 49
    QT_TRANSLATE_NOOP("QObject", "Firmware id"),                           // 50
    QT_TRANSLATE_NOOP("QObject", "Давление в подающем трубопроводе"),      // 51
    QT_TRANSLATE_NOOP("QObject", "Давление в обратном трубопроводе"),      // 52
    QT_TRANSLATE_NOOP("QObject", "Масса воды в подающем трубопроводе"),    // 53
    QT_TRANSLATE_NOOP("QObject", "Масса воды в обратном трубопроводе"),    // 54
    QT_TRANSLATE_NOOP("QObject", "Кол-во остановок счетчика"),             // 55
    QT_TRANSLATE_NOOP("QObject", "Спец.флаги"),                            // 56
    QT_TRANSLATE_NOOP("QObject", "Кол-во импульсов"),                      // 57
    QT_TRANSLATE_NOOP("QObject", "Напряжение"),                            // 58
    QT_TRANSLATE_NOOP("QObject", "Сила тока"),                             // 59
    QT_TRANSLATE_NOOP("QObject", "Хол./гор. предел температуры"),          // 60
    QT_TRANSLATE_NOOP("QObject", "Макс. кол-во кум. мощности"),            // 61
    QT_TRANSLATE_NOOP("QObject", "Масса теплоносителя"),                   // 62
    QT_TRANSLATE_NOOP("QObject", "Серийный номер"),                        // 63
};

// Units by id, from 1 on without gaps; 29 and 30 share one text.
const char *const kUnits[] = {
    QT_TRANSLATE_NOOP("QObject", "Вт⋅час"),   // 1
    QT_TRANSLATE_NOOP("QObject", "кВт⋅час"),  // 2
    QT_TRANSLATE_NOOP("QObject", "ВАР⋅час"),  // 3
    QT_TRANSLATE_NOOP("QObject", "кВАР⋅час"), // 4
    QT_TRANSLATE_NOOP("QObject", "Дж"),       // 5
    QT_TRANSLATE_NOOP("QObject", "кДж"),      // 6
    QT_TRANSLATE_NOOP("QObject", "кал"),      // 7
    QT_TRANSLATE_NOOP("QObject", "ккал"),     // 8
    QT_TRANSLATE_NOOP("QObject", "Гкал"),     // 9
    QT_TRANSLATE_NOOP("QObject", "м³"),       // 10
    QT_TRANSLATE_NOOP("QObject", "л"),        // 11
    QT_TRANSLATE_NOOP("QObject", "г"),        // 12
    QT_TRANSLATE_NOOP("QObject", "кг"),       // 13
    QT_TRANSLATE_NOOP("QObject", "т"),        // 14
    QT_TRANSLATE_NOOP("QObject", "сек"),      // 15
    QT_TRANSLATE_NOOP("QObject", "мин"),      // 16
    QT_TRANSLATE_NOOP("QObject", "час"),      // 17
    QT_TRANSLATE_NOOP("QObject", "дн"),       // 18
    QT_TRANSLATE_NOOP("QObject", "мес"),      // 19
    QT_TRANSLATE_NOOP("QObject", "год"),      // 20
    QT_TRANSLATE_NOOP("QObject", "Вт"),       // 21
    QT_TRANSLATE_NOOP("QObject", "Дж/час"),   // 22
    QT_TRANSLATE_NOOP("QObject", "Мкал"),     // 23
    QT_TRANSLATE_NOOP("QObject", "Мкал/час"), // 24
    QT_TRANSLATE_NOOP("QObject", "м³/час"),   // 25
    QT_TRANSLATE_NOOP("QObject", "м³/мин"),   // 26
    QT_TRANSLATE_NOOP("QObject", "м³/сек"),   // 27
    QT_TRANSLATE_NOOP("QObject", "кг/час"),   // 28
    QT_TRANSLATE_NOOP("QObject", "°С"),       // 29
    QT_TRANSLATE_NOOP("QObject", "°С"),       // 30
    QT_TRANSLATE_NOOP("QObject", "°F"),       // 31
    QT_TRANSLATE_NOOP("QObject", "бар"),      // 32
    QT_TRANSLATE_NOOP("QObject", "кг/см²"),   // 33
    QT_TRANSLATE_NOOP("QObject", "МВт⋅час"),  // 34
    QT_TRANSLATE_NOOP("QObject", "МДж"),      // 35
    QT_TRANSLATE_NOOP("QObject", "ГДж"),      // 36
    QT_TRANSLATE_NOOP("QObject", "кВт"),      // 37
    QT_TRANSLATE_NOOP("QObject", "МВт"),      // 38
    QT_TRANSLATE_NOOP("QObject", "ГВт"),      // 39
    QT_TRANSLATE_NOOP("QObject", "%"),        // 40
    QT_TRANSLATE_NOOP("QObject", "дБм"),      // 41
    QT_TRANSLATE_NOOP("QObject", "ГВт⋅час"),  // 42
    QT_TRANSLATE_NOOP("QObject", "кал/час"),  // 43
    QT_TRANSLATE_NOOP("QObject", "ккал/час"), // 44
    QT_TRANSLATE_NOOP("QObject", "Гкал/час"), // 45
    QT_TRANSLATE_NOOP("QObject", "кДж/час"),  // 46
    QT_TRANSLATE_NOOP("QObject", "МДж/час"),  // 47
    QT_TRANSLATE_NOOP("QObject", "ГДж/час"),  // 48
    QT_TRANSLATE_NOOP("QObject", "мПа"),      // 49
    QT_TRANSLATE_NOOP("QObject", "Па"),       // 50
    QT_TRANSLATE_NOOP("QObject", "кПа"),      // 51
    QT_TRANSLATE_NOOP("QObject", "МПа"),      // 52
    QT_TRANSLATE_NOOP("QObject", "ГПа"),      // 53
    QT_TRANSLATE_NOOP("QObject", "кал/мин"),  // 54
    QT_TRANSLATE_NOOP("QObject", "ккал/мин"), // 55
    QT_TRANSLATE_NOOP("QObject", "Мкал/мин"), // 56
    QT_TRANSLATE_NOOP("QObject", "Гкал/мин"), // 57
    QT_TRANSLATE_NOOP("QObject", "В"),        // 58
    QT_TRANSLATE_NOOP("QObject", "А"),        // 59
    QT_TRANSLATE_NOOP("QObject", "мВ"),       // 60
    QT_TRANSLATE_NOOP("QObject", "кВ"),       // 61
    QT_TRANSLATE_NOOP("QObject", "МВ"),       // 62
    QT_TRANSLATE_NOOP("QObject", "ГВ"),       // 63
    QT_TRANSLATE_NOOP("QObject", "мА"),       // 64
    QT_TRANSLATE_NOOP("QObject", "кА"),       // 65
    QT_TRANSLATE_NOOP("QObject", "МА"),       // 66
    QT_TRANSLATE_NOOP("QObject", "ГА"),       // 67
    QT_TRANSLATE_NOOP("QObject", "мл"),       // 68
    QT_TRANSLATE_NOOP("QObject", "мг"),       // 69
    QT_TRANSLATE_NOOP("QObject", "см²"),      // 70
    QT_TRANSLATE_NOOP("QObject", "м²"),       // 71
    QT_TRANSLATE_NOOP("QObject", "мВА"),      // 72
    QT_TRANSLATE_NOOP("QObject", "ВА"),       // 73
    QT_TRANSLATE_NOOP("QObject", "кВА"),      // 74
    QT_TRANSLATE_NOOP("QObject", "МВА"),      // 75
    QT_TRANSLATE_NOOP("QObject", "ГВА"),      // 76
    QT_TRANSLATE_NOOP("QObject", "гал"),      // 77
    QT_TRANSLATE_NOOP("QObject", "гал/мин"),  // 78
    QT_TRANSLATE_NOOP("QObject", "гал/час"),  // 79
    QT_TRANSLATE_NOOP("QObject", "фут"),      // 80
    QT_TRANSLATE_NOOP("QObject", "фут²"),     // 81
    QT_TRANSLATE_NOOP("QObject", "фут³"),     // 82
    QT_TRANSLATE_NOOP("QObject", "кБТЕ"),     // 83
    QT_TRANSLATE_NOOP("QObject", "мБТЕ/сек"), // 84
};

// Indexed from 0 by textAt and not marked for translation, so these texts come out in English as
// written.
const char *const kDurationUnits[] = {"second(s)", "minute(s)", "hour(s)", "day(s)"};
// The same code means a different unit than in kDurationUnits: 1 is minutes there and days here.
// The caller has to know which of the two scales its code belongs to.
const char *const kPeriodUnits[] = {"hour(s)", "day(s)", "month(s)", "year(s)"};

// Names the command itself; its progress, its outcome and its options have separate tables below,
// each with numbering from 0.
const CodeText kDeviceCommands[] = {
    {0, QT_TRANSLATE_NOOP("QObject", "Нет")},
    {1, QT_TRANSLATE_NOOP("QObject", "Управление режимом ограничения")},
    {2, QT_TRANSLATE_NOOP("QObject", "Задание внешней уставки мощности")},
    {3, QT_TRANSLATE_NOOP("QObject", "Задание счетчика усреднения по уставке")},
    {4, QT_TRANSLATE_NOOP("QObject", "Запрос показаний прибора")},
};

// The states follow the life of a command: waiting to be sent, waiting for the answer, then
// finished well or with an error.
const CodeText kDeviceCommandStates[] = {
    {0, QT_TRANSLATE_NOOP("QObject", "Ожидание отправки прибору")},
    {1, QT_TRANSLATE_NOOP("QObject", "Ожидание ответа от прибора")},
    {2, QT_TRANSLATE_NOOP("QObject", "Выполнено успешно")},
    {3, QT_TRANSLATE_NOOP("QObject", "Ошибка выполнения")},
};

// Here 1 means failure, whereas in kDeviceCommandStates failure is 3 and 1 is still waiting, so
// the two codes are not interchangeable.
const CodeText kDeviceCommandResults[] = {
    {0, QT_TRANSLATE_NOOP("QObject", "Ошибок нет")},
    {1, QT_TRANSLATE_NOOP("QObject", "Ошибка выполнения")},
};

// Looked up as a whole number and not bit by bit, so a combination of options would need an entry
// of its own.
const CodeText kDeviceCommandOptions[] = {
    {0, QT_TRANSLATE_NOOP("QObject", "По умолчанию")},
    {1, QT_TRANSLATE_NOOP("QObject", "Не удалять после выполнения")},
};

// Must stay in step with kResultKeywords: type 2 is "Результат запроса" here and "TABLE" there.
const CodeText kResultTypes[] = {
    {0, QT_TRANSLATE_NOOP("QObject", "Запрос выполнен")},
    {1, QT_TRANSLATE_NOOP("QObject", "Информация")},
    {2, QT_TRANSLATE_NOOP("QObject", "Результат запроса")},
    {3, QT_TRANSLATE_NOOP("QObject", "Ошибка при выполнении")},
};

// The position is the result type, so inserting a keyword in the middle would shift the meaning of
// those after it.
const char *const kResultKeywords[] = {"OK", "INFO", "TABLE", "ERROR"};

// Two separate ranges, 1 to 4 and 129 to 131. isKnownUserRole does not read this table, so a role
// added here gets a name but is not thereby accepted as known.
const CodeText kUserRoles[] = {
    {1, QT_TRANSLATE_NOOP("QObject", "root")},
    {2, QT_TRANSLATE_NOOP("QObject", "Администратор с расширенным доступом")},
    {3, QT_TRANSLATE_NOOP("QObject", "Оператор с расширенным доступом")},
    {4, QT_TRANSLATE_NOOP("QObject", "Пользователь с расширенным доступом")},
    {129, QT_TRANSLATE_NOOP("QObject", "Администратор (организация)")},
    {130, QT_TRANSLATE_NOOP("QObject", "Оператор (организация)")},
    {131, QT_TRANSLATE_NOOP("QObject", "Пользователь (организация)")},
};

// Both 0 and 2 are accounts not in use: 0 was not activated, 2 is switched off.
const CodeText kUserStates[] = {
    {0, QT_TRANSLATE_NOOP("QObject", "Учетная запись не активирована")},
    {1, QT_TRANSLATE_NOOP("QObject", "Действующий пользователь")},
    {2, QT_TRANSLATE_NOOP("QObject", "Учетная запись выключена")},
};

// Fallback suffixes of codes outside a table.
QString unknownSuffix()
{
    // The text brings its own separator, because callers join it directly to the hexadecimal
    // number. A translation has to keep the leading blank and dash.
    return QObject::tr(" - Неизвестно");
}

// The masculine form, for users and their roles; it is a separate source text and so needs its own
// translation.
QString unknownUserSuffix()
{
    return QObject::tr(" - Неизвестный");
}

// The table size N is deduced from the array, so the bounds follow when entries are added. The
// texts are read as Latin-1, so a table used here has to stay within that character set; Cyrillic
// source text would come out garbled.
template <std::size_t N> QString textAt(const char *const (&table)[N], int index)
{
    // With four entries, index 3 is the last valid one and 4 gives a null string. The negative
    // case is tested before the conversion to an unsigned type.
    if (index < 0 || std::size_t(index) >= N)
        return QString();
    return QString::fromLatin1(table[index]);
}

// Ids count from 1, so id 0 gives a null string and can serve as "no title" or "no unit".
template <std::size_t N> QString translatedAt(const char *const (&table)[N], int oneBasedId)
{
    // The comparison is > and not >= because the id equal to N is the last entry: unit 84 reads
    // table[83].
    if (oneBasedId < 1 || std::size_t(oneBasedId) > N)
        return QString();
    return QObject::tr(table[oneBasedId - 1]);
}

} // namespace

// An unlisted type gives only the word for unknown, without its number; callers that need the
// number must add it themselves.
QString mbusDeviceTypeName(quint8 type)
{
    const QString name = lookupCodeText(kDeviceTypes, type);
    // isNull is tested and not isEmpty, since a null string is how the lookup reports a missing
    // entry.
    return name.isNull() ? QObject::tr("Неизвестно") : name;
}

// Covers both hot water types, general water and cold water. The dual register 23 and the water
// valve 34 do not count.
bool isWaterDevice(quint8 type)
{
    return type == 6 || type == 7 || type == 21 || type == 22;
}

// Only the gas meter; the gas valve, type 33, gives false.
bool isGasDevice(quint8 type)
{
    return type == 3;
}

// Only the electricity meter; type 32, the electricity drive, gives false.
bool isElectricityDevice(quint8 type)
{
    return type == 2;
}

// Heat measured at the return side (4) or at the supply side (12). The cooling types 10 and 11 and
// the combined type 13 give false.
bool isHeatDevice(quint8 type)
{
    return type == 4 || type == 12;
}

// This is the device type; the composite entry of kResources has the different number 7.
bool isCompositeDevice(quint8 type)
{
    return type == 26;
}

// Types without a short code come back as decimal digits, so the result is not empty for any type:
// 7 gives "WM" and 12 gives "12".
QString resourceShortCode(quint8 type)
{
    for (const ShortCode &code : kShortCodes) {
        if (code.type == type)
            return QString::fromLatin1(code.text);
    }
    return QString::number(type);
}

// The comparison is case-sensitive, so "wm" is not found among the codes and goes on to the number
// conversion. 255 is the fallback and means no type. The result is not limited to eight bits here;
// takeType in the device list reader masks it.
int deviceTypeFromShortCode(const QString &text)
{
    for (const ShortCode &code : kShortCodes) {
        if (text == QLatin1String(code.text))
            return code.type;
    }
    return vexa::strToInt(text, 255);
}

// Recognises short codes as whole words in either case and resource names by a characteristic
// part. The tests run in order and the first hit decides, so a text naming cold and hot water
// gives 2. The Russian names of codes 2 to 6 in kResources lead back to their own codes, for
// example "Газоснабжение" to 5, but the composite name gives 0.
int resourceCodeFromText(const QString &text)
{
    // Both forms are prepared once: upper case for the short codes, lower case for the word parts.
    const QString upper = text.toUpper();
    const QString lower = text.toLower();
    if (upper == QLatin1String("EM") || lower.contains(QStringLiteral("электр"))
        || lower.contains(QLatin1String("electr")))
        return 4;
    // "WM", water without a temperature, is counted as cold. The abbreviation "хв" must be the
    // whole text, because two letters could turn up inside an unrelated word.
    if (upper == QLatin1String("WM") || upper == QLatin1String("CWM") || lower.contains(QStringLiteral("холодная"))
        || lower == QStringLiteral("хв"))
        return 2;
    // Stands before the hot water test, so a text containing both "тепло" and "горяч" is taken as
    // heat.
    if (upper == QLatin1String("HM") || lower.contains(QStringLiteral("тепло")))
        return 6;
    // The stem "горяч" covers the different endings, such as "горячая" and "горячей".
    if (upper == QLatin1String("WWM") || lower.contains(QStringLiteral("горяч")) || lower == QStringLiteral("гв"))
        return 3;
    if (upper == QLatin1String("GM") || lower.contains(QStringLiteral("газ")))
        return 5;
    // Zero is the "Нет" entry of kResources, so unrecognised and empty texts read as no resource.
    return 0;
}

// Code 1 is not in the table, so it comes out as its hexadecimal form followed by the unknown
// suffix. The same pattern serves the functions below, with 4 passed for 16-bit codes and 2 for
// 8-bit ones.
QString resourceName(quint16 code)
{
    const QString name = lookupCodeText(kResources, code);
    return name.isNull() ? vexa::intToHex(code, 4, true) + unknownSuffix() : name;
}

// The fallback is a fixed Russian text that does not pass through the translation, and it does not
// show the number.
QString dataFormatName(unsigned format)
{
    const QString name = lookupCodeText(kDataFormats, int(format));
    return name.isNull() ? QStringLiteral("Неизвестный формат") : name;
}

QString deviceRoleName(quint8 role)
{
    const QString name = lookupCodeText(kDeviceRoles, role);
    return name.isNull() ? vexa::intToHex(role, 2, true) + unknownSuffix() : name;
}

QString deviceStateName(quint16 state)
{
    const QString name = lookupCodeText(kDeviceStates, state);
    return name.isNull() ? vexa::intToHex(state, 4, true) + unknownSuffix() : name;
}

// The fallback keeps the number visible, so an object type added on the other side can still be
// told apart on screen.
QString objectTypeName(quint16 type)
{
    const QString name = lookupCodeText(kObjectTypes, type);
    return name.isNull() ? vexa::intToHex(type, 4, true) + unknownSuffix() : name;
}

QString concentratorTypeName(quint8 type)
{
    const QString name = lookupCodeText(kConcentratorTypes, type);
    return name.isNull() ? vexa::intToHex(type, 2, true) + unknownSuffix() : name;
}

// An event outside 0 to 8 is shown by number with the suffix and is not dropped, so a log built
// from these names keeps its entry.
QString concentratorEventName(quint8 event)
{
    const QString name = lookupCodeText(kConcentratorEvents, event);
    return name.isNull() ? vexa::intToHex(event, 2, true) + unknownSuffix() : name;
}

// Valid ids are 1 to 63; others give a null string and no fallback text, so the caller decides
// what to show.
QString valueTitleName(quint16 titleId)
{
    return translatedAt(kValueTitles, titleId);
}

// Valid ids are 1 to 84. The name does not identify the unit, since 29 and 30 both read "°С";
// compare ids and not texts.
QString unitName(quint16 edId)
{
    return translatedAt(kUnits, edId);
}

// Codes 0 to 3; a larger or negative code gives a null string, whereas durationUnitId maps larger
// codes to days.
QString durationUnitName(int code)
{
    return textAt(kDurationUnits, code);
}

// Codes 0 to 3, from hours to years; the scale has no entry for weeks.
QString periodUnitName(int code)
{
    return textAt(kPeriodUnits, code);
}

// Turns a duration code into an id for unitName: 0 gives 15 "сек", 2 gives 17 "час", 3 and also 7
// give 18 "дн". It relies on seconds, minutes, hours and days standing at 15 to 18 in kUnits, so
// those entries must not move.
quint16 durationUnitId(unsigned code)
{
    // Seconds, minutes, hours; everything beyond counts in days.
    return quint16(code < 3 ? 15 + code : 18);
}

// An unknown command is shown as the bare hexadecimal number, without the suffix that device and
// object names get; the next three functions do the same.
QString deviceCommandName(quint8 command)
{
    const QString name = lookupCodeText(kDeviceCommands, command);
    return name.isNull() ? vexa::intToHex(command, 2, true) : name;
}

QString deviceCommandStateName(quint8 state)
{
    const QString name = lookupCodeText(kDeviceCommandStates, state);
    return name.isNull() ? vexa::intToHex(state, 2, true) : name;
}

QString deviceCommandResultName(quint8 result)
{
    const QString name = lookupCodeText(kDeviceCommandResults, result);
    return name.isNull() ? vexa::intToHex(result, 2, true) : name;
}

// The conversion to quint32 gives a negative option its full 32-bit pattern, so -1 is shown as
// eight F digits.
QString deviceCommandOptionName(int option)
{
    const QString name = lookupCodeText(kDeviceCommandOptions, option);
    return name.isNull() ? vexa::intToHex(quint32(option), 8, true) : name;
}

// An unknown type gives a null string, and a caller can test for that with isNull.
QString resultTypeName(int type)
{
    return lookupCodeText(kResultTypes, type);
}

// The untranslated counterpart of resultTypeName, suited to comparing or logging because it does
// not change with the language: 3 gives "ERROR".
QString resultTypeKeyword(int type)
{
    return textAt(kResultKeywords, type);
}

// Role 5 lies between the two ranges of the table, so it comes out as a number with the user form
// of the suffix.
QString userRoleName(quint16 role)
{
    const QString name = lookupCodeText(kUserRoles, role);
    return name.isNull() ? vexa::intToHex(role, 4, true) + unknownUserSuffix() : name;
}

QString userStateName(quint8 state)
{
    const QString name = lookupCodeText(kUserStates, state);
    return name.isNull() ? vexa::intToHex(state, 2, true) + unknownUserSuffix() : name;
}

// Role 0 is not known. The lower range is tested by its bounds and the organisation roles by
// isOrganisationAccount, so this answer and the names in kUserRoles have to be kept in agreement
// by hand.
bool isKnownUserRole(quint16 role)
{
    return (role >= 1 && role <= 4) || isOrganisationAccount(role);
}

} // namespace talvix
