<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>VeltoStatus</name>
    <message>
        <source>TitleStr</source>
        <translation>Velto-Funknetz</translation>
    </message>
    <message>
        <source>WirelessNetStr</source>
        <translation>Netzwerk</translation>
    </message>
    <message>
        <source>LinkQualityStr</source>
        <translation>Verbindungsqualität</translation>
    </message>
    <message>
        <source>DataRateStr</source>
        <translation>Datenrate</translation>
    </message>
    <message>
        <source>CardOnStr</source>
        <translation>Funk: Ein</translation>
    </message>
    <message>
        <source>CardOffStr</source>
        <translation>Funk: Aus</translation>
    </message>
    <message>
        <source>TurnCardOffStr</source>
        <translation>Funk &amp;ausschalten</translation>
    </message>
    <message>
        <source>TurnCardOnStr</source>
        <translation>Funk &amp;einschalten</translation>
    </message>
    <message>
        <source>ConfigureStr</source>
        <translation>&amp;Velto-Einstellungen öffnen…</translation>
    </message>
    <message>
        <source>QuitStr</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>SignalTrendStr</source>
        <translation>Signaltrend</translation>
    </message>
    <message>
        <source>TrendRisingStr</source>
        <translation>steigend</translation>
    </message>
    <message>
        <source>TrendSteadyStr</source>
        <translation>gleichbleibend</translation>
    </message>
    <message>
        <source>TrendFallingStr</source>
        <translation>fallend</translation>
    </message>
    <message>
        <source>TrendUnknownStr</source>
        <translation>noch unbekannt</translation>
    </message>
    <message>
        <source>NetworksStr</source>
        <translation>Netzwerke</translation>
    </message>
    <message>
        <source>ScanningStr</source>
        <translation>Suche läuft…</translation>
    </message>
    <message>
        <source>NoNetworksStr</source>
        <translation>Keine Netzwerke in Reichweite</translation>
    </message>
    <message>
        <source>MoreNetworksStr</source>
        <translation>Weitere Netzwerke</translation>
    </message>
    <message>
        <source>SecuredNetworkStr</source>
        <translation>%1 (mit WEP geschützt)</translation>
    </message>
    <message>
        <source>NotifyJoinedStr</source>
        <translation>Verbunden mit %1</translation>
    </message>
    <message>
        <source>NotifyLinkLostStr</source>
        <translation>Verbindung zu %1 verloren</translation>
    </message>
    <message>
        <source>NotifyCannotDecryptStr</source>
        <translation>Daten von %1 lassen sich nicht entschlüsseln</translation>
    </message>
    <message>
        <source>NotifyCannotDecryptBodyStr</source>
        <translation>Wahrscheinlich ist der WEP-Schlüssel falsch. Prüfen Sie ihn in den Velto-Einstellungen.</translation>
    </message>
    <message>
        <source>NotifyCardRemovedStr</source>
        <translation>Funkkarte entfernt</translation>
    </message>
    <message>
        <source>NotifyNotStoredStr</source>
        <translation>%1 konnte nicht unter Ihren bevorzugten Netzwerken gespeichert werden</translation>
    </message>
</context>
</TS>
