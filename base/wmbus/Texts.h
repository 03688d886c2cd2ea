/*
 * Holds the Russian source texts as constants and turns them into translated strings only when
 * tr() is called. QT_TRANSLATE_NOOP leaves a text unchanged and merely marks it for Qt's
 * extraction tool, so a newly installed translation takes effect at the next call. Many constants
 * are fragments joined around values, which makes their leading and trailing blanks part of the
 * message. Editing a source text also changes the key under which its translation is found.
 */
#pragma once

#include <QCoreApplication>
#include <QString>

// Every log and error text of the radio-modem driver and its frame layer, translated in
// the driver's own context.
namespace wmbus::texts {

inline QString tr(const char* text)
{
    // The context has to be spelled as in the marks below; otherwise no translation is found and
    // the source text is returned. Qt reads that text as UTF-8, so the file must keep this
    // encoding.
    return QCoreApplication::translate("wmbus::ComPort", text);
}

// Frame assembly.
inline constexpr const char* firstBlockOk =
    QT_TRANSLATE_NOOP("wmbus::ComPort", "Получено байт: 10 + CRC - корректный блок 0: [");
// Closes the bracket opened by firstBlockOk. The hex bytes between them each bring a blank in
// front, so only the closing side needs one here.
inline constexpr const char* fullLength = QT_TRANSLATE_NOOP("wmbus::ComPort", " ] Полная длина пакета в байтах: ");
inline constexpr const char* lastBlock = QT_TRANSLATE_NOOP("wmbus::ComPort", "Получен последний блок: [");
// The number put after it counts data bytes without the CRC; with plusCrc, a 5-byte block ends the
// line in "5 + CRC".
inline constexpr const char* lastBlockLength = QT_TRANSLATE_NOOP("wmbus::ComPort", " ] Длина последнего блока: ");
inline constexpr const char* plusCrc = QT_TRANSLATE_NOOP("wmbus::ComPort", " + CRC");
// The received CRC follows directly, then the text of expected and the computed CRC, as in
// "CRC=0x1234, ожидается 0xABCD". badInnerCrc is completed in the same way.
inline constexpr const char* badLastCrc =
    QT_TRANSLATE_NOOP("wmbus::ComPort", "Неверная контрольная сумма последнего блока. CRC=");
inline constexpr const char* innerBlock = QT_TRANSLATE_NOOP("wmbus::ComPort", "Получен очередной блок: [");
// The 16 is fixed in the text and has to match blockData in FrameAssembler.cpp.
inline constexpr const char* innerBlockLength = QT_TRANSLATE_NOOP("wmbus::ComPort", " ] Длина блока: 16 + CRC");
inline constexpr const char* badInnerCrc =
    QT_TRANSLATE_NOOP("wmbus::ComPort", "Неверная контрольная сумма блока. CRC=");
inline constexpr const char* expected = QT_TRANSLATE_NOOP("wmbus::ComPort", ", ожидается ");

// Frame parsing and record splitting.
inline constexpr const char* parsing = QT_TRANSLATE_NOOP("wmbus::ComPort", "Разбор полученного WMBus пакета.");
inline constexpr const char* badLength = QT_TRANSLATE_NOOP("wmbus::ComPort", "Неверная длина WMBus пакета.");
inline constexpr const char* unknownType = QT_TRANSLATE_NOOP("wmbus::ComPort", "Неизвестный тип WMBus пакета.");
// The limit of 11 is also written into vibTooLong and both size suffixes, so a change of
// maxBlockBytes in the parser or the builder needs new texts too.
inline constexpr const char* dibTooLong = QT_TRANSLATE_NOOP("wmbus::ComPort", "Длина DIB больше 11.");
// Used when the last byte present still announces another one; noVib is for a DIB that ended
// properly with nothing behind it. vibCut and noData differ in the same way.
inline constexpr const char* dibCut = QT_TRANSLATE_NOOP("wmbus::ComPort", "Неожиданный обрыв блока DIB.");
inline constexpr const char* noVib = QT_TRANSLATE_NOOP("wmbus::ComPort", "Отсутствует VIB.");
inline constexpr const char* vibTooLong = QT_TRANSLATE_NOOP("wmbus::ComPort", "Длина VIB больше 11.");
inline constexpr const char* vibCut = QT_TRANSLATE_NOOP("wmbus::ComPort", "Неожиданный обрыв блока VIB.");
inline constexpr const char* noData = QT_TRANSLATE_NOOP("wmbus::ComPort", "Отсутствует блок данных.");
// Chosen when recordDataLength() gives -1, either for the DIF code or for an LVAR outside the
// listed ranges.
inline constexpr const char* unknownDataType = QT_TRANSLATE_NOOP("wmbus::ComPort", "Неизвестный тип данных.");
// Here the length is known but reaches past the end of the application bytes.
inline constexpr const char* dataCut = QT_TRANSLATE_NOOP("wmbus::ComPort", "Неожиданный обрыв блока данных.");

// Frame building.
inline constexpr const char* sizePrefix = QT_TRANSLATE_NOOP("wmbus::ComPort", "Размер ");
// Comes after sizePrefix and the record's index, which counts from 0: a long DIB in the third
// record reads "Размер 2 блока DIB больше 11."
inline constexpr const char* dibSizeSuffix = QT_TRANSLATE_NOOP("wmbus::ComPort", " блока DIB больше 11.");
inline constexpr const char* vibSizeSuffix = QT_TRANSLATE_NOOP("wmbus::ComPort", " блока VIB больше 11.");
// Stands for an L field above 255, counted from headers and records without the CRCs.
inline constexpr const char* frameTooLarge =
    QT_TRANSLATE_NOOP("wmbus::ComPort", "Размер данных превышает допустимый для WMBus.");

// Driver state and operation failures.
inline constexpr const char* noPort = QT_TRANSLATE_NOOP("wmbus::ComPort", "Функция инициализации не выполнена.");
inline constexpr const char* portClosed = QT_TRANSLATE_NOOP("wmbus::ComPort", "Порт закрыт.");
inline constexpr const char* rfOnly = QT_TRANSLATE_NOOP("wmbus::ComPort", "Данная функция доступна только для RF.");
inline constexpr const char* otherMode = QT_TRANSLATE_NOOP("wmbus::ComPort", "Устройство находится в другом режиме.");
inline constexpr const char* badChannel = QT_TRANSLATE_NOOP("wmbus::ComPort", "Номер канала задан неверно.");
inline constexpr const char* badPower = QT_TRANSLATE_NOOP("wmbus::ComPort", "Мощность сигнала задана неверно.");
inline constexpr const char* badRate = QT_TRANSLATE_NOOP("wmbus::ComPort", "Значение скорости задано неверно.");
inline constexpr const char* emptyCommand = QT_TRANSLATE_NOOP("wmbus::ComPort", "Пустая строка команды.");
inline constexpr const char* noResult = QT_TRANSLATE_NOOP("wmbus::ComPort", "Команда не вернула результат.");
inline constexpr const char* writeFailed = QT_TRANSLATE_NOOP("wmbus::ComPort", "Ошибка при записи пакета в порт.");
inline constexpr const char* notSent = QT_TRANSLATE_NOOP("wmbus::ComPort", "Не удалось отправить пакет.");
// Ends in a blank, unlike the whole sentences around it, so that a value can follow directly.
inline constexpr const char* openFailed = QT_TRANSLATE_NOOP("wmbus::ComPort", "Не удалось открыть порт ");
inline constexpr const char* notForVersion =
    QT_TRANSLATE_NOOP("wmbus::ComPort", "Команда недоступна для данной версии модема.");

// Modem commands: the log line before the command and the failure text.
inline constexpr const char* rssiCommand =
    QT_TRANSLATE_NOOP("wmbus::ComPort", "Команда включения отображения уровня сигнала RSSI.");
inline constexpr const char* rssiFailed =
    QT_TRANSLATE_NOOP("wmbus::ComPort", "Не удалось включить отображение уровня сигнала RSSI.");
// The trailing blank leaves room for a value, as in lengthCommand, rateCommand and powerCommand;
// used alone, the sentence would be unfinished.
inline constexpr const char* channelCommand = QT_TRANSLATE_NOOP("wmbus::ComPort", "Команда установки канала ");
inline constexpr const char* channelFailed = QT_TRANSLATE_NOOP("wmbus::ComPort", "Не удалось установить канал модема.");
inline constexpr const char* lengthCommand = QT_TRANSLATE_NOOP("wmbus::ComPort", "Команда установки длины пакета ");
inline constexpr const char* lengthFailed =
    QT_TRANSLATE_NOOP("wmbus::ComPort", "Не удалось установить длину пакета модема.");
inline constexpr const char* rateCommand = QT_TRANSLATE_NOOP("wmbus::ComPort", "Команда установки скорости ");
// Starts with a blank so that it can follow a value, and names the radio channel, which
// modemCommandEnd does not.
inline constexpr const char* rateCommandEnd = QT_TRANSLATE_NOOP("wmbus::ComPort", " радиоканала модема:");
inline constexpr const char* rateFailed =
    QT_TRANSLATE_NOOP("wmbus::ComPort", "Не удалось установить скорость радиоканала модема.");
inline constexpr const char* powerCommand = QT_TRANSLATE_NOOP("wmbus::ComPort", "Команда установки мощности сигнала ");
inline constexpr const char* powerFailed =
    QT_TRANSLATE_NOOP("wmbus::ComPort", "Не удалось установить мощность сигнала модема.");
inline constexpr const char* modemCommandEnd = QT_TRANSLATE_NOOP("wmbus::ComPort", " модема:");
inline constexpr const char* carrierOnFailed =
    QT_TRANSLATE_NOOP("wmbus::ComPort", "Команда включения несущей частоты не выполнена.");
inline constexpr const char* carrierOffFailed =
    QT_TRANSLATE_NOOP("wmbus::ComPort", "Команда выключения несущей частоты не выполнена.");
// Complete up to its colon, like atCommand, so neither takes a value or one of the endings above.
inline constexpr const char* infoCommand = QT_TRANSLATE_NOOP("wmbus::ComPort", "Команда чтения информации о модеме:");
inline constexpr const char* infoFailed =
    QT_TRANSLATE_NOOP("wmbus::ComPort", "Не удалось прочитать информацию о модеме.");
inline constexpr const char* atCommand = QT_TRANSLATE_NOOP("wmbus::ComPort", "AT Команда:");

// Port life and line notifications.
inline constexpr const char* portPrefix = QT_TRANSLATE_NOOP("wmbus::ComPort", "Порт ");
// portPrefix ends in a blank and this begins with one, so a name placed between them needs no
// spacing of its own.
inline constexpr const char* portOpened = QT_TRANSLATE_NOOP("wmbus::ComPort", " открыт.");
inline constexpr const char* protocolMode =
    QT_TRANSLATE_NOOP("wmbus::ComPort", "Перевод в рабочий режим (DTR=0). Протокол WMBus.");
// The DTR level is part of the wording: 1 for command mode here, 0 in both protocolMode and
// freeMode, which differ only in the sentence after it. A change to the line's meaning has to
// reach all three.
inline constexpr const char* commandMode = QT_TRANSLATE_NOOP("wmbus::ComPort", "Перевод в режим команд (DTR=1).");
inline constexpr const char* freeMode =
    QT_TRANSLATE_NOOP("wmbus::ComPort", "Перевод в рабочий режим (DTR=0). Свободный режим.");
// Has neither a full stop nor a trailing blank, so any continuation must bring its own separator;
// clearingFrame is a finished sentence.
inline constexpr const char* clearing = QT_TRANSLATE_NOOP("wmbus::ComPort", "Очистка буфера");
inline constexpr const char* clearingFrame = QT_TRANSLATE_NOOP("wmbus::ComPort", "Очистка буфера входящего пакета.");
inline constexpr const char* errorPrefix = QT_TRANSLATE_NOOP("wmbus::ComPort", "Ошибка: ");
// Differs from errorPrefix by naming the port as the source; both need the error text appended.
inline constexpr const char* portErrorPrefix = QT_TRANSLATE_NOOP("wmbus::ComPort", "Ошибка порта: ");
// The new state goes after the equals sign, as for rtsChanged, and the blank before it is already
// included.
inline constexpr const char* dtrChanged = QT_TRANSLATE_NOOP("wmbus::ComPort", "Изменение состояния DTR = ");
inline constexpr const char* rtsChanged = QT_TRANSLATE_NOOP("wmbus::ComPort", "Изменение состояния RTS = ");
inline constexpr const char* bytesWritten = QT_TRANSLATE_NOOP("wmbus::ComPort", "В порт записаны байты. Кол-во: ");

} // namespace wmbus::texts
