<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Velto</name>
    <message>
        <source>NoDeviceAttached</source>
        <translation>No adaptor attached</translation>
    </message>
    <message>
        <source>DecryptionBad</source>
        <translation>Received data cannot be decrypted: check the WEP key</translation>
    </message>
    <message>
        <source>ButtonLabelOpenPreferredNetDrawer</source>
        <translation>Preferred Networks…</translation>
    </message>
    <message>
        <source>ButtonLabelClosePreferredNetDrawer</source>
        <translation>Hide Preferred Networks</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Remove Network</translation>
    </message>
    <message>
        <source>AreYouSureMsg</source>
        <translation>Do you really want to remove the network “%1” from your preferred networks?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Keep</translation>
    </message>
    <message>
        <source>WepKeyLenHex40</source>
        <translation>40-bit hexadecimal (10 digits)</translation>
    </message>
    <message>
        <source>WepKeyLenHex104</source>
        <translation>128-bit hexadecimal (26 digits)</translation>
    </message>
    <message>
        <source>WepKeyLenAscii40</source>
        <translation>40-bit text (5 characters)</translation>
    </message>
    <message>
        <source>WepKeyLenAscii104</source>
        <translation>128-bit text (13 characters)</translation>
    </message>
    <message>
        <source>WepKeyLenApplePassword</source>
        <translation>Network password</translation>
    </message>
    <message>
        <source>WepKeyWrongLengthMsg</source>
        <translation>The WEP key has the wrong length</translation>
    </message>
    <message>
        <source>WepKeyCorrectLengthMsg</source>
        <translation>A key of this type needs exactly %1 characters.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>PowerSaveCAM</source>
        <translation>Off (always awake)</translation>
    </message>
    <message>
        <source>PowerSaveMAX</source>
        <translation>Maximum saving</translation>
    </message>
    <message>
        <source>PowerSaveFast</source>
        <translation>Fast</translation>
    </message>
    <message>
        <source>AuthenticationModeOpen</source>
        <translation>Open system</translation>
    </message>
    <message>
        <source>AuthenticationModeShared</source>
        <translation>Shared key</translation>
    </message>
    <message>
        <source>AuthenticationModeAuto</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>MdcNone</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>MdcStrict</source>
        <translation>Strict</translation>
    </message>
    <message>
        <source>MdcFlex</source>
        <translation>Flexible</translation>
    </message>
    <message>
        <source>ConnectingTo</source>
        <translation>Connecting to %1…</translation>
    </message>
    <message>
        <source>JoinFailedMsg</source>
        <translation>Could not join %1.</translation>
    </message>
    <message>
        <source>ChannelRefusedMsg</source>
        <translation>The adaptor refused channel %1.</translation>
    </message>
    <message>
        <source>ApplyingSettings</source>
        <translation>Applying settings…</translation>
    </message>
    <message>
        <source>SettingRefusedMsg</source>
        <translation>The adaptor refused the %1 setting.</translation>
    </message>
    <message>
        <source>SettingsRefusedMsg</source>
        <translation>The adaptor refused these settings: %1.</translation>
    </message>
    <message>
        <source>SettingRadio</source>
        <translation>radio</translation>
    </message>
    <message>
        <source>SettingPowerSave</source>
        <translation>power saving</translation>
    </message>
    <message>
        <source>SettingAuthentication</source>
        <translation>authentication</translation>
    </message>
    <message>
        <source>SettingMdc</source>
        <translation>multiple-domain control</translation>
    </message>
    <message>
        <source>Scanning</source>
        <translation>Scanning…</translation>
    </message>
    <message>
        <source>ScanBusyName</source>
        <translation>Scanning for networks</translation>
    </message>
    <message>
        <source>LinkHistoryName</source>
        <translation>Link history</translation>
    </message>
    <message>
        <source>LinkHistoryTimeAxis</source>
        <translation>Minutes (0 = now)</translation>
    </message>
    <message>
        <source>LinkHistorySignalAxis</source>
        <translation>Signal level (dB)</translation>
    </message>
    <message>
        <source>LinkHistoryQualityAxis</source>
        <translation>Link quality</translation>
    </message>
    <message>
        <source>LinkHistorySignalSeries</source>
        <translation>%1: signal</translation>
    </message>
    <message>
        <source>LinkHistoryQualitySeries</source>
        <translation>%1: quality</translation>
    </message>
    <message>
        <source>LinkHistoryNow</source>
        <translation>Now %1: signal %2 dB, link quality %3.</translation>
    </message>
    <message>
        <source>LinkHistoryNowNone</source>
        <translation>Now no network joined.</translation>
    </message>
    <message>
        <source>LinkHistoryRange</source>
        <translation>Last 10 minutes: signal %1 to %2 dB, link quality %3 to %4.</translation>
    </message>
    <message>
        <source>LinkHistoryEmpty</source>
        <translation>No signal in the last 10 minutes.</translation>
    </message>
    <message>
        <source>ScanSignalHistory</source>
        <translation>Signal at the last %1 scans, oldest first: %2</translation>
    </message>
    <message>
        <source>ScanNotSeen</source>
        <translation>not seen</translation>
    </message>
</context>
</TS>
