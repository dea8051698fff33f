<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>CVNVeltoPrefPane</name>
    <message>
        <source>Network</source>
        <translation>Netzwerk</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Signal</source>
        <translation>Stärke</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Security</source>
        <translation>Sicherheit</translation>
    </message>
</context>
<context>
    <name>NetPropertiesSheet</name>
    <message>
        <source>Network Properties</source>
        <translation>Netzwerkeigenschaften</translation>
    </message>
    <message>
        <source>Network properties</source>
        <translation>Netzwerkeigenschaften</translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation>Netzwerk&amp;name:</translation>
    </message>
    <message>
        <source>Network name</source>
        <translation>Netzwerkname</translation>
    </message>
    <message>
        <source>&amp;Type:</source>
        <translation>&amp;Typ:</translation>
    </message>
    <message>
        <source>Network type</source>
        <translation>Netzwerktyp</translation>
    </message>
    <message>
        <source>&amp;Channel:</source>
        <translation>&amp;Kanal:</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Use &amp;WEP encryption</source>
        <translation>&amp;WEP-Verschlüsselung verwenden</translation>
    </message>
    <message>
        <source>Use WEP encryption</source>
        <translation>WEP-Verschlüsselung verwenden</translation>
    </message>
    <message>
        <source>Key &amp;form:</source>
        <translation>Schlüssel&amp;art:</translation>
    </message>
    <message>
        <source>WEP key form and length</source>
        <translation>Art und Länge des WEP-Schlüssels</translation>
    </message>
    <message>
        <source>&amp;Key:</source>
        <translation>&amp;Schlüssel:</translation>
    </message>
    <message>
        <source>WEP key</source>
        <translation>WEP-Schlüssel</translation>
    </message>
    <message>
        <source>Use a key &amp;index</source>
        <translation>Schlüssel&amp;index verwenden</translation>
    </message>
    <message>
        <source>Use a key index</source>
        <translation>Schlüsselindex verwenden</translation>
    </message>
    <message>
        <source>Key inde&amp;x:</source>
        <translation>Schlüsselinde&amp;x:</translation>
    </message>
    <message>
        <source>WEP key index</source>
        <translation>WEP-Schlüsselindex</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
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
    <message>
        <source>NotificationsOption</source>
        <translation>Desktop-Benachrichtigungen des Statussymbols anzeigen</translation>
    </message>
    <message>
        <source>WepKeyWrongFormMsg</source>
        <translation>Der WEP-Schlüssel enthält Zeichen, die seine Art nicht erlaubt</translation>
    </message>
    <message>
        <source>WepKeyHexFormMsg</source>
        <translation>Ein hexadezimaler Schlüssel besteht nur aus den Ziffern 0 bis 9 und den Buchstaben A bis F.</translation>
    </message>
    <message>
        <source>WepKeyTextFormMsg</source>
        <translation>Ein Textschlüssel besteht nur aus westeuropäischen Zeichen (Latin-1).</translation>
    </message>
    <message>
        <source>ChannelNotAllowed</source>
        <translation>%1 (nicht erlaubt)</translation>
    </message>
    <message>
        <source>NoValue</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>DefaultNetworkName</source>
        <translation>Netzwerkname</translation>
    </message>
    <message>
        <source>NetRemovedElsewhereMsg</source>
        <translation>Ein anderes Programm hat %1 entfernt, während die Eigenschaften offen waren; es ist mit Ihren Einstellungen wieder gesichert.</translation>
    </message>
    <message>
        <source>NetChangedElsewhereMsg</source>
        <translation>Ein anderes Programm hat %1 geändert, während die Eigenschaften offen waren; Ihre Einstellungen haben diese Änderungen ersetzt.</translation>
    </message>
    <message>
        <source>PrefNetsBusyMsg</source>
        <translation>Ein anderes Programm ändert gerade die bevorzugten Netzwerke: Ihre Änderung wurde nicht gesichert.</translation>
    </message>
    <message>
        <source>PrefNetsLockFailedMsg</source>
        <translation>Die bevorzugten Netzwerke lassen sich nicht sperren (ihre Sperrdatei ist unbrauchbar): Ihre Änderung wurde nicht gesichert.</translation>
    </message>
    <message>
        <source>PrefNetsWriteFailedMsg</source>
        <translation>Die Datei der bevorzugten Netzwerke konnte nicht geschrieben werden: Ihre Änderung wurde nicht gesichert.</translation>
    </message>
