<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>DialogUpdVersion</name>
    <message>
        <source>Software update</source>
        <translation>Обновление программы</translation>
    </message>
    <message>
        <source>A new version of the software is available:</source>
        <translation>Доступна новая версия программного обеспечения:</translation>
    </message>
    <message>
        <source> Install</source>
        <translation> Установить</translation>
    </message>
    <message>
        <source> Close</source>
        <translation> Закрыть</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>QVR Software</source>
        <translation>QVR Software</translation>
    </message>
    <message>
        <source>Talvix core module: Check for updates.</source>
        <translation>Модуль ядра Талвикс: Проверка обновлений.</translation>
    </message>
    <message>
        <source>Failed to get file</source>
        <translation>Не удалось получить файл</translation>
    </message>
    <message>
        <source>Unable to read the current software version</source>
        <translation>Не удалось прочитать текущую версию ПО</translation>
    </message>
    <message>
        <source>Unable to read the software version from the server</source>
        <translation>Не удалось прочитать версию ПО с сервера</translation>
    </message>
    <message>
        <source>No updates</source>
        <translation>Обновлений нет</translation>
    </message>
    <message>
        <source>Downloading the installation package...</source>
        <translation>Получение пакета установки...</translation>
    </message>
    <message>
        <source>Could not create file %1</source>
        <comment>installer</comment>
        <translation>Не удалось создать файл %1</translation>
    </message>
    <message>
        <source>File %1 not found</source>
        <translation>Файл %1 не найден</translation>
    </message>
    <message>
        <source>The installation process is not started</source>
        <translation>Процесс установки не запущен</translation>
    </message>
</context>
</TS>
