// The simulated adaptor: the card's settings and identity, the networks in
// range ("the air") and the link between them. No I/O here: the user client
// (user_client.h) maps methods onto it and the control side (control.h)
// steers it for tests.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velto::sim {

using Mac = std::array<uint8_t, 6>;

enum : uint32_t { kModeAdHoc = 0, kModeInfrastructure = 1, kModeAuto = 2 };
enum : uint32_t { kWepEnabled = 0, kWepDisabled = 1 };

constexpr size_t kMaxSsid = 32;
constexpr size_t kScanItemSize = 104;
constexpr size_t kMaxNetworks = 256;
constexpr int32_t kNoSignalDb = -100;

struct Network {
    Mac bssid{};
    std::string ssid;  // at most 32 bytes
    uint32_t frequencyKHz = 2437000;
    int32_t rssi = -60;
    uint32_t privacy = 0;  // the scan item's Privacy word: 0 open, else WEP
    std::string wepKey;  // 5 or 13 bytes for a WEP network whose key is known
    uint32_t mode = kModeInfrastructure;
    uint32_t beaconPeriod = 100;
    uint32_t atimWindow = 0;
    std::array<uint8_t, 8> rates{0x82, 0x84, 0x8b, 0x96, 0, 0, 0, 0};  // 1, 2, 5.5, 11 Mbps, basic
};

// What a scenario gives: the card's identity and the networks in range.
struct Scenario {
    Mac mac{0x00, 0x0a, 0x95, 0x5e, 0x71, 0x02};
    uint32_t primaryFirmware = 0x0001'0803;  // reads 1.08.03.00
    uint32_t secondaryFirmware = 0x0001'0802;  // reads 1.08.02.00
    std::string stationName = "Velto";
    uint32_t adapterState = 1;
    uint32_t cardState = 1;
    std::vector<uint32_t> allowedChannels{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    uint32_t channel = 10;  // configured channel (ad hoc cells we start)
    std::vector<Network> networks;
};

uint32_t channelFromFrequency(uint32_t kHz);
uint32_t frequencyFromChannel(uint32_t channel);
// Signal percentage of a level in dB, and the link quality (0..15) the card
// reports for it: 15 * percentage / 100.
int32_t signalPercent(int32_t db);
uint32_t linkQualityFromRssi(int32_t db);

class Card {
public:
    Card();

    // Replaces the identity and the air; the user's settings (radio, name,
    // type, WEP, keys, modes, rate) stay, and the card joins again. Forced
    // values and a raw scan list are dropped, the scan list is emptied.
    void loadScenario(const Scenario &s);

    // Settings; false when the value is out of range (nothing changes).
    bool setRadio(uint32_t on);
    void setSsid(const uint8_t *bytes, size_t len);
    bool setNetworkType(uint32_t t);
    bool setChannel(uint32_t c);
    bool setWepStatus(uint32_t s);
    bool setWepKey(uint32_t slot, const uint8_t *bytes, size_t len);
    bool setDefaultKey(uint32_t slot);
    bool setPowerMode(uint32_t m);
    bool setAuthMode(uint32_t m);
    bool setMdcMode(uint32_t wire);
    bool setTxRate(uint32_t r);
    bool setFragThreshold(uint32_t t);
    void setStationName(const uint8_t *bytes, size_t len);
    void setOpen(bool open) { m_open = open; }

    // Surveys the air into the scan list (or installs the raw list).
    void scan();
    const std::vector<uint8_t> &scanList() const { return m_scanList; }

    // Readings.
    uint32_t radio() const { return m_radio; }
    uint32_t networkType() const { return m_networkType; }
    uint32_t channel() const;
    const std::string &ssid() const { return m_ssid; }
    uint32_t wepStatus() const { return m_wepStatus; }
    const std::string &wepKey(uint32_t slot) const { return m_keys[slot & 3]; }
    uint32_t defaultKey() const { return m_defaultKey; }
    uint32_t powerMode() const { return m_powerMode; }
    uint32_t authMode() const { return m_authMode; }
    uint32_t mdcMode() const { return m_mdcMode; }
    uint32_t txRate() const { return m_txRate; }
    uint32_t fragThreshold() const { return m_fragThreshold; }
    const std::string &stationName() const { return m_id.stationName; }
    const Mac &mac() const { return m_id.mac; }
    uint32_t primaryFirmware() const { return m_id.primaryFirmware; }
    uint32_t secondaryFirmware() const { return m_id.secondaryFirmware; }
    uint32_t adapterState() const { return m_id.adapterState; }
    uint32_t cardState() const { return m_id.cardState; }
    const std::vector<uint32_t> &allowedChannels() const { return m_id.allowedChannels; }
    bool isOpen() const { return m_open; }

    bool associated() const { return m_link != kNoLink; }
    bool ownCell() const { return m_link == kOwnCell; }
    const Network *currentNetwork() const;
    Mac currentBssid() const;
    int32_t rssi() const;
    uint32_t linkState() const;
    uint32_t linkQuality() const;
    uint32_t linkSignalStrength() const;
    bool decryptionGood() const;
    uint32_t decryptionStatus() const;
    const std::vector<Network> &networks() const { return m_id.networks; }
    bool rawScanList() const { return m_rawActive; }

    // Test steering (used by the control side only).
    void setAdapterState(uint32_t v) { m_id.adapterState = v; }
    void setCardState(uint32_t v) { m_id.cardState = v; }
    bool setCurrentRssi(int32_t db);  // false when not associated
    void forceLinkQuality(std::optional<uint32_t> v) { m_forcedQuality = v; }
    void forceLinkState(std::optional<uint32_t> v) { m_forcedLinkState = v; }
    void forceDecryption(std::optional<uint32_t> v) { m_forcedDecryption = v; }
    void setRawScanList(std::vector<uint8_t> bytes);
    std::optional<uint32_t> forcedLinkQuality() const { return m_forcedQuality; }
    std::optional<uint32_t> forcedLinkState() const { return m_forcedLinkState; }
    std::optional<uint32_t> forcedDecryption() const { return m_forcedDecryption; }

private:
    static constexpr int kNoLink = -2;
    static constexpr int kOwnCell = -1;

    void join();
    bool keyMatches(const Network &n) const;

    Scenario m_id;
    uint32_t m_radio = 1;
    uint32_t m_networkType = kModeInfrastructure;
    std::string m_ssid;
    uint32_t m_wepStatus = kWepDisabled;
    std::array<std::string, 4> m_keys;
    uint32_t m_defaultKey = 0;
    uint32_t m_powerMode = 0;
    uint32_t m_authMode = 0;
    uint32_t m_mdcMode = 0;
    uint32_t m_txRate = 11;
    uint32_t m_fragThreshold = 2346;
    bool m_open = false;

    int m_link = kNoLink;  // index into m_id.networks, kOwnCell or kNoLink
    uint32_t m_cellChannel = 0;
    int32_t m_cellRssi = kNoSignalDb;

    std::optional<uint32_t> m_forcedQuality, m_forcedLinkState, m_forcedDecryption;
    std::vector<uint8_t> m_scanList;
    std::vector<uint8_t> m_rawList;
    bool m_rawPending = false;
    bool m_rawActive = false;
};

}  // namespace velto::sim
