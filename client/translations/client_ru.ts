<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>DialogAbout</name>
    <message>
        <source>Modules not loaded:</source>
        <translation>Модули не загружены:</translation>
    </message>
    <message>
        <source>About</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Версия:</translation>
    </message>
    <message>
        <source>Release date:</source>
        <translation>Дата выпуска:</translation>
    </message>
    <message>
        <source>Manufacturer:</source>
        <translation>Производитель:</translation>
    </message>
    <message>
        <source>Developer:</source>
        <translation>Разработчик:</translation>
    </message>
    <message>
        <source>E-Mail:</source>
        <translation>E-Mail:</translation>
    </message>
    <message>
        <source>Web site:</source>
        <translation>Веб-сайт:</translation>
    </message>
    <message>
        <source>Icons: the Oxygen icon theme (oxygen-icons.org), under the LGPL 3.</source>
        <translation>Значки: тема Oxygen (oxygen-icons.org), лицензия LGPL 3.</translation>
    </message>
</context>
<context>
    <name>DialogSplash</name>
    <message>
        <source>Please, wait...</source>
        <translation>Пожалуйста, подождите...</translation>
    </message>
    <message>
        <source>Data is being processed.
Please wait...</source>
        <translation>Процесс обработки данных.
Пожалуйста, подождите...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
</context>
<context>
    <name>ModuleHost</name>
    <message>
        <source>Core module not found: %1.</source>
        <translation>Не найден модуль ядра: %1.</translation>
    </message>
    <message>
        <source>Core module not load: %1.</source>
        <translation>Не загружен модуль ядра: %1.</translation>
    </message>
    <message>
        <source>Core module not correct: %1.</source>
        <translation>Некорректный модуль ядра: %1.</translation>
    </message>
    <message>
        <source>Core module not initialized: %1.</source>
        <translation>Не удалось инициализировать модуль ядра: %1.</translation>
    </message>
    <message>
        <source>it is no module plug-in of this program</source>
        <translation>это не модуль этой программы</translation>
    </message>
    <message>
        <source>a module named %1 is already loaded</source>
        <translation>модуль с именем %1 уже загружен</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Talvix</source>
        <translation>Талвикс</translation>
    </message>
    <message>
        <source>Enter login and password</source>
        <translation>Введите логин и пароль</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Логин</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Вход</translation>
    </message>
    <message>
        <source>Home page</source>
        <translation>Главная страница</translation>
    </message>
    <message>
        <source>Id:</source>
        <translation>Идентификатор:</translation>
    </message>
    <message>
        <source>User name:</source>
        <translation>Имя пользователя:</translation>
    </message>
    <message>
        <source>Registration date:</source>
        <translation>Дата регистрации:</translation>
    </message>
    <message>
        <source>User account type:</source>
        <translation>Тип учетной записи:</translation>
    </message>
    <message>
        <source>Organization:</source>
        <translation>Организация:</translation>
    </message>
    <message>
        <source>Account:</source>
        <translation>Учетная запись:</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;#&quot;&gt;Show/Edit&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;#&quot;&gt;Просмотр/Изменение&lt;/a&gt;</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Правка</translation>
    </message>
    <message>
        <source>Control</source>
        <translation>Управление</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Помощь</translation>
    </message>
    <message>
        <source>toolBar</source>
        <translation>Панель инструментов</translation>
    </message>
    <message>
        <source>Failed to close the page correctly</source>
        <translation>Не удалось корректно закрыть страницу</translation>
    </message>
    <message>
        <source>Quit the program?</source>
        <translation>Завершить работу с программой?</translation>
    </message>
    <message>
        <source>Settings have been saved</source>
        <translation>Настройки сохранены</translation>
    </message>
    <message>
        <source>You need to re-login</source>
        <translation>Необходимо повторно войти в систему</translation>
    </message>
    <message>
        <source>File %1 not found</source>
        <translation>Файл %1 не найден</translation>
    </message>
    <message>
        <source>Could not open file %1</source>
        <translation>Не удалось открыть файл %1</translation>
    </message>
    <message>
        <source>The required module was not found</source>
        <translation>Не найден нужный модуль</translation>
    </message>
    <message>
        <source>Module not found: %1.</source>
        <translation>Не найден модуль: %1.</translation>
    </message>
    <message>
        <source>Module not found: %1</source>
        <translation>Не найден модуль: %1</translation>
    </message>
    <message>
        <source>Logout now?</source>
        <translation>Завершить текущий сеанс?</translation>
    </message>
    <message>
        <source>Logout...</source>
        <translation>Завершение сеанса...</translation>
    </message>
</context>
<context>
    <name>BusyWindow</name>
    <message>
        <source>Operation time: %1 sec.</source>
        <translation>Время операции: %1 сек.</translation>
    </message>
</context>
<context>
    <name>LoginPage</name>
    <message>
        <source>Login is empty</source>
        <translation>Не указан логин пользователя</translation>
    </message>
    <message>
        <source>Password is empty</source>
        <translation>Не указан пароль пользователя</translation>
    </message>
    <message>
        <source>User Authentication...</source>
        <translation>Аутентификация пользователя...</translation>
    </message>
    <message>
        <source>Could not retrieve user data</source>
        <translation>Не удалось получить данные пользователя</translation>
    </message>
    <message>
        <source>Invalid data format</source>
        <translation>Неверный формат данных</translation>
    </message>
    <message>
        <source>Field %1 not found</source>
        <translation>Поле %1 не найдено</translation>
    </message>
    <message>
        <source>Invalid field %1 format</source>
        <translation>Неверный формат поля %1</translation>
    </message>
</context>
<context>
    <name>ModuleMenus</name>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>Завершить сеанс</translation>
    </message>
    <message>
        <source>Home page</source>
        <translation>Главная страница</translation>
    </message>
    <message>
        <source>User manual</source>
        <translation>Руководство пользователя</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>О программе...</translation>
    </message>
    <message>
        <source>Check for updates...</source>
        <translation>Проверка обновлений...</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
</context>
<context>
    <name>ModuleTabs</name>
    <message>
        <source>Unknown module type</source>
        <translation>Неизвестный тип модуля</translation>
    </message>
    <message>
        <source>Module %1 information</source>
        <translation>Данные модуля %1</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Автор</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Версия</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Описание</translation>
    </message>
</context>
</TS>
