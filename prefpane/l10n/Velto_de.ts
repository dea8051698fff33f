<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Velto</name>
    <message>
        <source>NoDeviceAttached</source>
        <translation>Kein Adapter angeschlossen</translation>
    </message>
    <message>
        <source>DecryptionBad</source>
        <translation>Empfangene Daten lassen sich nicht entschlüsseln: WEP-Schlüssel prüfen</translation>
    </message>
    <message>
        <source>ButtonLabelOpenPreferredNetDrawer</source>
        <translation>Bevorzugte Netzwerke …</translation>
    </message>
    <message>
        <source>ButtonLabelClosePreferredNetDrawer</source>
        <translation>Bevorzugte Netzwerke ausblenden</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Netzwerk entfernen</translation>
    </message>
    <message>
        <source>AreYouSureMsg</source>
        <translation>Möchten Sie das Netzwerk „%1“ wirklich aus Ihren bevorzugten Netzwerken entfernen?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Behalten</translation>
    </message>
    <message>
        <source>WepKeyLenHex40</source>
        <translation>40 Bit hexadezimal (10 Ziffern)</translation>
    </message>
    <message>
        <source>WepKeyLenHex104</source>
        <translation>128 Bit hexadezimal (26 Ziffern)</translation>
    </message>
    <message>
        <source>WepKeyLenAscii40</source>
        <translation>40 Bit Text (5 Zeichen)</translation>
    </message>
    <message>
        <source>WepKeyLenAscii104</source>
        <translation>128 Bit Text (13 Zeichen)</translation>
    </message>
    <message>
        <source>WepKeyLenApplePassword</source>
        <translation>Netzwerkkennwort</translation>
    </message>
    <message>
        <source>WepKeyWrongLengthMsg</source>
        <translation>Der WEP-Schlüssel hat die falsche Länge</translation>
    </message>
    <message>
        <source>WepKeyCorrectLengthMsg</source>
        <translation>Ein Schlüssel dieser Art braucht genau %1 Zeichen.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>PowerSaveCAM</source>
        <translation>Aus (immer wach)</translation>
    </message>
    <message>
        <source>PowerSaveMAX</source>
        <translation>Maximale Einsparung</translation>
    </message>
    <message>
        <source>PowerSaveFast</source>
        <translation>Schnell</translation>
    </message>
    <message>
        <source>AuthenticationModeOpen</source>
        <translation>Offenes System</translation>
    </message>
    <message>
        <source>AuthenticationModeShared</source>
        <translation>Gemeinsamer Schlüssel</translation>
    </message>
    <message>
        <source>AuthenticationModeAuto</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>MdcNone</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>MdcStrict</source>
        <translation>Streng</translation>
    </message>
    <message>
        <source>MdcFlex</source>
        <translation>Flexibel</translation>
    </message>
    <message>
        <source>ConnectingTo</source>
        <translation>Verbindung mit %1 wird hergestellt…</translation>
    </message>
    <message>
        <source>JoinFailedMsg</source>
        <translation>Die Verbindung mit %1 ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>ChannelRefusedMsg</source>
        <translation>Der Adapter hat Kanal %1 abgelehnt.</translation>
    </message>
    <message>
        <source>ApplyingSettings</source>
        <translation>Einstellungen werden übernommen…</translation>
    </message>
    <message>
        <source>SettingRefusedMsg</source>
        <translation>Der Adapter hat die Einstellung „%1“ abgelehnt.</translation>
    </message>
    <message>
        <source>SettingsRefusedMsg</source>
        <translation>Der Adapter hat diese Einstellungen abgelehnt: %1.</translation>
    </message>
    <message>
        <source>SettingRadio</source>
        <translation>Funk</translation>
    </message>
    <message>
        <source>SettingPowerSave</source>
        <translation>Energiesparmodus</translation>
    </message>
    <message>
        <source>SettingAuthentication</source>
        <translation>Authentifizierung</translation>
    </message>
    <message>
        <source>SettingMdc</source>
        <translation>Mehrfachdomänen-Steuerung</translation>
    </message>
    <message>
        <source>Scanning</source>
        <translation>Netzwerke werden gesucht…</translation>
    </message>
    <message>
        <source>ScanBusyName</source>
        <translation>Suche nach Netzwerken</translation>
    </message>
    <message>
        <source>LinkHistoryName</source>
        <translation>Verbindungsverlauf</translation>
    </message>
    <message>
        <source>LinkHistoryTimeAxis</source>
        <translation>Minuten (0 = jetzt)</translation>
    </message>
    <message>
        <source>LinkHistorySignalAxis</source>
        <translation>Signalpegel (dB)</translation>
    </message>
    <message>
        <source>LinkHistoryQualityAxis</source>
        <translation>Verbindungsqualität</translation>
    </message>
    <message>
        <source>LinkHistorySignalSeries</source>
        <translation>%1: Signalpegel</translation>
    </message>
    <message>
        <source>LinkHistoryQualitySeries</source>
        <translation>%1: Qualität</translation>
    </message>
    <message>
        <source>LinkHistoryNow</source>
        <translation>Jetzt %1: Signalpegel %2 dB, Verbindungsqualität %3.</translation>
    </message>
    <message>
        <source>LinkHistoryNowNone</source>
        <translation>Jetzt mit keinem Netzwerk verbunden.</translation>
    </message>
    <message>
        <source>LinkHistoryRange</source>
        <translation>Letzte 10 Minuten: Signalpegel %1 bis %2 dB, Verbindungsqualität %3 bis %4.</translation>
    </message>
    <message>
        <source>LinkHistoryEmpty</source>
        <translation>In den letzten 10 Minuten kein Signal.</translation>
    </message>
    <message>
        <source>ScanSignalHistory</source>
        <translation>Signal bei den letzten %1 Suchläufen, ältester zuerst: %2</translation>
    </message>
    <message>
        <source>ScanNotSeen</source>
        <translation>nicht gefunden</translation>
    </message>
</context>
</TS>
