/* Driver access functions over the adaptor driver's user client. */
#include <velto/veltoAPI.h>

#include <assert.h>
#include <stdlib.h>
#include <string.h>

/* The scan list is indexed as Bssid[itemIndex], so the compiler's layout must match the driver's
   fixed 104-byte item and these field offsets; a padding change would move every item after the
   first, and these checks stop the build instead. */
_Static_assert(sizeof(NDIS_WLAN_BSSID) == 104, "scan items are 104 bytes");
_Static_assert(offsetof(NDIS_WLAN_BSSID, Ssid) == 12, "SsidLength at 12");
_Static_assert(offsetof(NDIS_WLAN_BSSID, Privacy) == 48, "Privacy at 48");
_Static_assert(offsetof(NDIS_WLAN_BSSID, Configuration) == 60, "Configuration at 60");
_Static_assert(offsetof(NDIS_WLAN_BSSID, InfrastructureMode) == 92, "InfrastructureMode at 92");
_Static_assert(offsetof(NDIS_WLAN_BSSID, SupportedRates) == 96, "SupportedRates at 96");
/* Items begin right after the 4-byte count, which GetScanResults relies on when it works out how
   many whole items a reply carried. */
_Static_assert(offsetof(NDIS_802_11_BSSID_LIST, Bssid) == 4, "items start at 4");

/* Order matters: GetScanItemProperty treats any value above ScanProperty_BSSID as out of range,
   and requires a size out-parameter for the values from ScanProperty_SupportedRates on, which are
   the three byte-array properties. */
typedef enum {
    ScanProperty_RSSI = 0,
    ScanProperty_Privacy = 1,
    ScanProperty_NetworkMode = 2,
    ScanProperty_Frequency = 3,
    ScanProperty_BeaconPeriod = 4,
    ScanProperty_AtimWindow = 5,
    ScanProperty_SupportedRates = 6,
    ScanProperty_SSID = 7,
    ScanProperty_BSSID = 8
} ScanProperty;

/* Marks a context as initialised; VeltoAPIInitialize releases an old connection and list only when
   the record carries this tag, which is why a fresh context must be all zero. */
static const uint32_t kContextTag = 0x0F0A0C0E;
/* sizeof counts the terminating zero, so GetAdapterID needs a 28-byte buffer and reports length
   27. */
static const char kAdapterID[] = "Fake Velto Card Description";
static const char kDriverVersion[] = "1.0.1d4";

/* ---- Generic scalar calls ---- */

static status_t _getSingleScalar(VeltoDeviceContext *context, uint32_t functionId, uint32_t *value)
{
    /* A zeroed context has dataPort 0, so this test answers 1 without reaching the transport. */
    if (!context || context->dataPort == 0)
        return Status_NoConnection;
    /* No scalar inputs and one scalar output; the transport's status is returned unchanged. */
    return IOConnectMethodScalarIScalarO(context->dataPort, functionId, 0, 1, value);
}

static status_t _setSingleScalarLong(VeltoDeviceContext *context, uint32_t functionId, uint32_t value)
{
    if (!context || context->dataPort == 0)
        return Status_NoConnection;
    /* One scalar input and no outputs, the mirror of _getSingleScalar. */
    return IOConnectMethodScalarIScalarO(context->dataPort, functionId, 1, 0, value);
}

/* Same call on the wire; an enumeration travels as its 32-bit value. */
static status_t _setSingleScalarEnum(VeltoDeviceContext *context, uint32_t functionId, int32_t value)
{
    /* A negative value keeps its bit pattern: -1 is sent as 0xFFFFFFFF. */
    return _setSingleScalarLong(context, functionId, (uint32_t)value);
}

/* A 0/1 property with a context check and an out-pointer check. */
static status_t getChecked(VeltoDeviceContext *context, uint32_t functionId, void *out)
{
    /* The null-context test comes first, so a null context gives 3 rather than the 1 that
       _getSingleScalar would give. */
    if (!context)
        return Status_InvalidContext;
    if (!out)
        return Status_InvalidParameter;
    /* The reply lands in a local word and is copied out only on success, so the caller's variable
       is untouched on failure; exactly four bytes are copied into whatever out points at. */
    uint32_t value;
    status_t status = _getSingleScalar(context, functionId, &value);
    if (status == Status_Success)
        memcpy(out, &value, sizeof value);
    return status;
}

