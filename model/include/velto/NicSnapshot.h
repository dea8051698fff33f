#pragma once

#include "velto/NetProperties.h"
#include "velto/ScanInfo.h"
#include "velto/VeltoNIC.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

/// What a front end shows of the adaptor controller, taken on the thread that
/// owns the controller (see DriverSession): copies the front end may keep and
/// read while the controller goes on. The fields are the controller's
/// getters of the same names.
struct NicSnapshot {
    bool driverIsInitialized = false;
    bool connectionIsOpen = false;
    QString driverVersion;
    CardType cardType = CardTypeBandB;
    RadioState cardRadioState = RadioStateOff;
    FreqBand cardFreqBand = FreqBandB;
    PowerSaveMode cardPowerSaveMode = PowerSaveCAM;
    AuthenticationMode cardAuthenticationMode = AuthenticationModeOpen;
    MdcMode cardMdcMode = MdcNone;
    QString cardMacAddress;
    QString cardDescription;
    uint32_t cardPrimaryFirmware = 0;
    uint32_t cardSecondaryFirmware = 0;
    bool cardDecryptionGood = false;
    /// A copy of the controller's current-network record, keys included.
    std::shared_ptr<const NetProperties> netProps;
    /// Copies of the entries of the controller's scan list, in its order.
    std::vector<std::shared_ptr<const ScanInfo>> scanList;

    /// The controller's state now. Call on the controller's thread.
    static NicSnapshot of(const VeltoNIC &nic);
    /// What a controller that never reached the driver shows.
    static NicSnapshot initial();

    QString cardPrimaryFirmwareStr() const { return VeltoNIC::firmwareStr(cardPrimaryFirmware); }
    QString cardSecondaryFirmwareStr() const { return VeltoNIC::firmwareStr(cardSecondaryFirmware); }
    QString cardFreqBandStr() const { return VeltoNIC::freqBandStr(cardFreqBand); }
};
