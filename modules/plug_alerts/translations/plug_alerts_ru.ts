<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
 <context>
  <name>plug_alerts::Alarm</name>
  <message>
   <source>Initialization was performed earlier</source>
   <translation>Инициализация была выполнена ранее</translation>
  </message>
  <message>
   <source>Initialization failed</source>
   <translation>Инициализация не выполнена</translation>
  </message>
 </context>
</TS>