static status_t setChecked(VeltoDeviceContext *context, uint32_t functionId, uint32_t value)
{
    /* Same order as getChecked: 3 for a null context, then 1 from the generic call when there is
       no connection. */
    if (!context)
        return Status_InvalidContext;
    return _setSingleScalarLong(context, functionId, value);
}

/* A 0/1 property with no context check of its own (1 from the generic call). */
static status_t getGeneric(VeltoDeviceContext *context, uint32_t functionId, uint32_t *out)
{
    /* Unlike getChecked, the connection test precedes the pointer test: a null context yields 1,
       and a connected context with a null out yields 2. */
    if (!context || context->dataPort == 0)
        return Status_NoConnection;
    if (!out)
        return Status_InvalidParameter;
    return _getSingleScalar(context, functionId, out);
}

/* Structure out, with the caller's size_t capacity narrowed to what one
 * call can carry (never more than the caller's buffer). */
static status_t getStructure(VeltoDeviceContext *context, uint32_t functionId, void *buffer, size_t *length)
{
    /* Example: a capacity of 32 is passed as 32; a capacity above the transport's per-call limit
       is lowered to that limit, so the driver never writes more than either allows. On success
       *length becomes the byte count actually returned. */
    IOByteCount size = *length > kVeltoIOMaxStructBytes ? kVeltoIOMaxStructBytes : (IOByteCount)*length;
    status_t status = IOConnectMethodScalarIStructureO(context->dataPort, functionId, 0, &size, buffer);
    if (status == Status_Success)
        *length = size;
    return status;
}

static status_t setStructure(VeltoDeviceContext *context, uint32_t functionId, const void *bytes, size_t length)
{
    /* A longer input is refused with kIOReturnBadArgument before any driver call rather than being
       cut. */
    if (length > kVeltoIOMaxStructBytes)
        return kIOReturnBadArgument;
    return IOConnectMethodScalarIStructureI(context->dataPort, functionId, 0, (IOByteCount)length, bytes);
}

/* ---- Connection ---- */

status_t VeltoAPIInitialize(VeltoDeviceContext *context)
{
    /* A null context gives 1 here, not 3, matching the header's rule that set-up failures return
       1. */
    if (!context)
        return Status_NoConnection;
    /* Re-initialising an open record must not leak its connection or list. */
    if (context->tag == kContextTag) {
        if (context->dataPort != 0)
            IOServiceClose(context->dataPort);
        free(context->bssidList);
    }
    /* The record is zeroed before the tag is set, so each early return below leaves a tagged
       record with dataPort 0 and no list, which later calls read as having no connection and which
       VeltoAPIUninitialize can clear. */
    memset(context, 0, sizeof *context);
    /* Five characters go into the zeroed 8-byte field, so it stays zero-terminated. */
    memcpy(context->apiVersion, "0.0.2", 5);
    context->tag = kContextTag;

    mach_port_t master = MACH_PORT_NULL;
    if (IOMasterPort(MACH_PORT_NULL, &master) != KERN_SUCCESS)
        return Status_NoConnection;
    context->dataPort = master;
    /* IOServiceGetMatchingServices consumes the matching dictionary, so it is not released here. */
    CFMutableDictionaryRef matching = IOServiceMatching(kVeltoServiceClass);
    if (!matching) {
        context->dataPort = 0;
        return Status_NoConnection;
    }
    io_iterator_t iterator = 0;
    if (IOServiceGetMatchingServices(master, matching, &iterator) != KERN_SUCCESS) {
        context->dataPort = 0;
        return Status_NoConnection;
    }
    /* Only the first matching service is used; the iterator is released at once. */
    context->serviceObject = IOIteratorNext(iterator);
    IOObjectRelease(iterator);
    if (context->serviceObject == 0) {
        context->dataPort = 0;
        return Status_NoConnection;
    }
    io_connect_t connection = 0;
    kern_return_t kr = IOServiceOpen(context->serviceObject, mach_task_self(), 0, &connection);
    /* The open's result replaces whatever dataPort held, so a failed open leaves 0 and the context
       reads as unconnected. */
    context->dataPort = connection; /* 0 when the open failed */
    /* The service object is released once the open has been tried; serviceObject keeps its value
       but no function here uses it again. */
    IOObjectRelease(context->serviceObject);
    return kr == KERN_SUCCESS ? Status_Success : Status_NoConnection;
}

