<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
 <context>
  <name>plug_reportbuilder::Form</name>
  <message>
   <source>Export to file</source>
   <translation>Экспорт в файл</translation>
  </message>
  <message>
   <source>File in XML format</source>
   <translation>Файл в XML формате</translation>
  </message>
 </context>
</TS>
