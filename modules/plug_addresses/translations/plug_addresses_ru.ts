<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
 <context>
  <name>plug_addresses::UploadListDevice</name>
  <message>
   <source>Export list devices to file</source>
   <translation>Экспорт списка приборов учета в файл</translation>
  </message>
  <message>
   <source>File in databases format</source>
   <translation>Файл базы данных</translation>
  </message>
  <message>
   <source>DB files (*.db)</source>
   <translation>Файл базы данных (*.db)</translation>
  </message>
 </context>
</TS>
