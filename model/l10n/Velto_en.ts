<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Velto</name>
    <message>
        <source>NetTypeIBSS</source>
        <translation>Ad hoc</translation>
    </message>
    <message>
        <source>NetTypeESS</source>
        <translation>Infrastructure</translation>
    </message>
    <message>
        <source>NetTypeUNKNOWN</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>LinkQualityExcellent</source>
        <translation>Excellent</translation>
    </message>
    <message>
        <source>LinkQualityGood</source>
        <translation>Good</translation>
    </message>
    <message>
        <source>LinkQualityFair</source>
        <translation>Fair</translation>
    </message>
    <message>
        <source>LinkQualityPoor</source>
        <translation>Poor</translation>
    </message>
    <message>
        <source>LinkQualityNone</source>
        <translation>None</translation>
    </message>
    <message>
        <source>PrivacyNONE</source>
        <translation>None</translation>
    </message>
    <message>
        <source>PrivacyWEP</source>
        <translation>WEP</translation>
    </message>
    <message>
        <source>PrivacySSN</source>
        <translation>SSN</translation>
    </message>
    <message>
        <source>PrivacyAES</source>
        <translation>AES</translation>
    </message>
    <message>
        <source>LinkStateConnected</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>LinkStateDisconnected</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>FreqBandA</source>
        <translation>802.11a (5 GHz)</translation>
    </message>
    <message>
        <source>FreqBandB</source>
        <translation>802.11b (2.4 GHz)</translation>
    </message>
</context>
</TS>
