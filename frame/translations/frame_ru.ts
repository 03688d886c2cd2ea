<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
 <context>
  <name>Form</name>
  <message>
   <source>Core module not found: %1.</source>
   <translation>Не найден модуль ядра: %1.</translation>
  </message>
  <message>
   <source>Initializing the interface...</source>
   <translation>Инициализация интерфейса...</translation>
  </message>
  <message>
   <source>Update the spreadsheet</source>
   <translation>Обновите таблицу</translation>
  </message>
 </context>
 <context>
  <name>QObject</name>
  <message>
   <source>Module: %1.</source>
   <translation>Модуль: %1.</translation>
  </message>
  <message>
   <source>Control</source>
   <translation>Управление</translation>
  </message>
  <message>
   <source>Administrator</source>
   <translation>Администратор</translation>
  </message>
  <message>
   <source>Help</source>
   <translation>Помощь</translation>
  </message>
  <message>
   <source>Request of the meter values table...</source>
   <translation>Запрос таблицы показаний приборов учета...</translation>
  </message>
  <message>
   <source>Values of meters</source>
   <translation>Показания приборов</translation>
  </message>
  <message>
   <source>Task Scheduler</source>
   <translation>Планировщик заданий</translation>
  </message>
  <message>
   <source>Error notifications</source>
   <translation>Оповещение об ошибках и нештатных ситуациях</translation>
  </message>
  <message>
   <source>Devices editor</source>
   <translation>Редактор приборов учета</translation>
  </message>
  <message>
   <source>Analysis of communication sessions</source>
   <translation>Анализ сеансов связи</translation>
  </message>
  <message>
   <source>Values of meter</source>
   <translation>Показания прибора</translation>
  </message>
  <message>
   <source>Reports</source>
   <translation>Отчеты</translation>
  </message>
  <message>
   <source>Values of meters</source>
   <translation>Показания приборов</translation>
  </message>
  <message>
   <source>Devices</source>
   <translation>Приборы учета</translation>
  </message>
  <message>
   <source>Address editor</source>
   <translation>Редактор адреса</translation>
  </message>
  <message>
   <source>State of devices</source>
   <translation>Состояние приборов учета</translation>
  </message>
  <message>
   <source>Addresses</source>
   <translation>Адреса</translation>
  </message>
  <message>
   <source>Unloading to Nerivo</source>
   <translation>Выгрузка в Нериво</translation>
  </message>
  <message>
   <source>Users</source>
   <translation>Пользователи</translation>
  </message>
  <message>
   <source>Models of devices</source>
   <translation>Модели приборов</translation>
  </message>
  <message>
   <source>Organizations</source>
   <translation>Организации</translation>
  </message>
  <message>
   <source>Values of meters (Administrator)</source>
   <translation>Показания приборов (Администратор)</translation>
  </message>
  <message>
   <source>Manufacturers of devices</source>
   <translation>Производители приборов</translation>
  </message>
  <message>
   <source>Abonents editor</source>
   <translation>Редактор абонентов</translation>
  </message>
  <message>
   <source>Abonents</source>
   <translation>Абоненты</translation>
  </message>
  <message>
   <source>Facial accounts editor</source>
   <translation>Редактор лицевых счетов</translation>
  </message>
  <message>
   <source>Objects</source>
   <translation>Объекты</translation>
  </message>
  <message>
   <source>Temporary table of meters</source>
   <translation>Временная таблица приборов</translation>
  </message>
  <message>
   <source>Facial accounts</source>
   <translation>Лицевые счета</translation>
  </message>
  <message>
   <source>Technological data</source>
   <translation>Технологические данные</translation>
  </message>
  <message>
   <source>Communication session graphic card</source>
   <translation>Карта сеансов связи</translation>
  </message>
  <message>
   <source>Sql query</source>
   <translation>Запрос Sql</translation>
  </message>
  <message>
   <source>Log files</source>
   <translation>Лог файлы</translation>
  </message>
  <message>
   <source>User account</source>
   <translation>Учетная запись</translation>
  </message>
  <message>
   <source>Objects editor</source>
   <translation>Редактор объектов</translation>
  </message>
  <message>
   <source>Testing the download and upload speed</source>
   <translation>Тестирование скорости передачи</translation>
  </message>
 </context>
</TS>
