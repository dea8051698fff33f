<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>CVNVeltoPrefPane</name>
    <message>
        <source>Network</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Signal</source>
        <translation>Signal</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Security</source>
        <translation>Security</translation>
    </message>
</context>
<context>
    <name>NetPropertiesSheet</name>
    <message>
        <source>Network Properties</source>
        <translation>Network Properties</translation>
    </message>
    <message>
        <source>Network properties</source>
        <translation>Network properties</translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation>&amp;Name:</translation>
    </message>
    <message>
        <source>Network name</source>
        <translation>Network name</translation>
    </message>
    <message>
        <source>&amp;Type:</source>
        <translation>&amp;Type:</translation>
    </message>
    <message>
        <source>Network type</source>
        <translation>Network type</translation>
    </message>
    <message>
        <source>&amp;Channel:</source>
        <translation>&amp;Channel:</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Use &amp;WEP encryption</source>
        <translation>Use &amp;WEP encryption</translation>
    </message>
    <message>
        <source>Use WEP encryption</source>
        <translation>Use WEP encryption</translation>
    </message>
    <message>
        <source>Key &amp;form:</source>
        <translation>Key &amp;form:</translation>
    </message>
    <message>
        <source>WEP key form and length</source>
        <translation>WEP key form and length</translation>
    </message>
    <message>
        <source>&amp;Key:</source>
        <translation>&amp;Key:</translation>
    </message>
    <message>
        <source>WEP key</source>
        <translation>WEP key</translation>
    </message>
    <message>
        <source>Use a key &amp;index</source>
        <translation>Use a key &amp;index</translation>
    </message>
    <message>
        <source>Use a key index</source>
        <translation>Use a key index</translation>
    </message>
    <message>
        <source>Key inde&amp;x:</source>
        <translation>Key inde&amp;x:</translation>
    </message>
    <message>
        <source>WEP key index</source>
        <translation>WEP key index</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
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
    <message>
        <source>NotificationsOption</source>
        <translation>Show desktop notifications of the tray item</translation>
    </message>
    <message>
        <source>WepKeyWrongFormMsg</source>
        <translation>The WEP key holds characters its form does not allow</translation>
    </message>
    <message>
        <source>WepKeyHexFormMsg</source>
        <translation>A hexadecimal key holds only the digits 0 to 9 and the letters A to F.</translation>
    </message>
    <message>
        <source>WepKeyTextFormMsg</source>
        <translation>A text key holds only Western European (Latin-1) characters.</translation>
    </message>
    <message>
        <source>ChannelNotAllowed</source>
        <translation>%1 (not allowed)</translation>
    </message>
    <message>
        <source>NoValue</source>
        <translation>None</translation>
    </message>
    <message>
        <source>DefaultNetworkName</source>
        <translation>networkName</translation>
    </message>
    <message>
        <source>NetRemovedElsewhereMsg</source>
        <translation>Another program removed %1 while its properties were open; it is stored again with your settings.</translation>
    </message>
    <message>
        <source>NetChangedElsewhereMsg</source>
        <translation>Another program changed %1 while its properties were open; your settings replaced those changes.</translation>
    </message>
    <message>
        <source>PrefNetsBusyMsg</source>
        <translation>Another program is changing the preferred networks: your change was not saved.</translation>
    </message>
    <message>
        <source>PrefNetsLockFailedMsg</source>
        <translation>The preferred networks cannot be locked (their lock file is not usable): your change was not saved.</translation>
    </message>
    <message>
        <source>PrefNetsWriteFailedMsg</source>
        <translation>The preferred networks file could not be written: your change was not saved.</translation>
    </message>