status_t VeltoAPIUninitialize(VeltoDeviceContext *context)
{
    if (!context)
        return Status_Success;
    /* Only a real connection is closed, and free on a null list does nothing, so a second call on
       the zeroed record does nothing either. */
    if (context->dataPort != 0)
        IOServiceClose(context->dataPort);
    free(context->bssidList);
    memset(context, 0, sizeof *context);
    return Status_Success;
}

status_t VeltoAdapterOpen(VeltoDeviceContext *context)
{
    if (!context)
        return Status_InvalidContext;
    /* There is no connection test here: a context with dataPort 0 goes to the transport, and its
       own error code comes back. */
    return IOConnectMethodScalarIScalarO(context->dataPort, kVeltoMethodOpen, 0, 0);
}

status_t VeltoAdapterClose(VeltoDeviceContext *context)
{
    /* The close request's status is discarded. */
    if (context)
        IOConnectMethodScalarIScalarO(context->dataPort, kVeltoMethodClose, 0, 0);
    return Status_Success;
}

/* Needs no context: it opens its own connection for one state query and closes it again, so each
   call costs a full open and close. */
bool VeltoAdapterIsAvailable(void)
{
    mach_port_t master = MACH_PORT_NULL;
    if (IOMasterPort(MACH_PORT_NULL, &master) != KERN_SUCCESS)
        return false;
    CFMutableDictionaryRef matching = IOServiceMatching(kVeltoServiceClass);
    if (!matching)
        return false;
    io_iterator_t iterator = 0;
    if (IOServiceGetMatchingServices(master, matching, &iterator) != KERN_SUCCESS)
        return false;
    io_service_t service = IOIteratorNext(iterator);
    IOObjectRelease(iterator);
    if (service == 0)
        return false;
    io_connect_t connection = 0;
    kern_return_t kr = IOServiceOpen(service, mach_task_self(), 0, &connection);
    uint32_t state = 0;
    /* The state method is asked only when the open succeeded; otherwise state stays 0, which also
       reads as absent. */
    if (kr == KERN_SUCCESS)
        kr = IOConnectMethodScalarIScalarO(connection, kVeltoMethodGetAdapterState, 0, 1, &state);
    IOObjectRelease(service);
    if (connection != 0)
        IOServiceClose(connection);
    /* Present means the open and the query both succeeded and the state is neither 0 nor 8; every
       failure reads as absent, never as an error. */
    return kr == KERN_SUCCESS && state != 0 && state != 8;
}

/* ---- Properties ---- */

status_t GetDefaultKeyID(VeltoDeviceContext *context, uint32_t *keyID)
{
    return getChecked(context, kVeltoMethodGetDefaultKeyID, keyID);
}

status_t SetDefaultKeyID(VeltoDeviceContext *context, uint32_t keyID)
{
    return setChecked(context, kVeltoMethodSetDefaultKeyID, keyID);
}

status_t GetDSChannel(VeltoDeviceContext *context, uint32_t *channel)
{
    return getChecked(context, kVeltoMethodGetDSChannel, channel);
}

status_t SetDSChannel(VeltoDeviceContext *context, uint32_t channel)
{
    return setChecked(context, kVeltoMethodSetDSChannel, channel);
}

status_t GetPSMode(VeltoDeviceContext *context, NDIS_802_11_POWER_MODE *mode)
{
    return getChecked(context, kVeltoMethodGetPSMode, mode);
}

