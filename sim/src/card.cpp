/*
 * Models the adaptor's state. Setters check a value's range and store it; join() picks the link;
 * getters derive channel, signal and decryption readings from whichever link is current. Only a
 * new radio setting, name or scenario reruns join(). Test steering can force the link state,
 * quality and decryption readings, and can replace the generated scan list with raw bytes.
 */
#include "card.h"

#include <algorithm>
#include <cstring>

namespace velto::sim {

uint32_t channelFromFrequency(uint32_t kHz)
{
    // Below 5 GHz, channels count from 2412 MHz in 5 MHz steps: 2437000 kHz gives 25000 / 5000 + 1
    // = 6, and 2407000 gives 0 through the signed arithmetic. Above 5 GHz, 5180000 kHz gives 36.
    if (kHz < 5'000'000)
        return uint32_t((int64_t(kHz) - 2'412'000) / 5000 + 1);
    return (kHz - 5'000'000) / 5000;
}

uint32_t frequencyFromChannel(uint32_t channel)
{
    // Channel 6 gives 2437000 kHz. Channels above 14 are taken as 5 GHz, so 36 gives 5180000.
    return channel <= 14 ? 2'407'000 + 5000 * channel : 5'000'000 + 5000 * channel;
}

int32_t signalPercent(int32_t db)
{
    // From 1 to 16 dB the value climbs 6 per dB (16 dB gives 96), and 0 dB gives 0.
    if (db >= 0)
        return db > 16 ? 100 : db * 6;  // a level above 0 dB is off the scale: full
    if (db < -100)
        return 0;
    // Linear from -100 dB (0) to -40 dB (100): e.g. -60 dB gives 40 * 5 / 3 = 66.
    return std::min((db + 100) * 5 / 3, 100);
}

uint32_t linkQualityFromRssi(int32_t db)
{
    // E.g. -60 dB: 66 * 15 / 100 = 9.
    return uint32_t(signalPercent(db) * 15 / 100);
}

Card::Card()
{
    // Four zero bytes: a scan list whose count word says there are no networks.
    m_scanList.assign(4, 0);
}

void Card::loadScenario(const Scenario &s)
{
    m_id = s;
    // A configured channel that the new scenario does not allow is replaced by its first allowed
    // channel, or by 1 when it allows none.
    if (std::find(m_id.allowedChannels.begin(), m_id.allowedChannels.end(), m_id.channel) == m_id.allowedChannels.end())
        m_id.channel = m_id.allowedChannels.empty() ? 1 : m_id.allowedChannels.front();
    m_forcedQuality.reset();
    m_forcedLinkState.reset();
    m_forcedDecryption.reset();
    m_rawList.clear();
    m_rawPending = m_rawActive = false;
    m_scanList.assign(4, 0);
    m_cellRssi = kNoSignalDb;
    join();
}

bool Card::setRadio(uint32_t on)
{
    if (on > 1)
        return false;
    m_radio = on;
    // Turning the radio off empties the scan list and, through join(), drops the link.
    if (!on)
        m_scanList.assign(4, 0);
    join();
    return true;
}

void Card::setSsid(const uint8_t *bytes, size_t len)
{
    m_ssid.assign(reinterpret_cast<const char *>(bytes), std::min(len, kMaxSsid));
    m_cellRssi = kNoSignalDb;
    join();
}

bool Card::setNetworkType(uint32_t t)
{
    if (t > kModeAuto)
        return false;
    m_networkType = t;  // takes effect at the next join
    return true;
}

bool Card::setChannel(uint32_t c)
{
    const auto &allowed = m_id.allowedChannels;
    // Only the configured channel changes. A current link, own cell included, keeps its channel
    // until the next join.
    if (std::find(allowed.begin(), allowed.end(), c) == allowed.end())
        return false;
    m_id.channel = c;
    return true;
}

bool Card::setWepStatus(uint32_t s)
{
    if (s != kWepEnabled && s != kWepDisabled)
        return false;
    m_wepStatus = s;
    return true;
}

bool Card::setWepKey(uint32_t slot, const uint8_t *bytes, size_t len)
{
    // Keys are 5 or 13 bytes in slots 0 to 3. No rejoin follows.
    if (slot > 3 || (len != 5 && len != 13))
        return false;
    m_keys[slot].assign(reinterpret_cast<const char *>(bytes), len);
    return true;
}

bool Card::setDefaultKey(uint32_t slot)
{
    if (slot > 3)
        return false;
    m_defaultKey = slot;
    return true;
}

bool Card::setPowerMode(uint32_t m)
{
    if (m > 2)
        return false;
    m_powerMode = m;
    return true;
}

bool Card::setAuthMode(uint32_t m)
{
    if (m > 2)
        return false;
    m_authMode = m;
    return true;
}

bool Card::setMdcMode(uint32_t wire)
{
    if (wire > 2)  // the 16-bit mode arrives sign-extended: negatives are out of range too
        return false;
    m_mdcMode = wire;
    return true;
}

bool Card::setTxRate(uint32_t r)
{
    if (r != 1 && r != 2 && r != 5 && r != 11)
        return false;
    m_txRate = r;
    return true;
}

bool Card::setFragThreshold(uint32_t t)
{
    // Read as signed, so a word with the top bit set counts as negative and is out of range.
    int32_t v = int32_t(t);
    if (v < 256 || v > 2346)
        return false;
    m_fragThreshold = t;
    return true;
}

void Card::setStationName(const uint8_t *bytes, size_t len)
{
    m_id.stationName.assign(reinterpret_cast<const char *>(bytes), std::min(len, kMaxSsid));
}

bool Card::keyMatches(const Network &n) const
{
    const std::string &key = m_keys[m_defaultKey];
    // A match needs WEP on, a known key for the network, and the default slot's key equal to it
    // byte for byte.
    return m_wepStatus == kWepEnabled && !n.wepKey.empty() && key == n.wepKey;
}

// The card keeps trying to join the configured name: after a new name, the
// radio coming on or the air changing. Among networks of that name and of a
// fitting mode the strongest wins; an ad hoc name nobody serves gets a cell
// of our own. Shared-key authentication needs the network's key.
void Card::join()
{
    // The link is dropped first, so a failed search or a radio that is off leaves the card
    // unassociated.
    m_link = kNoLink;
    if (!m_radio || m_ssid.empty())
        return;
    int best = kNoLink;
    for (size_t i = 0; i < m_id.networks.size(); ++i) {
        const Network &n = m_id.networks[i];
        if (n.ssid != m_ssid)
            continue;
        if (m_networkType != kModeAuto && n.mode != m_networkType)
            continue;
        // Auth mode 1 admits only WEP networks whose key the default slot holds.
        if (m_authMode == 1 && !(n.privacy && keyMatches(n)))
            continue;
        // Only a strictly stronger signal wins, so among equal signals the earliest network in the
        // scenario is kept.
        if (best == kNoLink || n.rssi > m_id.networks[size_t(best)].rssi)
            best = int(i);
    }
    if (best != kNoLink) {
        m_link = best;
    } else if (m_networkType == kModeAdHoc) {
        m_link = kOwnCell;
        m_cellChannel = m_id.channel;
    }
}

const Network *Card::currentNetwork() const
{
    return m_link >= 0 ? &m_id.networks[size_t(m_link)] : nullptr;
}

Mac Card::currentBssid() const
{
    if (const Network *n = currentNetwork())
        return n->bssid;
    if (m_link == kOwnCell) {
        // A locally administered cell identifier derived from our address.
        Mac m = m_id.mac;
        // Sets the locally administered bit and clears the group bit. The default address
        // 00:0a:95:5e:71:02 gives 02:0a:95:5e:71:58.
        m[0] = uint8_t((m[0] | 0x02) & 0xfe);
        m[5] ^= 0x5a;
        return m;
    }
    return Mac{};
}

uint32_t Card::channel() const
{
    if (const Network *n = currentNetwork())
        return channelFromFrequency(n->frequencyKHz);
    if (m_link == kOwnCell)
        return m_cellChannel;
    return m_id.channel;
}

int32_t Card::rssi() const
{
    if (const Network *n = currentNetwork())
        return n->rssi;
    return m_link == kOwnCell ? m_cellRssi : kNoSignalDb;
}

uint32_t Card::linkState() const
{
    if (m_forcedLinkState)
        return *m_forcedLinkState;
    return associated() ? 0 : 1;
}

uint32_t Card::linkQuality() const
{
    if (m_forcedQuality)
        return *m_forcedQuality;
    return associated() ? linkQualityFromRssi(rssi()) : 0;
}

uint32_t Card::linkSignalStrength() const
{
    return associated() ? uint32_t(signalPercent(rssi())) : 0;
}

bool Card::decryptionGood() const
{
    if (!associated())
        return false;
    const bool wepOn = m_wepStatus == kWepEnabled;
    if (m_link == kOwnCell)  // our own cell uses whatever we configured
        return !wepOn || !m_keys[m_defaultKey].empty();
    const Network &n = *currentNetwork();
    // An open network decrypts only while WEP is off, and a WEP network needs keyMatches().
    if (!n.privacy)
        return !wepOn;
    return keyMatches(n);
}

uint32_t Card::decryptionStatus() const
{
    if (m_forcedDecryption)
        return *m_forcedDecryption;
    return decryptionGood() ? 1 : 0;
}

bool Card::setCurrentRssi(int32_t db)
{
    if (m_link >= 0) {
        // This changes the stored network itself, so later joins and scans see the new level too.
        // The link is not re-evaluated.
        m_id.networks[size_t(m_link)].rssi = db;
        return true;
    }
    if (m_link == kOwnCell) {
        m_cellRssi = db;
        return true;
    }
    return false;
}

void Card::setRawScanList(std::vector<uint8_t> bytes)
{
    m_rawList = std::move(bytes);
    // The raw list is installed by the next scan(), not now.
    m_rawPending = true;
}

static void put32(uint8_t *p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

void Card::scan()
{
    // Once installed, the raw list is what every scan returns until loadScenario() clears it.
    if (m_rawPending) {
        m_rawPending = false;
        m_rawActive = true;
    }
    if (m_rawActive) {
        m_scanList = m_rawList;
        return;
    }
    // With the radio off, the list carries a zero count and no items.
    const size_t count = m_radio ? m_id.networks.size() : 0;
    m_scanList.assign(4 + count * kScanItemSize, 0);
    put32(m_scanList.data(), uint32_t(count));
    for (size_t i = 0; i < count; ++i) {
        const Network &n = m_id.networks[i];
        // Items are written in host byte order. Bytes not written here (10 to 11 and 80 to 91)
        // stay zero.
        uint8_t *item = m_scanList.data() + 4 + i * kScanItemSize;
        put32(item + 0, uint32_t(kScanItemSize));
        std::memcpy(item + 4, n.bssid.data(), 6);
        // The length word carries the full name length, while at most 32 name bytes are copied.
        put32(item + 12, uint32_t(n.ssid.size()));
        std::memcpy(item + 16, n.ssid.data(), std::min(n.ssid.size(), kMaxSsid));
        put32(item + 48, n.privacy);
        put32(item + 52, uint32_t(n.rssi));
        put32(item + 56, 1);  // network type in use: direct sequence
        put32(item + 60, 32);  // configuration length
        put32(item + 64, n.beaconPeriod);
        put32(item + 68, n.atimWindow);
        put32(item + 72, n.frequencyKHz);
        put32(item + 76, 16);  // frequency-hopping block length; unused for DS
        put32(item + 92, n.mode);
        std::memcpy(item + 96, n.rates.data(), 8);
    }
}

}  // namespace velto::sim
