<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>DialogSettings</name>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source> OK</source>
        <translation> OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Connecting to the server</source>
        <translation>Соединение с сервером</translation>
    </message>
    <message>
        <source>Specify the URL of the "TALVIX" folder on the server.
Example: https://talvix.example.ru/mirdal/</source>
        <translation>Укажите URL-адрес папки "ТАЛВИКС" на сервере.
Пример: https://talvix.example.ru/mirdal/</translation>
    </message>
    <message>
        <source>URL:</source>
        <translation>URL:</translation>
    </message>
    <message>
        <source>Test connection...</source>
        <translation>Проверить соединение...</translation>
    </message>
    <message>
        <source>Specify the timeout for waiting for a response from the server when sending requests.
The time is in seconds.</source>
        <translation>Укажите таймаут ожидания ответа от сервера при посылке запросов.
Время задается в секундах.</translation>
    </message>
    <message>
        <source>Timeout:</source>
        <translation>Таймаут:</translation>
    </message>
    <message>
        <source>  seconds</source>
        <translation>  секунд</translation>
    </message>
    <message>
        <source>To connect through the Proxy server
configure the settings below.</source>
        <translation>Для подключения через Proxy-сервер
настройте параметры ниже.</translation>
    </message>
    <message>
        <source>Use Proxy server</source>
        <translation>Использовать Proxy-сервер</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Адрес:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Порт:</translation>
    </message>
    <message>
        <source>Use login and password</source>
        <translation>Использовать логин и пароль</translation>
    </message>
    <message>
        <source>Login:</source>
        <translation>Логин:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Пароль:</translation>
    </message>
    <message>
        <source>Display Settings</source>
        <translation>Настройки отображения</translation>
    </message>
    <message>
        <source>By default, the units of measurement that are stored in the database are displayed.
If you want to convert to other units, specify them below.
You can also specify the number of digits after the decimal point.</source>
        <translation>По умолчанию отображаются единицы измерения, которые сохранены в БД.
Если требуется конвертация в другие единицы, укажите их ниже.
Так же можно задать кол-во цифр после запятой.</translation>
    </message>
    <message>
        <source>Electricity supply:</source>
        <translation>Электроснабжение:</translation>
    </message>
    <message>
        <source>Heat supply:</source>
        <translation>Теплоснабжение:</translation>
    </message>
    <message>
        <source>Water supply:</source>
        <translation>Водоснабжение:</translation>
    </message>
    <message>
        <source>Gas supply:</source>
        <translation>Газоснабжение:</translation>
    </message>
    <message>
        <source>Energy:</source>
        <translation>Энергия:</translation>
    </message>
    <message>
        <source>Volume:</source>
        <translation>Объем:</translation>
    </message>
    <message>
        <source>Number of digits:</source>
        <translation>Кол-во цифр:</translation>
    </message>
    <message>
        <source>To avoid duplicating the tabs of the main modules, enable the option below.</source>
        <translation>Для исключения дублирования вкладок основных модулей включите опцию ниже.</translation>
    </message>
    <message>
        <source>Allow only one instance of the main modules on the tabs</source>
        <translation>Разрешить только один экземпляр основных модулей на вкладках</translation>
    </message>
    <message>
        <source>Skins</source>
        <translation>Оформление</translation>
    </message>
    <message>
        <source>Select an option for the appearance of the application from the list of installed themes.</source>
        <translation>Выберите вариант внешнего вида приложения из списка установленых тем оформления.</translation>
    </message>
    <message>
        <source>Other Settings</source>
        <translation>Другие настройки</translation>
    </message>
    <message>
        <source>When you enable the save login, the login field on the login form will be automatically populated with the value from the previous session.</source>
        <translation>При включении сохранения логина, поле логина на форме входа будет автоматически заполняться значением из предыдущей сессии.</translation>
    </message>
    <message>
        <source>Keep user login</source>
        <translation>Сохранять логин пользователя</translation>
    </message>
    <message>
        <source>The option of checking for updates allows you to update the software in time to the current version.</source>
        <translation>Опция проверки обновлений позволяет вовремя обновлять ПО до актуальной версии.</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Проверять наличие обновлений</translation>
    </message>
    <message>
        <source>Modules</source>
        <translation>Модули</translation>
    </message>
    <message>
        <source>Module settings...</source>
        <translation>Настройки модуля...</translation>
    </message>
    <message>
        <source>Modules count: %1</source>
        <translation>Количество модулей: %1</translation>
    </message>
    <message>
        <source>Module</source>
        <translation>Модуль</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Версия</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Автор</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Текст</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Описание</translation>
    </message>
    <message>
        <source>Connection established</source>
        <translation>Соединение установлено</translation>
    </message>
</context>
 <context>
  <name>base_session::Module</name>
  <message>
   <source>Talvix core module: Profile and Settings.</source>
   <translation>Модуль ядра Talvix: профиль и настройки.</translation>
  </message>
 </context>
</TS>
