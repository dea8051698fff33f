<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>VeltoPrefs</name>
    <message>
        <source>Velto Preferences</source>
        <translation>Velto-Einstellungen</translation>
    </message>
    <message>
        <source>The pane cannot be opened: %1</source>
        <translation>Der Bereich lässt sich nicht öffnen: %1</translation>
    </message>
</context>
<context>
    <name>velto::PaneHostWindow</name>
    <message>
        <source>Velto Preferences</source>
        <translation>Velto-Einstellungen</translation>
    </message>
</context>
</TS>
