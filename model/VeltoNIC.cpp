/*
 * Drives the Velto card through its driver API and caches what it reads. Attaching fills
 * m_deviceContext, which every later read and write uses. Each update method reads one value and
 * stores it into a controller field or into the current network record, but only on success. The
 * composite refreshes run every member even after a failure. Scan results are merged into a shared
 * list that ages out stale entries. Setters send to the driver first and update the cache only
 * when the driver accepts.
 */
#include "velto/VeltoNIC.h"

#include "velto/LocalizedStrings.h"
#include "velto/PropertyList.h"
#include "velto/SystemLog.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>

#ifndef VELTO_DRIVER_INFO_INSTALLED
// Empty unless the build supplies it. An empty path gives readDriverVersion nothing to read, and
// the cached version stays unchanged.
#define VELTO_DRIVER_INFO_INSTALLED ""
#endif
#ifndef VELTO_LIB_TO_DRIVER_INFO
// Empty unless the build supplies it.
#define VELTO_LIB_TO_DRIVER_INFO ""
#endif

namespace {

// Reads "CFBundleVersion" from the driver package's XML information file
// (at most 1 MiB); a null text when the file or the key is missing or
// unreadable.
QString readDriverVersion(const QString &path)
{
    if (path.isEmpty())
        return {};
    // At most 1 << 20 bytes are read, and only the XML form is accepted.
    const auto root = velto::PropertyList::readFile(path, nullptr, 1 << 20, velto::PropertyList::Formats::XmlOnly);
    // The version must sit in a dictionary at the top level; any other root gives a null text.
    if (!root || root->typeId() != QMetaType::QVariantMap)
        return {};
    const QVariant version = root->toMap().value(QStringLiteral("CFBundleVersion"));
    // A value of any other type gives a null text as well, so attachToDriver keeps the version it
    // had.
    return version.typeId() == QMetaType::QString ? version.toString() : QString();
}

// The shape of most single refreshes: one read through the driver API, and
// only a successful one reaches `store`, so a failed read leaves the cache
// as it was.
template <typename Value, typename Store>
bool readValue(VeltoDeviceContext &context, status_t (*get)(VeltoDeviceContext *, Value *), Store store)
{
    // Left uninitialized; store sees it only after the driver reported success.
    Value value;
    if (get(&context, &value) != Status_Success)
        return false;
    store(value);
    return true;
}

// Stores for readValue: into a field of the controller, or through a setter
// of its network record, converted to the field's or the setter's type.
template <typename Field> auto into(Field &field)
{
    // Captures the field by reference and converts the driver's value with a cast, for example an
    // integer into one of the controller's enums.
    return [&field](auto value) { field = Field(value); };
}

template <typename Arg> auto through(NetProperties &record, void (NetProperties::*setter)(Arg))
{
    // Calls the setter on the record through the member pointer, after casting the value to the
    // setter's parameter type.
    return [&record, setter](auto value) { (record.*setter)(Arg(value)); };
}

}  // namespace

// Both shared objects exist from construction on, so netProps() and scanList() have something to
// point to before any attach.
VeltoNIC::VeltoNIC() : m_netProps(std::make_shared<NetProperties>()), m_scanList(std::make_shared<ScanList>())
{
}

VeltoNIC::~VeltoNIC()
{
    // Also uninitializes when the flag is clear but the context still holds a data port.
    if (m_bDriverIsInitialized || m_deviceContext.dataPort != 0)
        VeltoAPIUninitialize(&m_deviceContext);
}

// --- Connection ---