status_t SetPSMode(VeltoDeviceContext *context, NDIS_802_11_POWER_MODE mode)
{
    /* The enum setters test the context themselves because _setSingleScalarEnum goes straight to
       the connection test. */
    if (!context)
        return Status_InvalidContext;
    return _setSingleScalarEnum(context, kVeltoMethodSetPSMode, mode);
}

status_t GetSSID(VeltoDeviceContext *context, uint8_t *ssid, size_t *ssidLength)
{
    if (!context)
        return Status_InvalidContext;
    /* Both pointers are needed; *ssidLength is the capacity going in and the returned byte count
       coming out, and no terminating zero is added. */
    if (!ssid || !ssidLength)
        return Status_InvalidParameter;
    return getStructure(context, kVeltoMethodGetSSID, ssid, ssidLength);
}

status_t SetSSID(VeltoDeviceContext *context, const uint8_t *ssid, size_t ssidLength)
{
    if (!context)
        return Status_InvalidContext;
    /* A null name with length 0 is allowed and sends an empty structure. */
    if (!ssid && ssidLength != 0)
        return Status_InvalidParameter;
    return setStructure(context, kVeltoMethodSetSSID, ssid, ssidLength);
}

status_t GetStationName(VeltoDeviceContext *context, uint8_t *stationName, size_t *stationNameLength)
{
    if (!context)
        return Status_InvalidContext;
    if (!stationName || !stationNameLength)
        return Status_InvalidParameter;
    return getStructure(context, kVeltoMethodGetStationName, stationName, stationNameLength);
}

status_t SetStationName(VeltoDeviceContext *context, const uint8_t *stationName, size_t stationNameLength)
{
    if (!context)
        return Status_InvalidContext;
    if (!stationName && stationNameLength != 0)
        return Status_InvalidParameter;
    return setStructure(context, kVeltoMethodSetStationName, stationName, stationNameLength);
}

status_t GetTxRate(VeltoDeviceContext *context, uint32_t *rate)
{
    return getChecked(context, kVeltoMethodGetTxRate, rate);
}

status_t SetTxRate(VeltoDeviceContext *context, uint32_t rate)
{
    return setChecked(context, kVeltoMethodSetTxRate, rate);
}

status_t GetFragThresh(VeltoDeviceContext *context, int32_t *threshold)
{
    return getChecked(context, kVeltoMethodGetFragThresh, threshold);
}

status_t SetFragThresh(VeltoDeviceContext *context, int32_t threshold)
{
    /* The signed threshold travels as its 32-bit pattern: -1 is sent as 0xFFFFFFFF. */
    return setChecked(context, kVeltoMethodSetFragThresh, (uint32_t)threshold);
}

status_t GetAuthentAlg(VeltoDeviceContext *context, NDIS_802_11_AUTHENTICATION_MODE *algorithm)
{
    return getChecked(context, kVeltoMethodGetAuthentAlg, algorithm);
}

status_t SetAuthentAlg(VeltoDeviceContext *context, NDIS_802_11_AUTHENTICATION_MODE algorithm)
{
    if (!context)
        return Status_InvalidContext;
    return _setSingleScalarEnum(context, kVeltoMethodSetAuthentAlg, algorithm);
}

status_t SetWEPKey(VeltoDeviceContext *context, uint32_t keyIndex, const uint8_t *key, size_t keySize)
{
    if (!context)
        return Status_InvalidContext;
    if (!key)
        return Status_InvalidParameter;
    if (keySize > kVeltoIOMaxStructBytes)
        return kIOReturnBadArgument;
    /* The key index is the one scalar input; the key bytes form the structure. */
    return IOConnectMethodScalarIStructureI(context->dataPort, kVeltoMethodSetWEPKey, 1, (IOByteCount)keySize, keyIndex,
                                            key);
}

status_t GetLinkSignalStrength(VeltoDeviceContext *context, uint32_t *signalStrength)
{
    return getChecked(context, kVeltoMethodGetLinkSignalStrength, signalStrength);
}

status_t GetLinkState(VeltoDeviceContext *context, uint32_t *state)
{
    return getChecked(context, kVeltoMethodGetLinkState, state);
}