</context>
<context>
    <name>VeltoAdaptorPane</name>
    <message>
        <source>Current network</source>
        <translation>Current network</translation>
    </message>
    <message>
        <source>Network:</source>
        <translation>Network:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Current network name</source>
        <translation>Current network name</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Type:</translation>
    </message>
    <message>
        <source>Current network type</source>
        <translation>Current network type</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>Channel:</translation>
    </message>
    <message>
        <source>Current channel</source>
        <translation>Current channel</translation>
    </message>
    <message>
        <source>Link:</source>
        <translation>Link:</translation>
    </message>
    <message>
        <source>Link state</source>
        <translation>Link state</translation>
    </message>
    <message>
        <source>Signal:</source>
        <translation>Signal:</translation>
    </message>
    <message>
        <source>Signal level</source>
        <translation>Signal level</translation>
    </message>
    <message>
        <source>Status message</source>
        <translation>Status message</translation>
    </message>
    <message>
        <source>Adaptor</source>
        <translation>Adaptor</translation>
    </message>
    <message>
        <source>MAC address:</source>
        <translation>MAC address:</translation>
    </message>
    <message>
        <source>MAC address</source>
        <translation>MAC address</translation>
    </message>
    <message>
        <source>Primary firmware:</source>
        <translation>Primary firmware:</translation>
    </message>
    <message>
        <source>Primary firmware version</source>
        <translation>Primary firmware version</translation>
    </message>
    <message>
        <source>Secondary firmware:</source>
        <translation>Secondary firmware:</translation>
    </message>
    <message>
        <source>Secondary firmware version</source>
        <translation>Secondary firmware version</translation>
    </message>
    <message>
        <source>Driver version:</source>
        <translation>Driver version:</translation>
    </message>
    <message>
        <source>Driver version</source>
        <translation>Driver version</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>&amp;Radio on</source>
        <translation>&amp;Radio on</translation>
    </message>
    <message>
        <source>Radio on</source>
        <translation>Radio on</translation>
    </message>
    <message>
        <source>&amp;Band:</source>
        <translation>&amp;Band:</translation>
    </message>
    <message>
        <source>Frequency band</source>
        <translation>Frequency band</translation>
    </message>
    <message>
        <source>&amp;Power saving:</source>
        <translation>&amp;Power saving:</translation>
    </message>
    <message>
        <source>Power saving mode</source>
        <translation>Power saving mode</translation>
    </message>
    <message>
        <source>A&amp;uthentication:</source>
        <translation>A&amp;uthentication:</translation>
    </message>
    <message>
        <source>Authentication mode</source>
        <translation>Authentication mode</translation>
    </message>
    <message>
        <source>&amp;Multiple domains:</source>
        <translation>&amp;Multiple domains:</translation>
    </message>
    <message>
        <source>Multiple-domain control</source>
        <translation>Multiple-domain control</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Revert</translation>
    </message>
    <message>
        <source>Revert adaptor settings</source>
        <translation>Revert adaptor settings</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>&amp;Apply</translation>
    </message>
    <message>
        <source>Apply adaptor settings</source>
        <translation>Apply adaptor settings</translation>
    </message>
    <message>
        <source>Networks in range</source>
        <translation>Networks in range</translation>
    </message>
    <message>
        <source>&amp;Scan</source>
        <translation>&amp;Scan</translation>
    </message>
    <message>
        <source>Scan for networks</source>
        <translation>Scan for networks</translation>
    </message>
    <message>
        <source>Preferred Networks…</source>
        <translation>Preferred Networks…</translation>
    </message>
    <message>
        <source>Show or hide preferred networks</source>
        <translation>Show or hide preferred networks</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Connect</translation>
    </message>
    <message>
        <source>Connect to the selected network in range</source>
        <translation>Connect to the selected network in range</translation>
    </message>
    <message>
        <source>Preferred networks</source>
        <translation>Preferred networks</translation>
    </message>
    <message>
        <source>Preferred networks (drag to reorder):</source>
        <translation>Preferred networks (drag to reorder):</translation>
    </message>
    <message>
        <source>C&amp;onnect</source>
        <translation>C&amp;onnect</translation>
    </message>
    <message>
        <source>Connect to the selected preferred network</source>
        <translation>Connect to the selected preferred network</translation>
    </message>
    <message>
        <source>Pr&amp;operties…</source>
        <translation>Pr&amp;operties…</translation>
    </message>
    <message>
        <source>Edit the selected preferred network</source>
        <translation>Edit the selected preferred network</translation>
    </message>
    <message>
        <source>&amp;New…</source>
        <translation>&amp;New…</translation>
    </message>
    <message>
        <source>Add a preferred network</source>
        <translation>Add a preferred network</translation>
    </message>
    <message>
        <source>R&amp;emove</source>
        <translation>R&amp;emove</translation>
    </message>
    <message>
        <source>Remove the selected preferred network</source>
        <translation>Remove the selected preferred network</translation>
    </message>
</context>
</TS>
