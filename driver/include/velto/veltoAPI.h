/*
 * Velto driver access: plain functions over the adaptor driver's numbered
 * user-client methods.
 *
 * Every function except VeltoAdapterIsAvailable returns a status_t:
 *   0 Status_Success           the call succeeded
 *   1 Status_NoConnection      no connection could be opened, or a scalar call
 *                              was given no context or one without connection
 *   2 Status_InvalidParameter  a required pointer is null (checked before any
 *                              driver call)
 *   3 Status_InvalidContext    the context pointer is null
 *   4 Status_NoScanResults     no scan list is held
 *   5 Status_InvalidItemIndex  a scan item index is not below the item count
 *   other                      the transport's or the driver's own code,
 *                              unchanged (see velto/iokit.h; for example
 *                              kIOReturnTimeout when the driver did not
 *                              answer within its bounded wait, or
 *                              kIOReturnIPCError when a structure the method
 *                              fixes, such as the 6-byte MAC address, arrives
 *                              in another size)
 * Out-parameters are written only when the result is 0. No function retries.
 *
 * A context is the caller's storage. Before its first VeltoAPIInitialize it
 * must be all zero; after VeltoAPIUninitialize it is all zero again. One
 * thread at a time may use a context.
 */
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include <velto/iokit.h>
#include <velto/veltoMethods.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t status_t;

enum {
    Status_Success = 0,
    Status_NoConnection = 1,
    Status_InvalidParameter = 2,
    Status_InvalidContext = 3,
    Status_NoScanResults = 4,
    Status_InvalidItemIndex = 5
};

typedef enum {
    Ndis802_11IBSS = 0,
    Ndis802_11Infrastructure = 1,
    Ndis802_11AutoUnknown = 2
} NDIS_802_11_NETWORK_INFRASTRUCTURE;

typedef enum {
    Ndis802_11PowerModeCAM = 0,
    Ndis802_11PowerModeMAX_PSP = 1,
    Ndis802_11PowerModeFast_PSP = 2
} NDIS_802_11_POWER_MODE;

typedef enum {
    Ndis802_11AuthModeOpen = 0,
    Ndis802_11AuthModeShared = 1,
    Ndis802_11AuthModeAutoSwitch = 2
} NDIS_802_11_AUTHENTICATION_MODE;

typedef enum {
    Ndis802_11WEPEnabled = 0,
    Ndis802_11WEPDisabled = 1,
    Ndis802_11WEPKeyAbsent = 2,
    Ndis802_11WEPNotSupported = 3
} NDIS_802_11_WEP_STATUS;

typedef uint8_t NDIS_802_11_MAC_ADDRESS[6];
typedef uint8_t NDIS_802_11_RATES[8];

typedef struct {
    uint32_t SsidLength;
    uint8_t Ssid[32];
} NDIS_802_11_SSID;

typedef struct {
    uint32_t Length;
    uint32_t HopPattern;
    uint32_t HopSet;
    uint32_t DwellTime;
} NDIS_802_11_CONFIGURATION_FH;

typedef struct {
    uint32_t Length;
    uint32_t BeaconPeriod;
    uint32_t ATIMWindow;
    uint32_t DSConfig; /* channel frequency in kHz */
    NDIS_802_11_CONFIGURATION_FH FHConfig;
} NDIS_802_11_CONFIGURATION;

/* One scan item: 104 bytes, read at a fixed step whatever Length says. */
typedef struct {
    uint32_t Length;
    NDIS_802_11_MAC_ADDRESS MacAddress;
    uint8_t Reserved[2];
    NDIS_802_11_SSID Ssid;
    uint32_t Privacy; /* 0 open, non-zero WEP */
    int32_t Rssi; /* dB */
    uint32_t NetworkTypeInUse;
    NDIS_802_11_CONFIGURATION Configuration;
    uint32_t InfrastructureMode; /* NDIS_802_11_NETWORK_INFRASTRUCTURE */
    NDIS_802_11_RATES SupportedRates;
} NDIS_WLAN_BSSID;

/* The scan list: a count, then the items. */
typedef struct {
    uint32_t NumberOfItems;
    NDIS_WLAN_BSSID Bssid[1];
} NDIS_802_11_BSSID_LIST;

