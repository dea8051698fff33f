/*
 * The adaptor driver's user-client protocol: the service class it publishes
 * in the registry and the numbers of its methods. The one definition that
 * the driver access functions, the simulated driver and the tests share.
 * Plain C, so that C and C++ callers include the same text.
 */
#pragma once

/* The driver's service class, matched in the registry. */
#define kVeltoServiceClass "com_corvane_velto2USB"

/* The user-client methods by number. Numbers 2, 7 and 8 are not used; the
 * driver answers them, and any number from kVeltoMethodCount on, with
 * kIOReturnUnsupported. */
typedef enum VeltoMethod {
    kVeltoMethodOpen = 0,
    kVeltoMethodClose = 1,
    kVeltoMethodGetDefaultKeyID = 3,
    kVeltoMethodSetDefaultKeyID = 4,
    kVeltoMethodGetDSChannel = 5,
    kVeltoMethodSetDSChannel = 6,
    kVeltoMethodGetPSMode = 9,
    kVeltoMethodSetPSMode = 10,
    kVeltoMethodGetSSID = 11,
    kVeltoMethodSetSSID = 12,
    kVeltoMethodGetStationName = 13,
    kVeltoMethodSetStationName = 14,
    kVeltoMethodGetTxRate = 15,
    kVeltoMethodSetTxRate = 16,
    kVeltoMethodGetFragThresh = 17,
    kVeltoMethodSetFragThresh = 18,
    kVeltoMethodGetAuthentAlg = 19,
    kVeltoMethodSetAuthentAlg = 20,
    kVeltoMethodStartScan = 21,
    kVeltoMethodGetScanList = 22,
    kVeltoMethodSetWEPKey = 23,
    kVeltoMethodGetLinkSignalStrength = 24,
    kVeltoMethodGetLinkState = 25,
    kVeltoMethodGetAllowedChannelList = 26,
    kVeltoMethodGetRadioState = 27,
    kVeltoMethodSetRadioState = 28,
    kVeltoMethodGetLinkQuality = 29,
    kVeltoMethodGetCardState = 30,
    kVeltoMethodGetNetworkType = 31,
    kVeltoMethodSetNetworkType = 32,
    kVeltoMethodGetScanListSize = 33,
    kVeltoMethodGetWEPStatus = 34,
    kVeltoMethodSetWEPStatus = 35,
    kVeltoMethodGetMacAddress = 36,
    kVeltoMethodGetRSSI = 37,
    kVeltoMethodGetMdcControlMode = 38,
    kVeltoMethodSetMdcControlMode = 39,
    kVeltoMethodGetPrimaryFirmwareVersion = 40,
    kVeltoMethodGetSecondaryFirmwareVersion = 41,
    kVeltoMethodGetDecryptionStatus = 42,
    kVeltoMethodGetAdapterState = 43, /* the presence probe */
    kVeltoMethodCount = 44 /* one past the highest method number */
} VeltoMethod;