</context>
<context>
    <name>VeltoAdaptorPane</name>
    <message>
        <source>Current network</source>
        <translation>Aktuelles Netzwerk</translation>
    </message>
    <message>
        <source>Network:</source>
        <translation>Netzwerk:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Current network name</source>
        <translation>Name des aktuellen Netzwerks</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Typ:</translation>
    </message>
    <message>
        <source>Current network type</source>
        <translation>Typ des aktuellen Netzwerks</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>Kanal:</translation>
    </message>
    <message>
        <source>Current channel</source>
        <translation>Aktueller Kanal</translation>
    </message>
    <message>
        <source>Link:</source>
        <translation>Verbindung:</translation>
    </message>
    <message>
        <source>Link state</source>
        <translation>Verbindungsstatus</translation>
    </message>
    <message>
        <source>Signal:</source>
        <translation>Signalstärke:</translation>
    </message>
    <message>
        <source>Signal level</source>
        <translation>Signalstärke</translation>
    </message>
    <message>
        <source>Status message</source>
        <translation>Statusmeldung</translation>
    </message>
    <message>
        <source>Adaptor</source>
        <translation>Adapter</translation>
    </message>
    <message>
        <source>MAC address:</source>
        <translation>MAC-Adresse:</translation>
    </message>
    <message>
        <source>MAC address</source>
        <translation>MAC-Adresse</translation>
    </message>
    <message>
        <source>Primary firmware:</source>
        <translation>Primäre Firmware:</translation>
    </message>
    <message>
        <source>Primary firmware version</source>
        <translation>Version der primären Firmware</translation>
    </message>
    <message>
        <source>Secondary firmware:</source>
        <translation>Sekundäre Firmware:</translation>
    </message>
    <message>
        <source>Secondary firmware version</source>
        <translation>Version der sekundären Firmware</translation>
    </message>
    <message>
        <source>Driver version:</source>
        <translation>Treiberversion:</translation>
    </message>
    <message>
        <source>Driver version</source>
        <translation>Treiberversion</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Radio on</source>
        <translation>Fun&amp;k ein</translation>
    </message>
    <message>
        <source>Radio on</source>
        <translation>Funk ein</translation>
    </message>
    <message>
        <source>&amp;Band:</source>
        <translation>Frequenz&amp;band:</translation>
    </message>
    <message>
        <source>Frequency band</source>
        <translation>Frequenzband</translation>
    </message>
    <message>
        <source>&amp;Power saving:</source>
        <translation>Ener&amp;giesparen:</translation>
    </message>
    <message>
        <source>Power saving mode</source>
        <translation>Energiesparmodus</translation>
    </message>
    <message>
        <source>A&amp;uthentication:</source>
        <translation>A&amp;uthentifizierung:</translation>
    </message>
    <message>
        <source>Authentication mode</source>
        <translation>Authentifizierungsmodus</translation>
    </message>
    <message>
        <source>&amp;Multiple domains:</source>
        <translation>&amp;Mehrere Domänen:</translation>
    </message>
    <message>
        <source>Multiple-domain control</source>
        <translation>Steuerung mehrerer Domänen</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Revert adaptor settings</source>
        <translation>Adaptereinstellungen zurücksetzen</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>Über&amp;nehmen</translation>
    </message>
    <message>
        <source>Apply adaptor settings</source>
        <translation>Adaptereinstellungen übernehmen</translation>
    </message>
    <message>
        <source>Networks in range</source>
        <translation>Netzwerke in Reichweite</translation>
    </message>
    <message>
        <source>&amp;Scan</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>Scan for networks</source>
        <translation>Nach Netzwerken suchen</translation>
    </message>
    <message>
        <source>Preferred Networks…</source>
        <translation>Bevorzugte Netzwerke …</translation>
    </message>
    <message>
        <source>Show or hide preferred networks</source>
        <translation>Bevorzugte Netzwerke ein- oder ausblenden</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Verbinden</translation>
    </message>
    <message>
        <source>Connect to the selected network in range</source>
        <translation>Mit dem ausgewählten Netzwerk in Reichweite verbinden</translation>
    </message>
    <message>
        <source>Preferred networks</source>
        <translation>Bevorzugte Netzwerke</translation>
    </message>
    <message>
        <source>Preferred networks (drag to reorder):</source>
        <translation>Bevorzugte Netzwerke (zum Umordnen ziehen):</translation>
    </message>
    <message>
        <source>C&amp;onnect</source>
        <translation>Verb&amp;inden</translation>
    </message>
    <message>
        <source>Connect to the selected preferred network</source>
        <translation>Mit dem ausgewählten bevorzugten Netzwerk verbinden</translation>
    </message>
    <message>
        <source>Pr&amp;operties…</source>
        <translation>&amp;Eigenschaften …</translation>
    </message>
    <message>
        <source>Edit the selected preferred network</source>
        <translation>Das ausgewählte bevorzugte Netzwerk bearbeiten</translation>
    </message>
    <message>
        <source>&amp;New…</source>
        <translation>&amp;Hinzufügen …</translation>
    </message>
    <message>
        <source>Add a preferred network</source>
        <translation>Ein bevorzugtes Netzwerk hinzufügen</translation>
    </message>
    <message>
        <source>R&amp;emove</source>
        <translation>Ent&amp;fernen</translation>
    </message>
    <message>
        <source>Remove the selected preferred network</source>
        <translation>Das ausgewählte bevorzugte Netzwerk entfernen</translation>
    </message>
</context>
</TS>