/* Largest scan list fetched from the driver: what one transfer carries (630
 * items). A longer list is fetched up to this size and keeps the whole items
 * that fit. */
#define kVeltoMaxScanListBytes 65536
/* Capacity, in entries, that GetAllowedChannelList lends the driver; the
 * caller's channelList must hold at least this many. */
#define kVeltoMaxAllowedChannels 52

/* One client's connection to the driver. */
typedef struct {
    uint32_t tag; /* 0x0F0A0C0E once initialised */
    char apiVersion[8]; /* "0.0.2" */
    io_connect_t dataPort; /* the connection; 0 when there is none */
    io_service_t serviceObject; /* the service opened; released at once */
    NDIS_802_11_BSSID_LIST *bssidList; /* last fetched scan list, or null */
    bool scanStarted; /* a scan was started, its list not fetched */
    bool scanResultsFetched; /* bssidList holds the last scan's list */
} VeltoDeviceContext;

/* Connection set-up: 0, or 1 on any failure (no adaptor, driver gone).
 * A context that still holds a connection or a list releases them first. */
status_t VeltoAPIInitialize(VeltoDeviceContext *context);
/* Closes the connection, releases the scan list, zeroes the record; 0. */
status_t VeltoAPIUninitialize(VeltoDeviceContext *context);
/* Methods 0 and 1 (open and close the adaptor). Close always returns 0. */
status_t VeltoAdapterOpen(VeltoDeviceContext *context);
status_t VeltoAdapterClose(VeltoDeviceContext *context);
/* Presence probe: an adaptor is published and its state is neither 0 nor 8.
 * Opens and closes a connection of its own on every call. */
bool VeltoAdapterIsAvailable(void);

status_t GetDefaultKeyID(VeltoDeviceContext *context, uint32_t *keyID);
status_t SetDefaultKeyID(VeltoDeviceContext *context, uint32_t keyID);
status_t GetDSChannel(VeltoDeviceContext *context, uint32_t *channel);
status_t SetDSChannel(VeltoDeviceContext *context, uint32_t channel);
status_t GetPSMode(VeltoDeviceContext *context, NDIS_802_11_POWER_MODE *mode);
status_t SetPSMode(VeltoDeviceContext *context, NDIS_802_11_POWER_MODE mode);
/* *ssidLength: the buffer's capacity on entry, the name's length on return;
 * the name is not zero-terminated. */
