#include "card.h"

#include <algorithm>
#include <cstring>

namespace velto::sim {

uint32_t channelFromFrequency(uint32_t kHz)
{
    if (kHz < 5'000'000)
        return uint32_t((int64_t(kHz) - 2'412'000) / 5000 + 1);
    return (kHz - 5'000'000) / 5000;
}

uint32_t frequencyFromChannel(uint32_t channel)
{
    return channel <= 14 ? 2'407'000 + 5000 * channel : 5'000'000 + 5000 * channel;
}

int32_t signalPercent(int32_t db)
{
    if (db >= 0)
        return db > 16 ? 100 : db * 6;  // a level above 0 dB is off the scale: full
    if (db < -100)
        return 0;
    return std::min((db + 100) * 5 / 3, 100);
}

uint32_t linkQualityFromRssi(int32_t db)
{
    return uint32_t(signalPercent(db) * 15 / 100);
}

Card::Card()
{
    scanList_.assign(4, 0);
}

void Card::loadScenario(const Scenario &s)
{
    id_ = s;
    if (std::find(id_.allowedChannels.begin(), id_.allowedChannels.end(), id_.channel) == id_.allowedChannels.end())
        id_.channel = id_.allowedChannels.empty() ? 1 : id_.allowedChannels.front();
    forcedQuality_.reset();
    forcedLinkState_.reset();
    forcedDecryption_.reset();
    rawList_.clear();
    rawPending_ = rawActive_ = false;
    scanList_.assign(4, 0);
    cellRssi_ = kNoSignalDb;
    join();
}

bool Card::setRadio(uint32_t on)
{
    if (on > 1)
        return false;
    radio_ = on;
    if (!on)
        scanList_.assign(4, 0);
    join();
    return true;
}

void Card::setSsid(const uint8_t *bytes, size_t len)
{
    ssid_.assign(reinterpret_cast<const char *>(bytes), std::min(len, kMaxSsid));
    cellRssi_ = kNoSignalDb;
    join();
}

bool Card::setNetworkType(uint32_t t)
{
    if (t > kModeAuto)
        return false;
    networkType_ = t;  // takes effect at the next join
    return true;
}

bool Card::setChannel(uint32_t c)
{
    const auto &allowed = id_.allowedChannels;
    if (std::find(allowed.begin(), allowed.end(), c) == allowed.end())
        return false;
    id_.channel = c;
    return true;
}

bool Card::setWepStatus(uint32_t s)
{
    if (s != kWepEnabled && s != kWepDisabled)
        return false;
    wepStatus_ = s;
    return true;
}

bool Card::setWepKey(uint32_t slot, const uint8_t *bytes, size_t len)
{
    if (slot > 3 || (len != 5 && len != 13))
        return false;
    keys_[slot].assign(reinterpret_cast<const char *>(bytes), len);
    return true;
}

bool Card::setDefaultKey(uint32_t slot)
{
    if (slot > 3)
        return false;
    defaultKey_ = slot;
    return true;
}

bool Card::setPowerMode(uint32_t m)
{
    if (m > 2)
        return false;
    powerMode_ = m;
    return true;
}

bool Card::setAuthMode(uint32_t m)
{
    if (m > 2)
        return false;
    authMode_ = m;
    return true;
}

bool Card::setMdcMode(uint32_t wire)
{
    if (wire > 2)  // the 16-bit mode arrives sign-extended: negatives are out of range too
        return false;
    mdcMode_ = wire;
    return true;
}

bool Card::setTxRate(uint32_t r)
{
    if (r != 1 && r != 2 && r != 5 && r != 11)
        return false;
    txRate_ = r;
    return true;
}

bool Card::setFragThreshold(uint32_t t)
{
    int32_t v = int32_t(t);
    if (v < 256 || v > 2346)
        return false;
    fragThreshold_ = t;
    return true;
}

void Card::setStationName(const uint8_t *bytes, size_t len)
{
    id_.stationName.assign(reinterpret_cast<const char *>(bytes), std::min(len, kMaxSsid));
}

bool Card::keyMatches(const Network &n) const
{
    const std::string &key = keys_[defaultKey_];
    return wepStatus_ == kWepEnabled && !n.wepKey.empty() && key == n.wepKey;
}

// The card keeps trying to join the configured name: after a new name, the
// radio coming on or the air changing. Among networks of that name and of a
// fitting mode the strongest wins; an ad hoc name nobody serves gets a cell
// of our own. Shared-key authentication needs the network's key.
void Card::join()
{
    link_ = kNoLink;
    if (!radio_ || ssid_.empty())
        return;
    int best = kNoLink;
    for (size_t i = 0; i < id_.networks.size(); ++i) {
        const Network &n = id_.networks[i];
        if (n.ssid != ssid_)
            continue;
        if (networkType_ != kModeAuto && n.mode != networkType_)
            continue;
        if (authMode_ == 1 && !(n.privacy && keyMatches(n)))
            continue;
        if (best == kNoLink || n.rssi > id_.networks[size_t(best)].rssi)
            best = int(i);
    }
    if (best != kNoLink) {
        link_ = best;
    } else if (networkType_ == kModeAdHoc) {
        link_ = kOwnCell;
        cellChannel_ = id_.channel;
    }
}

const Network *Card::currentNetwork() const
{
    return link_ >= 0 ? &id_.networks[size_t(link_)] : nullptr;
}

Mac Card::currentBssid() const
{
    if (const Network *n = currentNetwork())
        return n->bssid;
    if (link_ == kOwnCell) {
        // A locally administered cell identifier derived from our address.
        Mac m = id_.mac;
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
    if (link_ == kOwnCell)
        return cellChannel_;
    return id_.channel;
}

int32_t Card::rssi() const
{
    if (const Network *n = currentNetwork())
        return n->rssi;
    return link_ == kOwnCell ? cellRssi_ : kNoSignalDb;
}

uint32_t Card::linkState() const
{
    if (forcedLinkState_)
        return *forcedLinkState_;
    return associated() ? 0 : 1;
}

uint32_t Card::linkQuality() const
{
    if (forcedQuality_)
        return *forcedQuality_;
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
    const bool wepOn = wepStatus_ == kWepEnabled;
    if (link_ == kOwnCell)  // our own cell uses whatever we configured
        return !wepOn || !keys_[defaultKey_].empty();
    const Network &n = *currentNetwork();
    if (!n.privacy)
        return !wepOn;
    return keyMatches(n);
}

uint32_t Card::decryptionStatus() const
{
    if (forcedDecryption_)
        return *forcedDecryption_;
    return decryptionGood() ? 1 : 0;
}

bool Card::setCurrentRssi(int32_t db)
{
    if (link_ >= 0) {
        id_.networks[size_t(link_)].rssi = db;
        return true;
    }
    if (link_ == kOwnCell) {
        cellRssi_ = db;
        return true;
    }
    return false;
}

void Card::setRawScanList(std::vector<uint8_t> bytes)
{
    rawList_ = std::move(bytes);
    rawPending_ = true;
}

static void put32(uint8_t *p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

void Card::scan()
{
    if (rawPending_) {
        rawPending_ = false;
        rawActive_ = true;
    }
    if (rawActive_) {
        scanList_ = rawList_;
        return;
    }
    const size_t count = radio_ ? id_.networks.size() : 0;
    scanList_.assign(4 + count * kScanItemSize, 0);
    put32(scanList_.data(), uint32_t(count));
    for (size_t i = 0; i < count; ++i) {
        const Network &n = id_.networks[i];
        uint8_t *item = scanList_.data() + 4 + i * kScanItemSize;
        put32(item + 0, uint32_t(kScanItemSize));
        std::memcpy(item + 4, n.bssid.data(), 6);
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
