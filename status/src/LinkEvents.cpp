/*
 * Maps each snapshot to one of three states and reports an event only when the state or network
 * name changes. cardRemoved moves to Gone, which the next snapshot leaves.
 */
#include "LinkEvents.h"

std::optional<LinkEvents::Event> LinkEvents::update(const NicSnapshot &snapshot)
{
    const NetProperties &net = *snapshot.netProps;
    State state = State::Down;
    if (net.linkState() == LinkStateConnected)
        state = snapshot.cardDecryptionGood ? State::Working : State::Undecryptable;
    // The name counts only while linked, so a name change while down is no change; a new name
    // while Working reports Joined again.
    const QString network = state == State::Down ? QString() : net.name();
    if (state == m_state && network == m_network)
        return std::nullopt;

    const State was = m_state;
    const QString wasNetwork = m_network;
    m_state = state;
    m_network = network;
    switch (state) {
    case State::Working:
        return Event{Event::Joined, network};
    case State::Undecryptable:
        // Joined, but what arrives cannot be read: said instead of the join.
        return Event{Event::CannotDecrypt, network};
    case State::Down:
        if (was == State::Working || was == State::Undecryptable)
            return Event{Event::LinkLost, wasNetwork};
        return std::nullopt;
    case State::Gone:
        break;
    }
    return std::nullopt;
}

std::optional<LinkEvents::Event> LinkEvents::cardRemoved()
{
    if (m_state == State::Gone)
        return std::nullopt;
    m_state = State::Gone;
    m_network.clear();
    return Event{Event::CardRemoved, QString()};
}
