#pragma once

#include <QCoreApplication>
#include <QString>

// Every log and error text of the radio-modem driver and its frame layer, translated in
// the driver's own context.
namespace wmbus::texts {

inline QString tr(const char* text)
{
    return QCoreApplication::translate("wmbus::ComPort", text);
}

// Frame assembly.
inline constexpr const char* firstBlockOk = QT_TRANSLATE_NOOP("wmbus::ComPort", "Получено байт: 10 + CRC - корректный блок 0: [");
inline constexpr const char* fullLength = QT_TRANSLATE_NOOP("wmbus::ComPort", " ] Полная длина пакета в байтах: ");
inline constexpr const char* lastBlock = QT_TRANSLATE_NOOP("wmbus::ComPort", "Получен последний блок: [");
inline constexpr const char* lastBlockLength = QT_TRANSLATE_NOOP("wmbus::ComPort", " ] Длина последнего блока: ");
inline constexpr const char* plusCrc = QT_TRANSLATE_NOOP("wmbus::ComPort", " + CRC");
inline constexpr const char* badLastCrc = QT_TRANSLATE_NOOP("wmbus::ComPort", "Неверная контрольная сумма последнего блока. CRC=");
inline constexpr const char* innerBlock = QT_TRANSLATE_NOOP("wmbus::ComPort", "Получен очередной блок: [");
inline constexpr const char* innerBlockLength = QT_TRANSLATE_NOOP("wmbus::ComPort", " ] Длина блока: 16 + CRC");
inline constexpr const char* badInnerCrc = QT_TRANSLATE_NOOP("wmbus::ComPort", "Неверная контрольная сумма блока. CRC=");
inline constexpr const char* expected = QT_TRANSLATE_NOOP("wmbus::ComPort", ", ожидается ");

// Frame parsing and record splitting.
inline constexpr const char* parsing = QT_TRANSLATE_NOOP("wmbus::ComPort", "Разбор полученного WMBus пакета.");
inline constexpr const char* badLength = QT_TRANSLATE_NOOP("wmbus::ComPort", "Неверная длина WMBus пакета.");
inline constexpr const char* unknownType = QT_TRANSLATE_NOOP("wmbus::ComPort", "Неизвестный тип WMBus пакета.");
inline constexpr const char* dibTooLong = QT_TRANSLATE_NOOP("wmbus::ComPort", "Длина DIB больше 11.");
inline constexpr const char* dibCut = QT_TRANSLATE_NOOP("wmbus::ComPort", "Неожиданный обрыв блока DIB.");
inline constexpr const char* noVib = QT_TRANSLATE_NOOP("wmbus::ComPort", "Отсутствует VIB.");
inline constexpr const char* vibTooLong = QT_TRANSLATE_NOOP("wmbus::ComPort", "Длина VIB больше 11.");
inline constexpr const char* vibCut = QT_TRANSLATE_NOOP("wmbus::ComPort", "Неожиданный обрыв блока VIB.");
inline constexpr const char* noData = QT_TRANSLATE_NOOP("wmbus::ComPort", "Отсутствует блок данных.");
inline constexpr const char* unknownDataType = QT_TRANSLATE_NOOP("wmbus::ComPort", "Неизвестный тип данных.");
inline constexpr const char* dataCut = QT_TRANSLATE_NOOP("wmbus::ComPort", "Неожиданный обрыв блока данных.");

// Frame building.
inline constexpr const char* sizePrefix = QT_TRANSLATE_NOOP("wmbus::ComPort", "Размер ");
inline constexpr const char* dibSizeSuffix = QT_TRANSLATE_NOOP("wmbus::ComPort", " блока DIB больше 11.");
inline constexpr const char* vibSizeSuffix = QT_TRANSLATE_NOOP("wmbus::ComPort", " блока VIB больше 11.");
inline constexpr const char* frameTooLarge = QT_TRANSLATE_NOOP("wmbus::ComPort", "Размер данных превышает допустимый для WMBus.");

} // namespace wmbus::texts