QString VeltoNIC::driverInfoPath()
{
    // The environment variable wins over both paths computed below.
    if (const char *env = std::getenv("VELTO_DRIVER_INFO"))
        return QString::fromLocal8Bit(env);
    // Beside this library's own install prefix first: the suite may be
    // installed somewhere other than where it was configured for.
    Dl_info info{};
    // dladdr on this function's own address yields the file of the library that contains it.
    if (dladdr(reinterpret_cast<void *>(&VeltoNIC::driverInfoPath), &info) && info.dli_fname) {
        const QString libDir = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
        // cleanPath collapses the relative part, so a path such as "../share" leaves the library
        // folder.
        const QString candidate = QDir::cleanPath(libDir + QLatin1Char('/') + QStringLiteral(VELTO_LIB_TO_DRIVER_INFO));
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    // Falls back to the compile-time path, which may be empty.
    return QStringLiteral(VELTO_DRIVER_INFO_INSTALLED);
}

bool VeltoNIC::attachToDriver()
{
    // VeltoAPIInitialize closes a connection the context still holds, so a
    // re-attach after the card came back does not leak the old one.
    if (VeltoAPIInitialize(&m_deviceContext) != Status_Success) {
        velto::systemLog(QStringLiteral("Failed to attach Velto driver (API device context)."));
        // A failed attach leaves m_bStaysAttached as it was, so attachAgainIfLost may try again
        // later.
        m_bDriverIsInitialized = false;
        return false;
    }
    m_bDriverIsInitialized = true;
    // Set only here and cleared only by detachFromDriver; attachAgainIfLost re-attaches only while
    // it is set.
    m_bStaysAttached = true;
    const QString version = readDriverVersion(driverInfoPath());
    // A null version means the information file could not be read, so the earlier text stays.
    if (!version.isNull())
        m_strDriverVersion = version;
    return true;
}

void VeltoNIC::detachFromDriver()
{
    // Clearing m_bStaysAttached stops attachAgainIfLost from bringing the connection back.
    VeltoAPIUninitialize(&m_deviceContext);
    m_bDriverIsInitialized = false;
    m_bStaysAttached = false;
}

bool VeltoNIC::connectionIsOpen() const
{
    // The data port is queried only while the driver is initialized.
    return m_bDriverIsInitialized && IOConnectIsOpen(m_deviceContext.dataPort);
}

bool VeltoNIC::attachAgainIfLost()
{
    // False both when no attachment is wanted and when the connection still works; true only after
    // a re-attach that succeeded.
    if (!m_bStaysAttached || connectionIsOpen())
        return false;
    return attachToDriver();
}

bool VeltoNIC::cardIsPresent() const
{
    return VeltoAdapterIsAvailable();
}

// --- Text forms ---

QString VeltoNIC::freqBandStr(FreqBand band)
{
    // Every band other than FreqBandA looks up the FreqBandB text.
    const QString key = band == FreqBandA ? QStringLiteral("FreqBandA") : QStringLiteral("FreqBandB");
    return velto::LocalizedStrings::lookup(QStringLiteral("VeltoCocoa"), QStringLiteral("Velto"), key,
                                           QStringLiteral("default"));
}

QString VeltoNIC::firmwareStr(uint32_t version)
{
    return QString::asprintf("%d.%02d.%02d.%02d", int((version >> 16) & 0xff), int((version >> 8) & 0xff),
                             int(version & 0xff), int((version >> 24) & 0xff));
}

QString VeltoNIC::macAddressStr(const uint8_t mac[6])
{
    // Six bytes as uppercase hexadecimal pairs joined by colons, for example "00:0A:1B:2C:3D:4E".
    return QString::asprintf("%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
}

// --- Composite refreshes: every member runs, even after a failure ---

bool VeltoNIC::updateCardInfo()
{
    // Each update call comes before "&& ok", so it runs even after an earlier failure; the result
    // is true only if every call succeeded.
    bool ok = updateCardType();
    ok = updateCardMacAddress() && ok;
    ok = updateCardPrimaryFirmware() && ok;
    ok = updateCardSecondaryFirmware() && ok;
    return ok;
}

bool VeltoNIC::updateCardProperties()
{
    bool ok = updateCardRadioState();
    ok = updateCardFreqBand() && ok;
    ok = updateCardAuthenticationMode() && ok;
    ok = updateCardPowerSaveMode() && ok;
    ok = updateCardMdcMode() && ok;
    ok = updateCardDecryptionStatus() && ok;
    return ok;
}

bool VeltoNIC::updateNetProperties()
{
    bool ok = updateNetSSID();
    ok = updateNetBSSID() && ok;
    ok = updateNetType() && ok;
    ok = updateNetChannel() && ok;
    ok = updateNetPrivacy() && ok;
    ok = updateNetDataRate() && ok;
    ok = updateNetSignalStrength() && ok;
    ok = updateNetLinkQuality() && ok;
    ok = updateNetLinkState() && ok;
    return ok;
}

// --- Single refreshes ---

bool VeltoNIC::updateCardType()
{
    // The driver has no call for the card type: every card reads as band B.
    m_eCardType = CardTypeBandB;
    return true;
}

bool VeltoNIC::updateCardRadioState()
{
    return readValue(m_deviceContext, GetRadioState, into(m_eCardRadioState));
}

bool VeltoNIC::updateCardFreqBand()
{
    // Fixed at band B without a driver call, the same way updateCardType fixes the card type.
    m_eCardFreqBand = FreqBandB;
    return true;
}

bool VeltoNIC::updateCardAuthenticationMode()
{
    return readValue(m_deviceContext, GetAuthentAlg, into(m_eCardAuthenticationMode));
}

bool VeltoNIC::updateCardPowerSaveMode()
{
    return readValue(m_deviceContext, GetPSMode, into(m_eCardPowerSaveMode));
}

bool VeltoNIC::updateCardMdcMode()
{
    // The driver's mode is 16 bits without sign.
    return readValue(m_deviceContext, GetMdcControlMode,
                     [this](int16_t mode) { m_eCardMdcMode = MdcMode(uint16_t(mode)); });
}

bool VeltoNIC::updateCardMacAddress()
{
    uint8_t mac[6];
    // The driver fills exactly six bytes; the text is stored only on success.
    if (GetMacAddress(&m_deviceContext, mac) != Status_Success)
        return false;
    m_strCardMacAddress = macAddressStr(mac);
    return true;
}

bool VeltoNIC::updateCardDescription()
{
    uint8_t buffer[50];
    size_t length = sizeof buffer;
    // length goes in as the buffer's size and comes back as the count the driver reports.
    if (GetAdapterID(&m_deviceContext, buffer, &length) != Status_Success)
        return false;
    // The std::min guards against a reported length larger than the buffer; Latin-1 maps each byte
    // to one character.
    m_strCardDescription =
        QString::fromLatin1(reinterpret_cast<const char *>(buffer), qsizetype(std::min(length, sizeof buffer)));
    return true;
}

bool VeltoNIC::updateCardPrimaryFirmware()
{
    return readValue(m_deviceContext, GetPrimaryFirmwareVersion, into(m_ulCardPrimaryFirmware));
}

bool VeltoNIC::updateCardSecondaryFirmware()
{
    return readValue(m_deviceContext, GetSecondaryFirmwareVersion, into(m_ulCardSecondaryFirmware));
}

bool VeltoNIC::updateCardDecryptionStatus()
{
    // An open network has nothing to decrypt.
    if (m_netProps->privacy() == PrivacyNONE) {
        // Decided from the cached privacy, so it is only as current as the last updateNetPrivacy.
        m_bDecryptionGood = true;
        return true;
    }
    // Only the low byte counts: status 0x100 reads as bad, and 0x01 reads as good.
    return readValue(m_deviceContext, GetDecryptionStatus,
                     [this](uint32_t status) { m_bDecryptionGood = (status & 0xff) != 0; });
}

bool VeltoNIC::updateNetSSID()
{
    uint8_t buffer[32];
    size_t length = sizeof buffer;
    if (GetSSID(&m_deviceContext, buffer, &length) != Status_Success)
        return false;
    // Up to 32 bytes, the driver's SSID limit, with the same length clamp as the adapter
    // description.
    m_netProps->setName(
        QString::fromLatin1(reinterpret_cast<const char *>(buffer), qsizetype(std::min(length, sizeof buffer))));
    return true;
}

bool VeltoNIC::updateNetBSSID()
{
    // The driver reports no BSSID for the current network; the record keeps its own.
    return true;
}

bool VeltoNIC::updateNetType()
{
    return readValue(m_deviceContext, GetNetworkType, through(*m_netProps, &NetProperties::setType));
}

bool VeltoNIC::updateNetChannel()
{
    return readValue(m_deviceContext, GetDSChannel, through(*m_netProps, &NetProperties::setChannel));
}

bool VeltoNIC::updateNetPrivacy()
{
    return readValue(m_deviceContext, GetWEPStatus, [this](NDIS_802_11_WEP_STATUS status) {
        // Any status other than enabled, unknown ones included, is stored as no privacy.
        m_netProps->setPrivacy(status == Ndis802_11WEPEnabled ? PrivacyWEP : PrivacyNONE);
    });
}

bool VeltoNIC::updateNetDataRate()
{
    return readValue(m_deviceContext, GetTxRate, through(*m_netProps, &NetProperties::setDataRate));
}

bool VeltoNIC::updateNetSignalStrength()
{
    return readValue(m_deviceContext, GetRSSI, through(*m_netProps, &NetProperties::setSignalStrengthDb));
}

bool VeltoNIC::updateNetLinkQuality()
{
    return readValue(m_deviceContext, GetLinkQuality, through(*m_netProps, &NetProperties::setLinkQuality));
}

bool VeltoNIC::updateNetLinkState()
{
    return readValue(m_deviceContext, GetLinkState, through(*m_netProps, &NetProperties::setLinkState));
}

bool VeltoNIC::updateNetAllowedChannels()
{
    uint32_t channels[kVeltoMaxAllowedChannels];
    // count starts at zero and is set by the driver.
    size_t count = 0;
    if (GetAllowedChannelList(&m_deviceContext, channels, &count) != Status_Success)
        return false;
    auto list = std::make_shared<NetProperties::ChannelList>();
    list->reserve(15);
    // Clamped so that a count larger than the buffer never reads past it.
    for (size_t i = 0; i < std::min<size_t>(count, kVeltoMaxAllowedChannels); ++i)
        list->push_back(int32_t(channels[i]));
    // Replaces the record's whole channel list with a newly built one.
    m_netProps->setAllowedChannels(std::move(list));
    return true;
}

// --- Scan list ---

void VeltoNIC::clearScanList()
{
    m_scanList->clear();
}

bool VeltoNIC::startScan()
{
    // Only starts the scan; updateScanList collects the results on a later call.
    return StartScan(&m_deviceContext) == Status_Success;
}

bool VeltoNIC::updateScanList()
{
    uint32_t count = 0;
    if (GetScanItemCount(&m_deviceContext, &count) != Status_Success)
        return false;
    // Items are addressed by index from 0 to count - 1, as the driver numbers them.
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t ssid[64];
        size_t ssidLength = 0;
        uint8_t bssid[6];
        size_t bssidLength = 0;
        uint32_t mode = 0, privacy = 0, frequency = 0;
        int32_t rssi = 0;
        // All six reads run even when one fails; any failure ends the merge.
        bool ok = GetScanItemSSID(&m_deviceContext, i, ssid, &ssidLength) == Status_Success;
        ok = GetScanItemBSSID(&m_deviceContext, i, bssid, &bssidLength) == Status_Success && ok;
        ok = GetScanItemNetworkMode(&m_deviceContext, i, &mode) == Status_Success && ok;
        ok = GetScanItemRSSI(&m_deviceContext, i, &rssi) == Status_Success && ok;
        ok = GetScanItemPrivacy(&m_deviceContext, i, &privacy) == Status_Success && ok;
        ok = GetScanItemFrequency(&m_deviceContext, i, &frequency) == Status_Success && ok;
        // Leaving here also skips the ageing below, so entries merged earlier in this call stay
        // and nothing ages this round.
        if (!ok)
            return false;

        const QString name =
            QString::fromLatin1(reinterpret_cast<const char *>(ssid), qsizetype(std::min(ssidLength, sizeof ssid)));
        const QString bssidText = macAddressStr(bssid);
        const Privacy entryPrivacy = privacy != 0 ? PrivacyWEP : PrivacyNONE;
        // Entries are matched by their BSSID text, so the same access point is never listed twice.
        auto found = std::find_if(m_scanList->begin(), m_scanList->end(),
                                  [&](const std::shared_ptr<ScanInfo> &e) { return e->isEqual(bssidText); });
        if (found != m_scanList->end()) {
            // A known entry keeps its name and type; only its signal, channel and privacy are
            // refreshed, and its age is reset.
            ScanInfo &entry = **found;
            entry.resetAge();
            entry.setSignalStrengthDb(rssi);
            entry.setChannel(NetProperties::channelNumFromFreq(frequency));
            entry.setPrivacy(entryPrivacy);
        } else {
            auto entry = std::make_shared<ScanInfo>();
            entry->setName(name);
            entry->setBSSID(bssidText);
            entry->setType(NetworkType(mode));
            entry->setSignalStrengthDb(rssi);
            entry->setChannel(NetProperties::channelNumFromFreq(frequency));
            entry->setPrivacy(entryPrivacy);
            m_scanList->push_back(std::move(entry));
        }
    }
    // Age every entry first, then drop the stale ones together.
    ScanList kept;
    // Entries are moved out of the old list, which swap then replaces.
    kept.reserve(m_scanList->size());
    for (auto &entry : *m_scanList)
        if (!entry->age())
            kept.push_back(std::move(entry));
    // The swap keeps the same list object, so every holder of the shared pointer sees the pruned
    // list.
    m_scanList->swap(kept);
    return true;
}

// --- Settings ---

bool VeltoNIC::setCardRadioState(RadioState state)
{
    // Like every setter below that calls the driver, the cached value changes only when the driver
    // accepts.
    if (SetRadioState(&m_deviceContext, uint32_t(state)) != Status_Success)
        return false;
    m_eCardRadioState = state;
    return true;
}

bool VeltoNIC::setCardFreqBand(FreqBand band)
{
    // No driver call: only the cached band changes.
    m_eCardFreqBand = band;
    return true;
}

bool VeltoNIC::setCardPowerSaveMode(PowerSaveMode mode)
{
    if (SetPSMode(&m_deviceContext, NDIS_802_11_POWER_MODE(mode)) != Status_Success)
        return false;
    m_eCardPowerSaveMode = mode;
    return true;
}

bool VeltoNIC::setCardAuthenticationMode(AuthenticationMode mode)
{
    if (SetAuthentAlg(&m_deviceContext, NDIS_802_11_AUTHENTICATION_MODE(mode)) != Status_Success)
        return false;
    m_eCardAuthenticationMode = mode;
    return true;
}

bool VeltoNIC::setCardMdcMode(MdcMode mode)
{
    if (SetMdcControlMode(&m_deviceContext, int16_t(mode)) != Status_Success)
        return false;
    m_eCardMdcMode = mode;
    return true;
}

bool VeltoNIC::setNetSSID(const QString &name)
{
    // At most 32 characters, and Latin-1 gives one byte each, so at most 32 bytes are sent.
    const QString sent = name.left(32);
    const QByteArray bytes = sent.toLatin1();  // one byte per character; unmappable ones become '?'
    if (SetSSID(&m_deviceContext, reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())) !=
        Status_Success)
        return false;
    // The record stores the full name, even when only its first 32 characters were sent.
    m_netProps->setName(name);
    return true;
}

