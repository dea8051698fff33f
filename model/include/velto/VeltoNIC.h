#pragma once

#include "velto/NetProperties.h"
#include "velto/ScanInfo.h"
#include "velto/WEPKey.h"
#include "velto/veltoAPI.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

/// Which bands the card serves.
enum CardType : int32_t {
    CardTypeBandB = 0,
    CardTypeBandA = 1,
    CardTypeBandB2 = 2,
    CardTypeDualBand = 3,
};

/// Exactly 1 is on; every other value reads as off.
enum RadioState : int32_t {
    RadioStateOff = 0,
    RadioStateOn = 1,
};

enum FreqBand : int32_t {
    FreqBandB = 0,
    FreqBandA = 1,
};

// The three enumerations below are the driver's values, passed unchanged;
// their names are also the keys of their localized texts.
enum PowerSaveMode : int32_t {
    PowerSaveCAM = 0,
    PowerSaveMAX = 1,
    PowerSaveFast = 2,
};

enum AuthenticationMode : int32_t {
    AuthenticationModeOpen = 0,
    AuthenticationModeShared = 1,
    AuthenticationModeAuto = 2,
};

enum MdcMode : int32_t {
    MdcNone = 0,
    MdcStrict = 1,
    MdcFlex = 2,
};

/// The adaptor controller: attaches to the driver, caches the card's and the
/// current network's state, keeps the list of networks in range and applies
/// settings.
///
/// Getters answer from the cache; only the update... operations read the
/// driver, one call per value, and a failed call leaves its value as it was.
/// Operations that touch the driver return true when every call they made
/// succeeded; composite refreshes run all their members even after a
/// failure. Use from one thread.
class VeltoNIC final {
public:
    using ScanList = std::vector<std::shared_ptr<ScanInfo>>;

    VeltoNIC();
    /// Closes the driver connection if one is still open.
    ~VeltoNIC();
    VeltoNIC(const VeltoNIC &) = delete;
    VeltoNIC &operator=(const VeltoNIC &) = delete;

    // --- Connection ---

    /// Opens the driver connection (closing an earlier one first) and reads
    /// the driver package's version. On failure logs "Failed to attach Velto
    /// driver (API device context)." and returns false.
    bool attachToDriver();
    /// Closes the connection; every cached value stays.
    void detachFromDriver();
    /// Whether the card is present and usable; needs no attach.
    bool cardIsPresent() const;
    bool driverIsInitialized() const { return m_bDriverIsInitialized; }
    /// Attached, and no driver call has found the connection lost since. A
    /// card that was unplugged and plugged again between two refreshes
    /// leaves the controller attached to a connection that is gone.
    bool connectionIsOpen() const;
    /// For a controller that stays attached while the card comes and goes:
    /// when it attached and was not detached since, but its connection is
    /// not open (a driver call found it lost, or an earlier attempt here
    /// failed), makes one attachToDriver() attempt. True when that attempt
    /// attached anew; false when nothing needed doing (no driver call then)
    /// or the attempt failed (logged by attachToDriver()). A refresh is what
    /// finds a connection lost, so call this after one, and refresh again
    /// when it returns true.
    bool attachAgainIfLost();
    /// The driver connection record (for diagnostics and tests).
    const VeltoDeviceContext &deviceContext() const { return m_deviceContext; }

    /// Where the driver package's information file is read from:
    /// $VELTO_DRIVER_INFO, else the installed simulated driver's file.
    static QString driverInfoPath();

    // --- Getters ---

    QString driverVersion() const { return m_strDriverVersion; }
    CardType cardType() const { return m_eCardType; }
    RadioState cardRadioState() const { return m_eCardRadioState; }
    FreqBand cardFreqBand() const { return m_eCardFreqBand; }
    QString cardFreqBandStr() const { return freqBandStr(m_eCardFreqBand); }
    PowerSaveMode cardPowerSaveMode() const { return m_eCardPowerSaveMode; }
    AuthenticationMode cardAuthenticationMode() const { return m_eCardAuthenticationMode; }
    MdcMode cardMdcMode() const { return m_eCardMdcMode; }
    QString cardMacAddress() const { return m_strCardMacAddress; }
    QString cardDescription() const { return m_strCardDescription; }
    uint32_t cardPrimaryFirmware() const { return m_ulCardPrimaryFirmware; }
    uint32_t cardSecondaryFirmware() const { return m_ulCardSecondaryFirmware; }
    QString cardPrimaryFirmwareStr() const { return firmwareStr(m_ulCardPrimaryFirmware); }
    QString cardSecondaryFirmwareStr() const { return firmwareStr(m_ulCardSecondaryFirmware); }
    bool cardDecryptionGood() const { return m_bDecryptionGood; }
    /// The controller's own record of the current network (never replaced).
    std::shared_ptr<NetProperties> netProps() const { return m_netProps; }
    /// The controller's own list of networks in range (never replaced).
    std::shared_ptr<ScanList> scanList() const { return m_scanList; }

