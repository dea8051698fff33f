<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Sample</name>
    <message>
        <source>Greeting</source>
        <translation>Hello</translation>
    </message>
    <message>
        <source>OnlyInEnglish</source>
        <translation>English only</translation>
    </message>
</context>
</TS>