status_t GetAllowedChannelList(VeltoDeviceContext *context, uint32_t *channelList, size_t *numberOfChannels)
{
    if (!context)
        return Status_InvalidContext;
    if (!numberOfChannels || !channelList)
        return Status_InvalidParameter;
    /* Whole 32-bit entries only; a list cut inside an entry is malformed. */
    uint32_t channels[kVeltoMaxAllowedChannels];
    /* 52 entries, 208 bytes: the capacity offered to the driver, independent of the caller's
       array. */
    IOByteCount size = sizeof channels;
    status_t status =
        IOConnectMethodScalarIStructureO(context->dataPort, kVeltoMethodGetAllowedChannelList, 0, &size, channels);
    /* Example: a 12-byte reply gives 3 channels; a 10-byte reply ends inside the third entry and
       becomes kIOReturnIPCError with nothing copied. */
    if (status == Status_Success && size % sizeof(uint32_t) != 0)
        status = kIOReturnIPCError;
    if (status == Status_Success) {
        /* Only the bytes received are copied, so entries past *numberOfChannels in the caller's
           array keep their old contents. */
        memcpy(channelList, channels, size);
        *numberOfChannels = size / sizeof(uint32_t);
    }
    return status;
}

status_t GetRadioState(VeltoDeviceContext *context, uint32_t *state)
{
    return getChecked(context, kVeltoMethodGetRadioState, state);
}

status_t SetRadioState(VeltoDeviceContext *context, uint32_t state)
{
    return setChecked(context, kVeltoMethodSetRadioState, state);
}

status_t GetLinkQuality(VeltoDeviceContext *context, uint32_t *linkQuality)
{
    return getChecked(context, kVeltoMethodGetLinkQuality, linkQuality);
}

status_t GetCardState(VeltoDeviceContext *context, uint32_t *state)
{
    return getChecked(context, kVeltoMethodGetCardState, state);
}

status_t GetNetworkType(VeltoDeviceContext *context, NDIS_802_11_NETWORK_INFRASTRUCTURE *type)
{
    return getChecked(context, kVeltoMethodGetNetworkType, type);
}

status_t SetNetworkType(VeltoDeviceContext *context, NDIS_802_11_NETWORK_INFRASTRUCTURE type)
{
    if (!context)
        return Status_InvalidContext;
    return _setSingleScalarEnum(context, kVeltoMethodSetNetworkType, type);
}

status_t GetWEPStatus(VeltoDeviceContext *context, NDIS_802_11_WEP_STATUS *wepStatus)
{
    return getChecked(context, kVeltoMethodGetWEPStatus, wepStatus);
}

status_t SetWEPStatus(VeltoDeviceContext *context, NDIS_802_11_WEP_STATUS wepStatus)
{
    if (!context)
        return Status_InvalidContext;
    return _setSingleScalarEnum(context, kVeltoMethodSetWEPStatus, wepStatus);
}

status_t GetMacAddress(VeltoDeviceContext *context, uint8_t *pucMacAddress)
{
    if (!context)
        return Status_InvalidContext;
    if (!pucMacAddress)
        return Status_InvalidParameter;
    /* An address is six bytes: any other size is a malformed reply, and the
     * caller's buffer is left as it was. */
    uint8_t mac[6];
    IOByteCount size = sizeof mac;
    status_t status = IOConnectMethodScalarIStructureO(context->dataPort, kVeltoMethodGetMacAddress, 0, &size, mac);
    /* A 6-byte reply is copied; a 4- or 8-byte reply becomes kIOReturnIPCError. */
    if (status == Status_Success && size != sizeof mac)
        status = kIOReturnIPCError;
    if (status == Status_Success)
        memcpy(pucMacAddress, mac, sizeof mac);
    return status;
}

status_t GetRSSI(VeltoDeviceContext *context, int32_t *plRssi)
{
    return getChecked(context, kVeltoMethodGetRSSI, plRssi);
}