bool VeltoNIC::setNetType(NetworkType type)
{
    if (SetNetworkType(&m_deviceContext, NDIS_802_11_NETWORK_INFRASTRUCTURE(type)) != Status_Success)
        return false;
    m_netProps->setType(type);
    return true;
}

bool VeltoNIC::setNetChannel(int32_t channel)
{
    if (SetDSChannel(&m_deviceContext, uint32_t(channel)) != Status_Success)
        return false;
    m_netProps->setChannel(channel);
    return true;
}

bool VeltoNIC::setNetPrivacy(Privacy privacy)
{
    const NDIS_802_11_WEP_STATUS status = privacy == PrivacyWEP ? Ndis802_11WEPEnabled : Ndis802_11WEPDisabled;
    if (SetWEPStatus(&m_deviceContext, status) != Status_Success)
        return false;
    m_netProps->setPrivacy(privacy);
    return true;
}

bool VeltoNIC::setNetWepKey(const std::shared_ptr<WEPKey> &key, int32_t forIndex)
{
    // A key read from a file may hold any number of values; the driver takes
    // at most 13 bytes, so a longer key is refused rather than cut.
    uint8_t buffer[13];
    // A null key is refused as well.
    if (!key || key->key().size() > sizeof buffer)
        return false;
    const auto &values = key->key();
    for (size_t i = 0; i < values.size(); ++i)
        buffer[i] = uint8_t(values[i]);
    const status_t status = SetWEPKey(&m_deviceContext, uint32_t(forIndex), buffer, values.size());
    // The copy of the key bytes is wiped whether or not the driver accepted it.
    std::memset(buffer, 0, sizeof buffer);
    if (status != Status_Success)
        return false;
    // The record keeps the shared key object itself.
    m_netProps->setWepKey(key);
    return true;
}