status_t GetSSID(VeltoDeviceContext *context, uint8_t *ssid, size_t *ssidLength);
status_t SetSSID(VeltoDeviceContext *context, const uint8_t *ssid, size_t ssidLength);
status_t GetStationName(VeltoDeviceContext *context, uint8_t *stationName, size_t *stationNameLength);
status_t SetStationName(VeltoDeviceContext *context, const uint8_t *stationName, size_t stationNameLength);
/* Whole megabits per second, 5 standing for 5.5. */
status_t GetTxRate(VeltoDeviceContext *context, uint32_t *rate);
status_t SetTxRate(VeltoDeviceContext *context, uint32_t rate);
status_t GetFragThresh(VeltoDeviceContext *context, int32_t *threshold);
status_t SetFragThresh(VeltoDeviceContext *context, int32_t threshold);
status_t GetAuthentAlg(VeltoDeviceContext *context, NDIS_802_11_AUTHENTICATION_MODE *algorithm);
status_t SetAuthentAlg(VeltoDeviceContext *context, NDIS_802_11_AUTHENTICATION_MODE algorithm);
status_t SetWEPKey(VeltoDeviceContext *context, uint32_t keyIndex, const uint8_t *key, size_t keySize);
status_t GetLinkSignalStrength(VeltoDeviceContext *context, uint32_t *signalStrength);
/* 0 connected, anything else not connected. */
status_t GetLinkState(VeltoDeviceContext *context, uint32_t *state);
/* channelList must hold kVeltoMaxAllowedChannels entries. */
status_t GetAllowedChannelList(VeltoDeviceContext *context, uint32_t *channelList, size_t *numberOfChannels);
status_t GetRadioState(VeltoDeviceContext *context, uint32_t *state);
status_t SetRadioState(VeltoDeviceContext *context, uint32_t state);
status_t GetLinkQuality(VeltoDeviceContext *context, uint32_t *linkQuality);
status_t GetCardState(VeltoDeviceContext *context, uint32_t *state);
status_t GetNetworkType(VeltoDeviceContext *context, NDIS_802_11_NETWORK_INFRASTRUCTURE *type);
status_t SetNetworkType(VeltoDeviceContext *context, NDIS_802_11_NETWORK_INFRASTRUCTURE type);
/* 0 (Ndis802_11WEPEnabled) when WEP is on. */
status_t GetWEPStatus(VeltoDeviceContext *context, NDIS_802_11_WEP_STATUS *wepStatus);
status_t SetWEPStatus(VeltoDeviceContext *context, NDIS_802_11_WEP_STATUS wepStatus);
/* pucMacAddress must hold 6 bytes; context and pointer must be valid. */
status_t GetMacAddress(VeltoDeviceContext *context, uint8_t *pucMacAddress);
status_t GetRSSI(VeltoDeviceContext *context, int32_t *plRssi);
/* The four below return 1 for a null context or one without connection. */
status_t GetMdcControlMode(VeltoDeviceContext *context, int16_t *pusMode);
status_t SetMdcControlMode(VeltoDeviceContext *context, int16_t usMode);
status_t GetPrimaryFirmwareVersion(VeltoDeviceContext *context, uint32_t *pulVersion);
status_t GetSecondaryFirmwareVersion(VeltoDeviceContext *context, uint32_t *pulVersion);
status_t GetDecryptionStatus(VeltoDeviceContext *context, uint32_t *pulStatus);
status_t GetAdapterState(VeltoDeviceContext *context, uint32_t *state);
/* Answers "Fake Velto Card Description" (27 characters and a terminating
 * zero) without the driver. *adapterIDLength is the buffer's capacity on
 * entry: below 28 the call returns Status_InvalidParameter and writes
 * nothing. On success *adapterIDLength is 27. */
status_t GetAdapterID(VeltoDeviceContext *context, uint8_t *adapterID, size_t *adapterIDLength);
/* Answers "1.0.1d4" and a terminating zero (8 bytes; pstrVersion must hold
 * them) and length 7, without the driver; the context is not used. */
status_t GetDriverVersionStr(VeltoDeviceContext *context, uint8_t *pstrVersion, size_t *pszVersionLen);

/* Scans. StartScan makes the context's scan pending; the first question
 * about items fetches the list (and again at each question while fetching
 * fails). Items beyond the bytes the driver returned are treated as absent
 * and a name length above 32 is cut to 32. */
status_t StartScan(VeltoDeviceContext *context);
status_t GetScanItemCount(VeltoDeviceContext *context, uint32_t *itemCount);
/* ssid must hold 32 bytes; *ssidLength receives the name's length. */
status_t GetScanItemSSID(VeltoDeviceContext *context, uint32_t itemIndex, uint8_t *ssid, size_t *ssidLength);
status_t GetScanItemBSSID(VeltoDeviceContext *context, uint32_t itemIndex, uint8_t *bssid, size_t *bssidLength);
status_t GetScanItemRSSI(VeltoDeviceContext *context, uint32_t itemIndex, int32_t *rssi);
status_t GetScanItemPrivacy(VeltoDeviceContext *context, uint32_t itemIndex, uint32_t *itemPrivacy);
status_t GetScanItemNetworkMode(VeltoDeviceContext *context, uint32_t itemIndex, uint32_t *networkMode);
status_t GetScanItemFrequency(VeltoDeviceContext *context, uint32_t itemIndex, uint32_t *frequency);
status_t GetScanItemBeaconPeriod(VeltoDeviceContext *context, uint32_t itemIndex, uint32_t *beaconPeriod);
status_t GetScanItemAtimWindow(VeltoDeviceContext *context, uint32_t itemIndex, uint32_t *atimWindow);
status_t GetScanItemSupportedRates(VeltoDeviceContext *context, uint32_t itemIndex, uint8_t *supportedRates,
                                   size_t *numSupportedRates);

#ifdef __cplusplus
}
#endif
