/*
 * Builds a NicSnapshot by copying every cached value a VeltoNIC reports. It does no driver reads,
 * so the snapshot holds whatever the controller last refreshed, and later changes to the
 * controller do not reach it.
 */
#include "velto/NicSnapshot.h"

NicSnapshot NicSnapshot::of(const VeltoNIC &nic)
{
    NicSnapshot s;
    s.driverIsInitialized = nic.driverIsInitialized();
    s.connectionIsOpen = nic.connectionIsOpen();
    s.driverVersion = nic.driverVersion();
    s.cardType = nic.cardType();
    s.cardRadioState = nic.cardRadioState();
    s.cardFreqBand = nic.cardFreqBand();
    s.cardPowerSaveMode = nic.cardPowerSaveMode();
    s.cardAuthenticationMode = nic.cardAuthenticationMode();
    s.cardMdcMode = nic.cardMdcMode();
    s.cardMacAddress = nic.cardMacAddress();
    s.cardDescription = nic.cardDescription();
    s.cardPrimaryFirmware = nic.cardPrimaryFirmware();
    s.cardSecondaryFirmware = nic.cardSecondaryFirmware();
    s.cardDecryptionGood = nic.cardDecryptionGood();
    // The network record is deep-copied and each scan entry is copied one by one, so the snapshot
    // shares no record or entry with the controller.
    s.netProps = nic.netProps()->deepCopy();
    const auto list = nic.scanList();
    s.scanList.reserve(list->size());
    for (const auto &entry : *list)
        s.scanList.push_back(entry->copy());
    return s;
}

NicSnapshot NicSnapshot::initial()
{
    // A default-constructed controller that never attached, so the snapshot holds only its initial
    // values.
    const VeltoNIC fresh;
    return of(fresh);
}
