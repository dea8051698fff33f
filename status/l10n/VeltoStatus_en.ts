<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>VeltoStatus</name>
    <message>
        <source>TitleStr</source>
        <translation>Velto Wireless</translation>
    </message>
    <message>
        <source>WirelessNetStr</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>LinkQualityStr</source>
        <translation>Link Quality</translation>
    </message>
    <message>
        <source>DataRateStr</source>
        <translation>Data Rate</translation>
    </message>
    <message>
        <source>CardOnStr</source>
        <translation>Radio: On</translation>
    </message>
    <message>
        <source>CardOffStr</source>
        <translation>Radio: Off</translation>
    </message>
    <message>
        <source>TurnCardOffStr</source>
        <translation>Turn Radio &amp;Off</translation>
    </message>
    <message>
        <source>TurnCardOnStr</source>
        <translation>Turn Radio &amp;On</translation>
    </message>
    <message>
        <source>ConfigureStr</source>
        <translation>Open Velto &amp;Preferences…</translation>
    </message>
    <message>
        <source>QuitStr</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>SignalTrendStr</source>
        <translation>Signal trend</translation>
    </message>
    <message>
        <source>TrendRisingStr</source>
        <translation>rising</translation>
    </message>
    <message>
        <source>TrendSteadyStr</source>
        <translation>steady</translation>
    </message>
    <message>
        <source>TrendFallingStr</source>
        <translation>falling</translation>
    </message>
    <message>
        <source>TrendUnknownStr</source>
        <translation>not known yet</translation>
    </message>
    <message>
        <source>NetworksStr</source>
        <translation>Networks</translation>
    </message>
    <message>
        <source>ScanningStr</source>
        <translation>Scanning…</translation>
    </message>
    <message>
        <source>NoNetworksStr</source>
        <translation>No networks in range</translation>
    </message>
    <message>
        <source>MoreNetworksStr</source>
        <translation>More Networks</translation>
    </message>
    <message>
        <source>SecuredNetworkStr</source>
        <translation>%1 (secured with WEP)</translation>
    </message>
    <message>
        <source>NotifyJoinedStr</source>
        <translation>Joined %1</translation>
    </message>
    <message>
        <source>NotifyLinkLostStr</source>
        <translation>Lost the link to %1</translation>
    </message>
    <message>
        <source>NotifyCannotDecryptStr</source>
        <translation>Cannot decrypt the traffic of %1</translation>
    </message>
    <message>
        <source>NotifyCannotDecryptBodyStr</source>
        <translation>The WEP key is probably wrong. Check it in the Velto preferences.</translation>
    </message>
    <message>
        <source>NotifyCardRemovedStr</source>
        <translation>Wireless card removed</translation>
    </message>
    <message>
        <source>NotifyNotStoredStr</source>
        <translation>Could not store %1 among your preferred networks</translation>
    </message>
</context>
</TS>