bool VeltoNIC::setNetDefaultWepKey(int32_t index)
{
    // Nothing is cached; the record's key index stays as it was.
    return SetDefaultKeyID(&m_deviceContext, uint32_t(index)) == Status_Success;
}

bool VeltoNIC::cardSupportsFreqBand(FreqBand band) const
{
    // Band A is supported only by band A and dual-band cards; band B by both band B types and
    // dual-band cards.
    if (band == FreqBandA)
        return m_eCardType == CardTypeBandA || m_eCardType == CardTypeDualBand;
    return m_eCardType == CardTypeBandB || m_eCardType == CardTypeBandB2 || m_eCardType == CardTypeDualBand;
}

bool VeltoNIC::connectTo(const NetProperties &record)
{
    // Applies the record in a fixed order: type, key, default key index, privacy, channel, and the
    // SSID last. Every step runs even after a failure, and the result is true only if all of them
    // succeeded.
    bool ok = setNetType(record.type());
    // A key is sent only for WEP records, but the default key index below is set for every record.
    if (record.privacy() == PrivacyWEP)
        ok = setNetWepKey(record.wepKey(), record.wepKeyIndex()) && ok;
    ok = setNetDefaultWepKey(record.wepKeyIndex()) && ok;
    ok = setNetPrivacy(record.privacy()) && ok;
    // The channel is set only for IBSS networks.
    if (record.type() == NetTypeIBSS)
        ok = setNetChannel(record.channel()) && ok;
    ok = setNetSSID(record.name()) && ok;
    return ok;
}