status_t GetMdcControlMode(VeltoDeviceContext *context, int16_t *pusMode)
{
    uint32_t wide;
    /* A null pusMode passes null down, so getGeneric reports 2, but only after its connection
       test. */
    status_t status = getGeneric(context, kVeltoMethodGetMdcControlMode, pusMode ? &wide : NULL);
    /* Only the low 16 bits are kept: a reply of 0x0001FFFF becomes 0xFFFF, read as -1. */
    if (status == Status_Success)
        *pusMode = (int16_t)(uint16_t)wide;
    return status;
}

status_t SetMdcControlMode(VeltoDeviceContext *context, int16_t usMode)
{
    /* No context test of its own: a null context reaches the connection test and yields 1. */
    return _setSingleScalarEnum(context, kVeltoMethodSetMdcControlMode, usMode);
}

status_t GetPrimaryFirmwareVersion(VeltoDeviceContext *context, uint32_t *pulVersion)
{
    return getGeneric(context, kVeltoMethodGetPrimaryFirmwareVersion, pulVersion);
}

status_t GetSecondaryFirmwareVersion(VeltoDeviceContext *context, uint32_t *pulVersion)
{
    return getGeneric(context, kVeltoMethodGetSecondaryFirmwareVersion, pulVersion);
}

status_t GetDecryptionStatus(VeltoDeviceContext *context, uint32_t *pulStatus)
{
    return getGeneric(context, kVeltoMethodGetDecryptionStatus, pulStatus);
}

status_t GetAdapterState(VeltoDeviceContext *context, uint32_t *state)
{
    /* Uses getChecked, so unlike the four getGeneric properties a null context here gives 3. */
    return getChecked(context, kVeltoMethodGetAdapterState, state);
}

status_t GetAdapterID(VeltoDeviceContext *context, uint8_t *adapterID, size_t *adapterIDLength)
{
    if (!context)
        return Status_InvalidContext;
    /* A capacity below 28, the text and its zero, is refused before anything is written. */
    if (!adapterID || !adapterIDLength || *adapterIDLength < sizeof kAdapterID)
        return Status_InvalidParameter;
    memcpy(adapterID, kAdapterID, sizeof kAdapterID);
    *adapterIDLength = sizeof kAdapterID - 1;
    return Status_Success;
}

status_t GetDriverVersionStr(VeltoDeviceContext *context, uint8_t *pstrVersion, size_t *pszVersionLen)
{
    (void)context;
    /* The context is never read, so a null context succeeds here. */
    if (!pstrVersion || !pszVersionLen)
        return Status_InvalidParameter;
    memcpy(pstrVersion, kDriverVersion, sizeof kDriverVersion);
    *pszVersionLen = sizeof kDriverVersion - 1;
    return Status_Success;
}

/* ---- Scans ---- */

status_t StartScan(VeltoDeviceContext *context)
{
    if (!context)
        return Status_InvalidContext;
    status_t status = IOConnectMethodScalarIScalarO(context->dataPort, kVeltoMethodStartScan, 0, 0);
    /* The flags change only after the driver accepted the start, so a failed start keeps a
       previously fetched list current. */
    if (status != Status_Success)
        return status;
    /* The old list stays allocated but is no longer current; the next item question fetches and
       replaces it. */
    context->scanResultsFetched = false;
    context->scanStarted = true;
    return Status_Success;
}

/* Fetches the list of the pending scan. The held list is made consistent
 * with the bytes actually received: a count claiming more items than
 * arrived is cut to the whole items present, and a reply shorter than the
 * count field reads as an empty list. */
