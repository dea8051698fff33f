// The pane's driver work: every sequence of driver calls the pane makes, as
// a function of the adaptor controller (joining a network is NetworkJoin's,
// shared with the tray item). They run on the driver thread
// (DriverSession), one at a time, and return values for the panels to show;
// none touches a widget. Each makes the calls the pane has always made for
// that action, in the same order.
#pragma once

#include "velto/NetProperties.h"
#include "velto/NicSnapshot.h"
#include "velto/VeltoNIC.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace pane::jobs {

/// The card's information and settings read anew (what the settings panel
/// shows, and the adaptor information with it).
NicSnapshot readCard(VeltoNIC &nic);

/// What a status refresh did, in order, for the panels to show.
struct StatusStep {
    enum Kind {
        /// The card is shown as not attached.
        Unattached,
        /// Attached; `snapshot` holds the card's information and settings
        /// just read.
        Attached,
        /// `snapshot` holds the current status just read.
        StatusRead,
        /// The list of networks in range was emptied and a scan started;
        /// `scanStarted`: the driver took it.
        ScanStarted,
    };
    Kind kind = Unattached;
    NicSnapshot snapshot;
    bool scanStarted = false;
};

struct StatusResult {
    /// Whether the pane counts the driver as attached afterwards.
    bool attached = false;
    std::vector<StatusStep> steps;
};

/// The status tick of a pane that counts the driver as `attached`: the
/// card's presence; an attach when not attached (or the connection was
/// lost), at most one; then the current network and the card's settings.
/// An attach reads the card's allowed channels and the card, refreshes the
/// status once more and starts a scan, as the pane shows a newly attached
/// card.
StatusResult refreshStatus(VeltoNIC &nic, bool attached);
/// The pane's selection: the same attach as a tick's, then the networks in
/// range scanned anew, whatever the attach found.
StatusResult select(VeltoNIC &nic);

/// Starts a host scan, the list of networks in range emptied first when
/// `clearList`. True when the driver took it.
bool startScan(VeltoNIC &nic, bool clearList);

struct ScanRead {
    bool present = false;
    /// With the merged scan list when the card was present.
    NicSnapshot snapshot;
};
/// A scan's results, read when the card is still present.
ScanRead readScan(VeltoNIC &nic);

/// The adaptor settings Apply sends; one left empty is not sent.
struct SettingsChange {
    std::optional<FreqBand> band;
    std::optional<RadioState> radio;
    std::optional<PowerSaveMode> powerSave;
    std::optional<AuthenticationMode> authentication;
    std::optional<MdcMode> mdc;
};

/// Which settings the driver refused (the band is the controller's own and
/// never refused), and the card as read afterwards.
struct ApplyResult {
    bool radioRefused = false;
    bool powerSaveRefused = false;
    bool authenticationRefused = false;
    bool mdcRefused = false;
    NicSnapshot card;

    bool anyRefused() const { return radioRefused || powerSaveRefused || authenticationRefused || mdcRefused; }
};
/// Sends the change in a fixed order (band, radio, power saving,
/// authentication, domains), then reads the card anew.
ApplyResult apply(VeltoNIC &nic, const SettingsChange &change);

}  // namespace pane::jobs
