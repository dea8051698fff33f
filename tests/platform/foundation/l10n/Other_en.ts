<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Other</name>
    <message>
        <source>Greeting</source>
        <translation>Hello from another table</translation>
    </message>
</context>
</TS>
