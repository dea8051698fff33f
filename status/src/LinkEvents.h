#pragma once

#include "velto/NicSnapshot.h"

#include <QString>

#include <optional>

/// The changes of the adaptor's link worth telling the user about, found in
/// the polls' snapshots: a network joined, the link lost, traffic that
/// cannot be decrypted (on a joined network: most likely a wrong WEP key),
/// the card removed. Each is reported once, when the state begins; none
/// while it lasts. Before the first snapshot the card counts as joined to
/// nothing, so a start that joins a network reports it.
class LinkEvents {
public:
    struct Event {
        enum Kind { Joined, LinkLost, CannotDecrypt, CardRemoved };
        Kind kind;
        /// The network joined, lost or not decrypted; "" for a removed card.
        QString network;

        bool operator==(const Event &other) const = default;
    };

    /// A poll's snapshot of a present card; the event it begins, if any.
    std::optional<Event> update(const NicSnapshot &snapshot);
    /// The card is gone; reported once.
    std::optional<Event> cardRemoved();

private:
    enum class State { Down, Working, Undecryptable, Gone };

    State m_state = State::Down;
    QString m_network;
};
