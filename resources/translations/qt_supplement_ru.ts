<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Texts of Qt Quick's own dialogs that Qt's Russian catalogues leave in English, under the
     contexts Qt looks them up in (the file name of Qt's QML). -->
<TS version="2.1" language="ru_RU">
<context>
    <name>FileDialog</name>
    <message>
        <source>File name</source>
        <translation>Имя файла</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Фильтр</translation>
    </message>
</context>
</TS>
