#pragma once

#include "velto/NetProperties.h"
#include "velto/NicSnapshot.h"
#include "velto/PreferredNetworks.h"
#include "velto/ScanInfo.h"
#include "velto/VeltoNIC.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

/// Joining a network, the one way every front end does it.
///
/// join() makes the driver calls of VeltoNIC::connectTo() and keeps each
/// step's result. A network in range is joined through its preferred record
/// (with its stored key) when there is one, else as a new preferred record;
/// a WEP network whose key is not known needs the network properties sheet
/// first. choose() makes that decision from the preferred list; the front
/// end then runs join() as a job on the controller's thread (DriverSession)
/// and puts the record at the top of its list. joinInRange() is all of it as
/// one such job, for a front end that keeps no list of its own: the list is
/// read from the preferred networks file and stored back to it.
class NetworkJoin final {
public:
    NetworkJoin() = delete;

    /// Each step's driver result; a step the record does not need counts as
    /// done.
    struct Steps {
        bool typeSet = true;
        bool keySet = true;
        bool defaultKeySet = true;
        bool privacySet = true;
        bool channelSet = true;
        bool nameSet = true;
        /// The channel sent (ad hoc networks only).
        std::optional<int32_t> channel;
        /// The controller right after the join.
        NicSnapshot snapshot;

        bool channelRefused() const { return channel && !channelSet; }
        /// A step other than the channel failed.
        bool joinFailed() const { return !(typeSet && keySet && defaultKeySet && privacySet && nameSet); }
    };
    /// The steps of VeltoNIC::connectTo(), in its order. The controller keeps
    /// the key it is given: pass a record of the job's own.
    static Steps join(VeltoNIC &nic, const NetProperties &record);

    /// How a network in range is joined.
    enum class Way {
        /// Its preferred record, as stored; it moves to the top.
        Preferred,
        /// An open network not in the list: a new record made from the scan
        /// entry, added at the top.
        NewPreferred,
        /// Its preferred record has no WEP while the network uses it: the
        /// user completes the key on the sheet first.
        KeyForPreferred,
        /// A WEP network not in the list: a new record, completed on the
        /// sheet first.
        KeyForNew,
    };
    struct Choice {
        Way way = Way::NewPreferred;
        /// Position of the preferred record (Preferred, KeyForPreferred),
        /// else -1.
        int index = -1;
        /// The list's own record (Preferred, KeyForPreferred) or a new one
        /// with the entry's name, type, channel and privacy.
        std::shared_ptr<NetProperties> record;

        bool needsKey() const { return way == Way::KeyForPreferred || way == Way::KeyForNew; }
    };
    /// The first record named like the entry decides; the list is not
    /// changed. `allowedChannels` go into a new record (shared).
    static Choice choose(const PreferredNetworks::List &list, const ScanInfo &entry,
                         std::shared_ptr<NetProperties::ChannelList> allowedChannels);
    /// The list as a join of `choice` leaves it: the record at the top.
    static void putOnTop(PreferredNetworks::List &list, const Choice &choice);

    /// What joinInRange() did.
    struct InRange {
        Way way = Way::NewPreferred;
        QString name;
        /// The join's steps, unless a key was missing (then nothing was
        /// sent to the driver and the file is untouched).
        std::optional<Steps> steps;
        /// The list with the record on top was written to the file.
        bool stored = false;
    };
    /// On the controller's thread: the list read from `path`, the choice,
    /// then (unless a key is missing) the join and the record stored on top
    /// of the list as the file holds it then (PreferredNetworks::edit(), so
    /// that another program's change made meanwhile is kept; `stored` is
    /// false when the file refused it). The allowed channels of a new record
    /// are the controller's current ones.
    static InRange joinInRange(VeltoNIC &nic, const ScanInfo &entry, const QString &path);
    static InRange joinInRange(VeltoNIC &nic, const ScanInfo &entry);
};