static status_t GetScanResults(VeltoDeviceContext *context)
{
    if (!context)
        return Status_InvalidContext;
    /* The old list is dropped before asking, so a failure below leaves no list: item questions
       answer Status_NoScanResults while scanStarted stays set, and each new question tries the
       fetch again. */
    if (context->bssidList) {
        free(context->bssidList);
        context->bssidList = NULL;
    }
    uint32_t size = 0;
    /* The byte size is asked first; it sets both the allocation and the capacity offered for the
       list itself. */
    status_t status = IOConnectMethodScalarIScalarO(context->dataPort, kVeltoMethodGetScanListSize, 0, 1, &size);
    if (status != Status_Success)
        return status;
    /* A crowded place: the networks that fit are better than none. */
    if (size > kVeltoMaxScanListBytes)
        size = kVeltoMaxScanListBytes;
    /* At least four bytes are allocated so the count can always be written; calloc zeroes them, so
       a reply with no bytes reads as 0 items. */
    NDIS_802_11_BSSID_LIST *list = calloc(1, size < sizeof(uint32_t) ? sizeof(uint32_t) : size);
    if (!list)
        return Status_Success;
    IOByteCount received = size;
    status = IOConnectMethodScalarIStructureO(context->dataPort, kVeltoMethodGetScanList, 0, &received, list);
    if (status != Status_Success) {
        free(list);
        return status;
    }
    if (received < sizeof(uint32_t)) {
        list->NumberOfItems = 0;
    } else {
        /* Example: 4 + 2 × 104 + 50 = 262 bytes received gives whole = 2; a count of 5 is cut to
           2, and the partial third item is never read. */
        uint32_t whole = (uint32_t)((received - sizeof(uint32_t)) / sizeof(NDIS_WLAN_BSSID));
        if (list->NumberOfItems > whole)
            list->NumberOfItems = whole;
    }
    context->bssidList = list;
    /* The list becomes current and scanStarted is cleared, so later questions read it without
       asking the driver again until the next StartScan. */
    context->scanStarted = false;
    context->scanResultsFetched = true;
    return Status_Success;
}

status_t GetScanItemCount(VeltoDeviceContext *context, uint32_t *itemCount)
{
    if (!context)
        return Status_InvalidContext;
    if (!itemCount)
        return Status_InvalidParameter;
    /* The fetch's own status is ignored: a failed fetch shows only as a missing list just below. */
    if (context->scanStarted)
        GetScanResults(context);
    if (!context->bssidList)
        return Status_NoScanResults;
    *itemCount = context->bssidList->NumberOfItems;
    return Status_Success;
}

static status_t GetScanItemProperty(VeltoDeviceContext *context, uint32_t itemIndex, ScanProperty property,
                                    void *propertyValue, size_t *propertyValueSize)
{
    if (!context)
        return Status_InvalidContext;
    if (context->scanStarted)
        GetScanResults(context);
    if (!context->bssidList)
        return Status_NoScanResults;
    /* The index is checked against the clamped count, so Bssid[itemIndex] lies within the bytes
       received. */
    if (itemIndex >= context->bssidList->NumberOfItems)
        return Status_InvalidItemIndex;
    if ((unsigned)property > ScanProperty_BSSID)
        return Status_Success;
    /* Word properties need only the value pointer; the three byte properties also need the size
       pointer, which they set to the bytes written. */
    if (!propertyValue || (property >= ScanProperty_SupportedRates && !propertyValueSize))
        return Status_InvalidParameter;

    const NDIS_WLAN_BSSID *item = &context->bssidList->Bssid[itemIndex];
    uint32_t word;
    switch (property) {
    case ScanProperty_RSSI:
        /* The signed RSSI is copied as its bit pattern and the final copy hands over the same four
           bytes, so -70 arrives as -70. */
        memcpy(&word, &item->Rssi, sizeof word);
        break;
    case ScanProperty_Privacy:
        word = item->Privacy;
        break;
    case ScanProperty_NetworkMode:
        word = item->InfrastructureMode;
        break;
    case ScanProperty_Frequency:
        word = item->Configuration.DSConfig;
        break;
    case ScanProperty_BeaconPeriod:
        word = item->Configuration.BeaconPeriod;
        break;
    case ScanProperty_AtimWindow:
        word = item->Configuration.ATIMWindow;
        break;
    case ScanProperty_SupportedRates:
        /* Eight rate bytes are always written, so the caller's buffer must hold eight;
           *propertyValueSize is not read as a capacity. */
        memcpy(propertyValue, item->SupportedRates, sizeof item->SupportedRates);
        *propertyValueSize = sizeof item->SupportedRates;
        return Status_Success;
    case ScanProperty_SSID: {
        /* The name field holds 32 bytes whatever the length claims. */
        uint32_t length = item->Ssid.SsidLength;
        /* Example: a claimed length of 40 copies 32 bytes and reports 32; the caller's buffer must
           hold 32. */
        if (length > sizeof item->Ssid.Ssid)
            length = sizeof item->Ssid.Ssid;
        memcpy(propertyValue, item->Ssid.Ssid, length);
        *propertyValueSize = length;
        return Status_Success;
    }
    case ScanProperty_BSSID:
        /* Six address bytes are always written; the incoming *bssidLength is not read as a
           capacity. */
        memcpy(propertyValue, item->MacAddress, sizeof item->MacAddress);
        *propertyValueSize = sizeof item->MacAddress;
        return Status_Success;
    }
    /* Reached only by the six 32-bit properties, each writing four bytes. */
    memcpy(propertyValue, &word, sizeof word);
    return Status_Success;
}

