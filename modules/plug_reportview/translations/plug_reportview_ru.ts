<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
 <context>
  <name>QObject</name>
  <message>
   <source>By the hours</source>
   <translation>По часам</translation>
  </message>
  <message>
   <source>By the days</source>
   <translation>По дням</translation>
  </message>
  <message>
   <source>By the weeks</source>
   <translation>По неделям</translation>
  </message>
  <message>
   <source>By the months</source>
   <translation>По месяцам</translation>
  </message>
  <message>
   <source>By the years</source>
   <translation>По годам</translation>
  </message>
  <message>
   <source>All</source>
   <translation>Все</translation>
  </message>
  <message>
   <source>Only living quarters</source>
   <translation>Только жилые помещения</translation>
  </message>
  <message>
   <source>Non-residential (offices)</source>
   <translation>Нежилые помещения (офисы)</translation>
  </message>
  <message>
   <source>Common areas</source>
   <translation>Места общего пользования</translation>
  </message>
  <message>
   <source>Only common brownies</source>
   <translation>Только общедомовые</translation>
  </message>
  <message>
   <source>All offices, common areas and common brownies</source>
   <translation>Все офисы, места общего пользования и общедомовые</translation>
  </message>
  <message>
   <source>Could not open file %1</source>
   <translation>Не удалось открыть файл %1</translation>
  </message>
  <message>
   <source>Could not read file %1</source>
   <translation>Не удалось прочитать файл %1</translation>
  </message>
  <message>
   <source>File format error: %1</source>
   <translation>Ошибка формата файла: %1</translation>
  </message>
  <message>
   <source>Invalid file format</source>
   <translation>Неверный формат файла</translation>
  </message>
  <message>
   <source>File loaded</source>
   <translation>Файл загружен</translation>
  </message>
  <message>
   <source>Could not create file %1</source>
   <translation>Не удалось создать файл %1</translation>
  </message>
  <message>
   <source>File have been saved</source>
   <translation>Файл сохранен</translation>
  </message>
  <message>
   <source>Error saving file</source>
   <translation>Ошибка сохранения файла</translation>
  </message>
 </context>
</TS>