    /// Text of key "FreqBandA" for 1, of "FreqBandB" for every other value.
    static QString freqBandStr(FreqBand band);
    /// "%d.%02d.%02d.%02d" of bits 16-23, 8-15, 0-7 and 24-31.
    static QString firmwareStr(uint32_t version);
    /// "%02X:%02X:%02X:%02X:%02X:%02X".
    static QString macAddressStr(const uint8_t mac[6]);

    // --- Refreshes ---

    bool updateCardInfo();
    bool updateCardProperties();
    bool updateNetProperties();

    bool updateCardType();
    bool updateCardRadioState();
    bool updateCardFreqBand();
    bool updateCardAuthenticationMode();
    bool updateCardPowerSaveMode();
    bool updateCardMdcMode();
    bool updateCardMacAddress();
    bool updateCardDescription();
    bool updateCardPrimaryFirmware();
    bool updateCardSecondaryFirmware();
    bool updateCardDecryptionStatus();
    bool updateNetSSID();
    bool updateNetBSSID();
    bool updateNetType();
    bool updateNetChannel();
    bool updateNetPrivacy();
    bool updateNetDataRate();
    bool updateNetSignalStrength();
    bool updateNetLinkQuality();
    bool updateNetLinkState();
    bool updateNetAllowedChannels();

    // --- Scan list ---

    void clearScanList();
    bool startScan();
    /// Merges the driver's scan results: known BSSIDs refreshed in place, new
    /// ones appended, unreported ones dropped (only when every item was read).
    bool updateScanList();

    // --- Settings: each caches its value when the driver accepts it ---

    bool setCardRadioState(RadioState state);
    bool setCardFreqBand(FreqBand band);
    bool setCardPowerSaveMode(PowerSaveMode mode);
    bool setCardAuthenticationMode(AuthenticationMode mode);
    bool setCardMdcMode(MdcMode mode);
    /// Sends at most 32 characters as Latin-1 bytes; caches the whole name.
    bool setNetSSID(const QString &name);
    bool setNetType(NetworkType type);
    bool setNetChannel(int32_t channel);
    bool setNetPrivacy(Privacy privacy);
    /// Refuses (false, no driver call) a null key or one of more than 13 bytes.
    bool setNetWepKey(const std::shared_ptr<WEPKey> &key, int32_t forIndex);
    bool setNetDefaultWepKey(int32_t index);
    bool cardSupportsFreqBand(FreqBand band) const;

    /// Joins the network the record describes: type, the selected WEP key
    /// (WEP only), default key index, WEP on or off, channel (ad hoc only),
    /// and last the name. Every step runs even after a failing one.
    bool connectTo(const NetProperties &record);

private:
    QString m_strDriverVersion = QStringLiteral("0.0.0d0");
    QString m_strCardMacAddress = QStringLiteral("00:00:00:00:00:00");
    QString m_strCardDescription = QStringLiteral("None");
    uint32_t m_ulCardPrimaryFirmware = 0;
    uint32_t m_ulCardSecondaryFirmware = 0;
    CardType m_eCardType = CardTypeBandB;
    RadioState m_eCardRadioState = RadioStateOff;
    FreqBand m_eCardFreqBand = FreqBandB;
    PowerSaveMode m_eCardPowerSaveMode = PowerSaveCAM;
    AuthenticationMode m_eCardAuthenticationMode = AuthenticationModeOpen;
    MdcMode m_eCardMdcMode = MdcNone;
    bool m_bDecryptionGood = false;
    const std::shared_ptr<NetProperties> m_netProps;
    const std::shared_ptr<ScanList> m_scanList;
    bool m_bDriverIsInitialized = false;
    // Attached by the caller and not detached since, even when the
    // connection was lost: what attachAgainIfLost() restores.
    bool m_bStaysAttached = false;
    VeltoDeviceContext m_deviceContext{};
};