/* A 32-bit item property whose out-parameter is checked before any fetch. */
static status_t getCheckedItemWord(VeltoDeviceContext *context, uint32_t itemIndex, ScanProperty property,
                                   uint32_t *out)
{
    if (!context)
        return Status_InvalidContext;
    /* Testing out here means a null pointer is reported before a pending scan is fetched, unlike
       GetScanItemRSSI and GetScanItemPrivacy, which reach GetScanItemProperty directly. */
    if (!out)
        return Status_InvalidParameter;
    /* No size pointer: word properties do not report a length. */
    return GetScanItemProperty(context, itemIndex, property, out, NULL);
}

status_t GetScanItemSSID(VeltoDeviceContext *context, uint32_t itemIndex, uint8_t *ssid, size_t *ssidLength)
{
    return GetScanItemProperty(context, itemIndex, ScanProperty_SSID, ssid, ssidLength);
}

status_t GetScanItemBSSID(VeltoDeviceContext *context, uint32_t itemIndex, uint8_t *bssid, size_t *bssidLength)
{
    return GetScanItemProperty(context, itemIndex, ScanProperty_BSSID, bssid, bssidLength);
}

status_t GetScanItemRSSI(VeltoDeviceContext *context, uint32_t itemIndex, int32_t *rssi)
{
    /* A null rssi is detected only after a pending scan is fetched and the index checked, so a
       call with a bad pointer can still consume the pending scan. */
    return GetScanItemProperty(context, itemIndex, ScanProperty_RSSI, rssi, NULL);
}

status_t GetScanItemPrivacy(VeltoDeviceContext *context, uint32_t itemIndex, uint32_t *itemPrivacy)
{
    return GetScanItemProperty(context, itemIndex, ScanProperty_Privacy, itemPrivacy, NULL);
}

status_t GetScanItemNetworkMode(VeltoDeviceContext *context, uint32_t itemIndex, uint32_t *networkMode)
{
    return getCheckedItemWord(context, itemIndex, ScanProperty_NetworkMode, networkMode);
}

status_t GetScanItemFrequency(VeltoDeviceContext *context, uint32_t itemIndex, uint32_t *frequency)
{
    return getCheckedItemWord(context, itemIndex, ScanProperty_Frequency, frequency);
}

status_t GetScanItemBeaconPeriod(VeltoDeviceContext *context, uint32_t itemIndex, uint32_t *beaconPeriod)
{
    return getCheckedItemWord(context, itemIndex, ScanProperty_BeaconPeriod, beaconPeriod);
}

status_t GetScanItemAtimWindow(VeltoDeviceContext *context, uint32_t itemIndex, uint32_t *atimWindow)
{
    return getCheckedItemWord(context, itemIndex, ScanProperty_AtimWindow, atimWindow);
}

status_t GetScanItemSupportedRates(VeltoDeviceContext *context, uint32_t itemIndex, uint8_t *supportedRates,
                                   size_t *numSupportedRates)
{
    if (!context)
        return Status_InvalidContext;
    if (!supportedRates || !numSupportedRates)
        return Status_InvalidParameter;
    /* Both pointers are checked before any fetch, as in getCheckedItemWord. */
    return GetScanItemProperty(context, itemIndex, ScanProperty_SupportedRates, supportedRates, numSupportedRates);
}
