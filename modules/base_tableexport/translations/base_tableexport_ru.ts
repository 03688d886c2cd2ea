<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>QObject</name>
    <message>
        <source>Could not create file %1</source>
        <translatorcomment>Shown as written by the table export; without this entry the updater's Russian text (comment "installer") would stand in for it.</translatorcomment>
        <translation>Could not create file %1</translation>
    </message>
    <message>
        <source>Talvix core module: Data export.</source>
        <translation>Модуль ядра Талвикс: Экспорт данных.</translation>
    </message>
    <message>
        <source>Export to file</source>
        <translation>Экспорт в файл</translation>
    </message>
    <message>
        <source>File in XML format</source>
        <translation>Файл в XML формате</translation>
    </message>
    <message>
        <source>CSV text file</source>
        <translation>Текстовый файл CSV</translation>
    </message>
    <message>
        <source>HTML file</source>
        <translation>HTML файл</translation>
    </message>
    <message>
        <source>tab character</source>
        <translation>символ табуляции</translation>
    </message>
    <message>
        <source>semicolon</source>
        <translation>точка с запятой</translation>
    </message>
    <message>
        <source>colon</source>
        <translation>двоеточие</translation>
    </message>
    <message>
        <source>vertical line</source>
        <translation>вертикальная черта</translation>
    </message>
    <message>
        <source>dot</source>
        <translation>точка</translation>
    </message>
    <message>
        <source>comma</source>
        <translation>запятая</translation>
    </message>
    <message>
        <source>space character</source>
        <translation>символ пробела</translation>
    </message>
    <message>
        <source>line break</source>
        <translation>разрыв строки</translation>
    </message>
    <message>
        <source>code</source>
        <translation>код</translation>
    </message>
</context>
<context>
    <name>DialogCSV</name>
    <message>
        <source>CSV settings</source>
        <translation>Настройки CSV</translation>
    </message>
    <message>
        <source>Specify settings for CSV format</source>
        <translation>Укажите настройки для CSV формата</translation>
    </message>
    <message>
        <source>File encoding:</source>
        <translation>Кодировка файла:</translation>
    </message>
    <message>
        <source>End of lines:</source>
        <translation>Окончание строк:</translation>
    </message>
    <message>
        <source>Column separator:</source>
        <translation>Разделитель колонок:</translation>
    </message>
    <message>
        <source>Multiline text separator:</source>
        <translation>Разделитель многострочого текста:</translation>
    </message>
</context>
</TS>
